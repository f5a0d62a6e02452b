#include "driver/source_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace epromasm {

namespace {
// Enough characters to tell where a line of full capacity ends: the line,
// a carriage return and the newline.
constexpr size_t LOOKAHEAD = CSourceReader::LINE_CAPACITY + 2;
}  // namespace

CSourceReader::CSourceReader(size_t bufferSize) : m_buffer(std::max(bufferSize, LOOKAHEAD)) {}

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
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    m_nError = EISDIR;
    return false;
  }
  Adopt(file);
  return true;
}

void CSourceReader::Adopt(std::FILE* file) {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
  }
  m_pFile = file;
  m_nError = 0;
}

bool CSourceReader::Refill() {
  if (m_pFile == nullptr || m_nError != 0) {
    return false;
  }
  const size_t kept = m_nEnd - m_nPos;
  std::memmove(m_buffer.data(), m_buffer.data() + m_nPos, kept);
  m_nPos = 0;
  m_nEnd = kept;
  errno = 0;
  const size_t read = std::fread(m_buffer.data() + kept, 1, m_buffer.size() - kept, m_pFile);
  m_nEnd += read;
  if (std::ferror(m_pFile) != 0) {
    // Some streams fail without saying why; the error must still show.
    m_nError = errno != 0 ? errno : EIO;
  }
  return read > 0;
}

void CSourceReader::SkipRestOfLine() {
  for (;;) {
    const char* start = m_buffer.data() + m_nPos;
    const void* newline = std::memchr(start, '\n', m_nEnd - m_nPos);
    if (newline != nullptr) {
      m_nPos += static_cast<size_t>(static_cast<const char*>(newline) - start) + 1;
      return;
    }
    m_nPos = m_nEnd;
    if (!Refill()) {
      return;
    }
  }
}

bool CSourceReader::ReadLine(std::string_view& line) {
  if (m_nPos == m_nEnd && !Refill()) {
    return false;
  }
  for (;;) {
    const char* start = m_buffer.data() + m_nPos;
    const size_t available = m_nEnd - m_nPos;
    const void* newline = std::memchr(start, '\n', available);
    size_t length = 0;
    if (newline != nullptr) {
      length = static_cast<size_t>(static_cast<const char*>(newline) - start);
      m_nPos += length + 1;
    } else if (available >= LOOKAHEAD) {
      // Longer than any line can be, whatever ends it: keep the start, drop
      // the rest.
      m_strLongLine.assign(start, LINE_CAPACITY);
      m_nPos += available;
      SkipRestOfLine();
      ++m_nLineNumber;
      line = m_strLongLine;
      return true;
    } else if (Refill()) {
      continue;  // the line goes on in what was just read
    } else if (m_nError != 0) {
      return false;  // what was read of the line is not the whole line
    } else {
      start = m_buffer.data() + m_nPos;  // the last line, without newline
      length = m_nEnd - m_nPos;
      m_nPos = m_nEnd;
    }
    ++m_nLineNumber;
    if (length > 0 && start[length - 1] == '\r') {
      --length;
    }
    line = std::string_view(start, std::min(length, LINE_CAPACITY));
    return true;
  }
}

}  // namespace epromasm
