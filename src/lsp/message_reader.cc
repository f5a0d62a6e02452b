/*
 * Turns a stream of bytes into message bodies, one for each call of Next. Header lines are read up
 * to an empty one, the announced length is checked against the limit while it is parsed, and then
 * exactly that many bytes are taken, which leaves the stream at the next message's header. After a
 * failure the stream stands wherever reading stopped, so a further call could take body bytes for
 * a header.
 */
#include "lsp/message_reader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace epromasm {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char, which a header byte
           // above 0x7F can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return {};
  }
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

CReadResult Failed(std::string error) {
  CReadResult result;
  result.m_eOutcome = ReadOutcome::READ_FAILED;
  result.m_strError = std::move(error);
  return result;
}

// The value of a Content-Length header: decimal digits only. A value above
// the limit is reported as such however many digits it has. Returns what is
// wrong, empty when the value is taken.
std::string ParseLength(std::string_view value, size_t& length) {
  // At most 64 characters of the value go into an error, so a long header line cannot fill it.
  const std::string shown(value.substr(0, 64));
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return "Content-Length is not a number: \"" + shown + "\"";
  }
  length = 0;
  for (char c : value) {
    length = length * 10 + static_cast<size_t>(c - '0');
    // Tested after each digit, so length cannot overflow: 99999999999999999999999 stops at its
    // eighth digit, when 99999999 passes 67108864.
    if (length > LSP_MAX_BODY) {
      return "Content-Length " + shown + " is above the limit of " + std::to_string(LSP_MAX_BODY) +
             " bytes";
    }
  }
  return {};
}

}  // namespace

bool CMessageReader::ReadHeaderLine(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  for (int c = m_in.get(); c != std::char_traits<char>::eof(); c = m_in.get()) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return true;
    }
    // The '\r' counts too: 4096 bytes followed by '\n' pass, a 4097th byte before it fails.
    if (line.size() >= LSP_MAX_HEADER_LINE) {
      tooLong = true;
      return false;
    }
    line.push_back(static_cast<char>(c));
  }
  // What was read of a cut line stays in `line`; Next needs it to tell a clean end from a cut
  // header.
  return false;
}

// In pieces, so that a length announced but never sent costs no memory.
bool CMessageReader::ReadBody(size_t length, std::string& body) {
  constexpr size_t PIECE = size_t{1} << 16;
  body.clear();
  while (body.size() < length) {
    const size_t offset = body.size();
    const size_t piece = std::min(PIECE, length - offset);
    body.resize(offset + piece);
    m_in.read(body.data() + offset, static_cast<std::streamsize>(piece));
    const auto got = static_cast<size_t>(m_in.gcount());
    if (got < piece) {
      body.resize(offset + got);
      return false;
    }
  }
  return true;
}

CReadResult CMessageReader::Next() {
  std::string line;
  bool tooLong = false;
  bool started = false;
  bool hasLength = false;
  size_t length = 0;
  for (;;) {
    if (!ReadHeaderLine(line, tooLong)) {
      if (tooLong) {
        return Failed("a header line is longer than " + std::to_string(LSP_MAX_HEADER_LINE) +
                      " bytes");
      }
      // A clean end needs both: no header line completed for this message and no byte of a new one
      // read.
      if (!started && line.empty()) {
        return CReadResult{};
      }
      return Failed("the input ended inside a message header");
    }
    started = true;
    if (line.empty()) {
      break;
    }
    const size_t colon = line.find(':');
    // Without a colon, find gives npos and substr takes the whole line; the test below then skips
    // it.
    const std::string_view name = Trimmed(std::string_view(line).substr(0, colon));
    if (colon == std::string::npos || !SameLetters(name, "Content-Length")) {
      continue;  // Content-Type and any other header change nothing
    }
    // ParseLength starts again from 0, so of two Content-Length headers the later one counts.
    std::string error = ParseLength(Trimmed(std::string_view(line).substr(colon + 1)), length);
    if (!error.empty()) {
      return Failed(std::move(error));
    }
    hasLength = true;
  }
  // A flag rather than length == 0, because an announced length of 0 is a valid empty body.
  if (!hasLength) {
    return Failed("a message has no Content-Length header");
  }
  CReadResult result;
  result.m_eOutcome = ReadOutcome::READ_MESSAGE;
  if (!ReadBody(length, result.m_strBody)) {
    return Failed("the input ended inside a message body of " + std::to_string(length) + " bytes");
  }
  return result;
}

}  // namespace epromasm
