// The base protocol's framing on the way in: header lines, an empty line,
// then a body of exactly Content-Length bytes.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace epromasm {

// A body larger than this ends the server rather than its memory.
inline constexpr size_t LSP_MAX_BODY = size_t{64} << 20;
// A header line has a name and a number; one this long is not a header.
inline constexpr size_t LSP_MAX_HEADER_LINE = 4096;

enum class ReadOutcome {
  READ_MESSAGE,  // m_strBody holds a whole body
  READ_END,      // the input ended between messages
  READ_FAILED,   // the framing is broken: m_strError says how; nothing more can be read
};

struct CReadResult {
  ReadOutcome m_eOutcome = ReadOutcome::READ_END;
  std::string m_strBody;
  std::string m_strError;
};

class CMessageReader {
 public:
  explicit CMessageReader(std::istream& in) : m_in(in) {}

  CReadResult Next();

 private:
  // One header line without its "\r\n"; false at the end of the input or
  // for a line too long.
  bool ReadHeaderLine(std::string& line, bool& tooLong);
  bool ReadBody(size_t length, std::string& body);

  std::istream& m_in;
};

}  // namespace epromasm
