#include "source/source_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "source/disk_file.h"

namespace epromasm {

namespace {
// What is asked of the stream at a time when its size is not known.
constexpr size_t READ_CHUNK = 256 * 1024;
// A line keeps its place in the text as a 32-bit offset: a source of 4 GiB
// or more cannot be held, and is refused rather than assembled wrong.
constexpr uint64_t LARGEST_SOURCE = UINT32_MAX;

bool Refuse(std::string& text, int& error) {
  text.clear();
  error = EFBIG;
  return false;
}

// What a failed read leaves of the `used` bytes read: the complete lines,
// for a line cut short by the failure is not the line the author wrote.
void KeepWholeLines(std::string& text, size_t used) {
  const size_t lastNewline = used == 0 ? std::string::npos : text.rfind('\n', used - 1);
  text.resize(lastNewline == std::string::npos ? 0 : lastNewline + 1);
}
}  // namespace

CSourceReader::~CSourceReader() {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
  }
}

bool CSourceReader::Open(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) {
    m_nError = errno;
    return false;
  }
  // A directory opens for reading but cannot be read as a source.
  struct stat status {};
  const bool known = fstat(fileno(file), &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    m_nError = EISDIR;
    return false;
  }
  Adopt(file);
  m_bOpened = known;
  m_status = status;
  return true;
}

void CSourceReader::Adopt(std::FILE* file) {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
  }
  m_pFile = file;
  m_nError = 0;
  m_bOpened = false;
}

std::string CSourceReader::GetIdentity() const {
  return m_bOpened ? DiskIdentityOf(m_status) : std::string();
}

// A regular file that Open took the status of: read with the system's
// read() into a string of its size, with no stream buffer between (a
// program of many files reads each in two calls).
bool CSourceReader::ReadRegularFile(std::string& text, TextRoom spare) {
  if (static_cast<uint64_t>(m_status.st_size) > LARGEST_SOURCE) {
    return Refuse(text, m_nError);
  }
  const int descriptor = fileno(m_pFile);
  // One byte more shows the end; a file that grew is read on.
  size_t room = static_cast<size_t>(m_status.st_size) + 1;
  size_t used = 0;
  // Room beyond the file for the files it may include, which the analysis
  // appends to its text: pages not written to cost nothing, a text moved
  // to a larger block costs a copy and every page again.
  if (spare == TextRoom::ROOM_FOR_INCLUDES) {
    text.reserve(room + room / 2);
  }
  text.resize(room);
  for (;;) {
    const size_t asked = room - used;
    const ssize_t got = read(descriptor, text.data() + used, asked);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      m_nError = errno;
      KeepWholeLines(text, used);
      return false;
    }
    used += static_cast<size_t>(got);
    if (used > LARGEST_SOURCE) {
      return Refuse(text, m_nError);
    }
    // A regular file gives less than was asked (nothing, too) only at its
    // end: no call more to be told so.
    if (static_cast<size_t>(got) < asked) {
      break;
    }
    if (used == room) {
      room += READ_CHUNK;
      text.resize(room);
    }
  }
  text.resize(used);
  return true;
}

bool CSourceReader::ReadAll(std::string& text, TextRoom room) {
  text.clear();
  if (m_pFile == nullptr) {
    return m_nError == 0;
  }
  if (m_bOpened && S_ISREG(m_status.st_mode)) {
    return ReadRegularFile(text, room);
  }
  // Through the stream. An adopted one may still be a regular file, read
  // in one go into a string of its size (one byte more shows its end); a
  // file Open took the status of is known not to be one.
  size_t chunk = READ_CHUNK;
  struct stat status {};
  const int descriptor = fileno(m_pFile);
  if (!m_bOpened && descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size > 0) {
    if (static_cast<uint64_t>(status.st_size) > LARGEST_SOURCE) {
      return Refuse(text, m_nError);
    }
    chunk = static_cast<size_t>(status.st_size) + 1;
  }
  size_t used = 0;
  for (;;) {
    text.resize(used + chunk);
    errno = 0;
    const size_t read = std::fread(text.data() + used, 1, chunk, m_pFile);
    used += read;
    if (std::ferror(m_pFile) != 0) {
      // Some streams fail without saying why; the error must still show.
      m_nError = errno != 0 ? errno : EIO;
      KeepWholeLines(text, used);
      return false;
    }
    if (used > LARGEST_SOURCE) {  // a stream, or a file that grew
      return Refuse(text, m_nError);
    }
    if (read < chunk) {
      break;
    }
    chunk = READ_CHUNK;
  }
  text.resize(used);
  return true;
}

}  // namespace epromasm
