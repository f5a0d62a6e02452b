#include "driver/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/hex.h"

namespace epromasm {

namespace {
// Room for a number with its padding; no format of the listing comes near.
constexpr size_t PADDED_ROOM = 64;
constexpr size_t MINIMUM_BUFFER = PADDED_ROOM;
static_assert(PADDED_ROOM >= HEX_DIGITS_MAX && PADDED_ROOM >= DECIMAL_CHARS_MAX);

// printf treats a negative width as a flag; no caller has one. A width
// beyond the room is cut to it.
size_t FieldWidth(int width) {
  return std::min(static_cast<size_t>(std::max(width, 0)), PADDED_ROOM);
}
}  // namespace

COutputFile::~COutputFile() {
  Close();
}

bool COutputFile::Open(const std::string& name, size_t bufferSize) {
  if (m_nDescriptor >= 0) {
    Close();
  }
  return Adopt(open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), bufferSize);
}

bool COutputFile::OpenDescriptor(int descriptor, size_t bufferSize) {
  if (m_nDescriptor >= 0) {
    Close();
  }
  // Only a descriptor open for writing is taken (EINVAL otherwise, as a
  // stream opened on it would say).
  const int flags = descriptor >= 0 ? fcntl(descriptor, F_GETFL) : -1;
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    const int error = flags < 0 ? errno : EINVAL;
    if (descriptor >= 0) {
      close(descriptor);
    }
    errno = error;
    return Adopt(-1, bufferSize);
  }
  return Adopt(descriptor, bufferSize);
}

bool COutputFile::Adopt(int descriptor, size_t bufferSize) {
  m_nDescriptor = descriptor;
  m_bFailed = false;
  m_nError = m_nDescriptor < 0 ? errno : 0;
  m_nUsed = 0;
  if (m_nDescriptor < 0) {
    ReleaseBuffer();
    return false;
  }
  m_nSize = std::max(bufferSize, MINIMUM_BUFFER);
  m_pBuffer = std::make_unique_for_overwrite<char[]>(m_nSize);
  return true;
}

void COutputFile::ReleaseBuffer() {
  m_pBuffer.reset();
  m_nSize = 0;
  m_nUsed = 0;
}

void COutputFile::Fail(int error) {
  // The first failure is the one to report: a failed open's reason stays.
  if (m_nError == 0) {
    m_nError = error;
  }
  m_bFailed = true;
}

void COutputFile::Fail() {
  // A write can fail without saying why (no room, no error); the message
  // still needs one.
  Fail(errno != 0 ? errno : EIO);
}

bool COutputFile::WriteOut(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(m_nDescriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {  // no room, and no reason given
      errno = 0;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void COutputFile::WriteLarge(std::string_view text) {
  if (m_nDescriptor < 0) {
    Fail(EBADF);
    return;
  }
  Flush();
  if (text.size() <= m_nSize) {
    std::memcpy(m_pBuffer.get(), text.data(), text.size());
    m_nUsed = text.size();
  } else if (!WriteOut(text.data(), text.size())) {
    Fail();
  }
}

char* COutputFile::ClaimLarge(size_t size) {
  if (m_nDescriptor < 0 || size > m_nSize) {
    return nullptr;
  }
  Flush();
  return m_pBuffer.get() + m_nUsed;
}

void COutputFile::WriteCharLarge(char c) {
  if (m_nDescriptor < 0) {
    Fail(EBADF);
    return;
  }
  Flush();
  m_pBuffer[m_nUsed++] = c;
}

void COutputFile::WriteHex(uint32_t value, int width, char pad) {
  if (char* out = Claim(PADDED_ROOM)) {
    Commit(PutHex(out, value, FieldWidth(width), pad));
  } else {
    Fail(EBADF);  // the buffer holds the room whenever a file is open
  }
}

void COutputFile::WriteDecimal(int64_t value, int width, char pad) {
  if (char* out = Claim(PADDED_ROOM)) {
    Commit(PutDecimal(out, value, FieldWidth(width), pad));
  } else {
    Fail(EBADF);
  }
}

void COutputFile::Flush() {
  if (m_nDescriptor >= 0 && m_nUsed > 0 && !WriteOut(m_pBuffer.get(), m_nUsed)) {
    Fail();
  }
  m_nUsed = 0;
}

bool COutputFile::Close() {
  if (m_nDescriptor < 0) {
    return !m_bFailed;
  }
  Flush();
  if (close(m_nDescriptor) != 0) {
    Fail();
  }
  m_nDescriptor = -1;
  ReleaseBuffer();
  return !m_bFailed;
}

void COutputFile::Abandon() {
  ReleaseBuffer();
  if (m_nDescriptor >= 0) {
    close(m_nDescriptor);
    m_nDescriptor = -1;
  }
}

}  // namespace epromasm
