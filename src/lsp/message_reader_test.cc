// The framing on the way in and out: what ends a body, what ends the server.
#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lsp/message_writer.h"

namespace {

using namespace epromasm;

// Reads every message of the input: their bodies, then how the reading ended.
struct CReadAll {
  std::vector<std::string> m_strBodies;
  ReadOutcome m_eEnd = ReadOutcome::READ_END;
  std::string m_strError;
};

CReadAll ReadAll(const std::string& input) {
  std::istringstream in(input);
  CMessageReader reader(in);
  CReadAll all;
  for (CReadResult read = reader.Next();; read = reader.Next()) {
    if (read.m_eOutcome != ReadOutcome::READ_MESSAGE) {
      all.m_eEnd = read.m_eOutcome;
      all.m_strError = read.m_strError;
      return all;
    }
    all.m_strBodies.push_back(read.m_strBody);
  }
}

TEST(CMessageReader, TakesBodiesOfTheAnnouncedLength) {
  const struct {
    std::string m_strInput;
    std::vector<std::string> m_strBodies;
  } cases[] = {
      {"", {}},
      {"Content-Length: 2\r\n\r\n{}", {"{}"}},
      {"Content-Length: 0\r\n\r\n", {""}},
      // Two in a row, the second body holding what looks like a header.
      {"Content-Length: 3\r\n\r\nabcContent-Length: 19\r\n\r\nContent-Length: 1\r\n",
       {"abc", "Content-Length: 1\r\n"}},
      // Any case, blanks around the value, other headers before and after.
      {"content-length:   4 \r\n\r\nabcd", {"abcd"}},
      {"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 1\r\n"
       "X-Other: 5\r\n\r\nx",
       {"x"}},
      // Header lines ended by a newline alone.
      {"Content-Length: 2\n\n[]", {"[]"}},
      // The body is bytes, not characters.
      {"Content-Length: 3\r\n\r\n\xe2\x82\xac", {"\xe2\x82\xac"}},
  };
  for (const auto& c : cases) {
    const CReadAll all = ReadAll(c.m_strInput);
    EXPECT_EQ(all.m_strBodies, c.m_strBodies) << testing::PrintToString(c.m_strInput);
    EXPECT_EQ(all.m_eEnd, ReadOutcome::READ_END) << all.m_strError;
  }
}

TEST(CMessageReader, BrokenFramingEndsTheReadingWithItsReason) {
  const struct {
    std::string m_strInput;
    size_t m_nBodiesBefore;
    std::string m_strError;
  } cases[] = {
      {"\r\n{}", 0, "a message has no Content-Length header"},
      {"Content-Type: x\r\n\r\n{}", 0, "a message has no Content-Length header"},
      {"Content-Length: 2\r\n\r\n{}Content-Length: x1\r\n\r\n", 1,
       "Content-Length is not a number: \"x1\""},
      {"Content-Length: -1\r\n\r\n", 0, "Content-Length is not a number: \"-1\""},
      {"Content-Length: +1\r\n\r\n", 0, "Content-Length is not a number: \"+1\""},
      {"Content-Length: 1 2\r\n\r\n", 0, "Content-Length is not a number: \"1 2\""},
      {"Content-Length:\r\n\r\n", 0, "Content-Length is not a number: \"\""},
      {"Content-Length: 67108865\r\n\r\n", 0,
       "Content-Length 67108865 is above the limit of 67108864 bytes"},
      {"Content-Length: 99999999999999999999999\r\n\r\n", 0,
       "Content-Length 99999999999999999999999 is above the limit of 67108864 bytes"},
      // The limit itself is taken: what fails then is the missing body.
      {"Content-Length: 67108864\r\n\r\nabc", 0,
       "the input ended inside a message body of 67108864 bytes"},
      {"Content-Length: 5\r\n\r\nabc", 0, "the input ended inside a message body of 5 bytes"},
      {"Content-Length: 5\r\n", 0, "the input ended inside a message header"},
      {"Content-Len", 0, "the input ended inside a message header"},
      {std::string(5000, 'x') + "\r\n\r\n", 0, "a header line is longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    const CReadAll all = ReadAll(c.m_strInput);
    EXPECT_EQ(all.m_strBodies.size(), c.m_nBodiesBefore) << c.m_strError;
    EXPECT_EQ(all.m_eEnd, ReadOutcome::READ_FAILED) << c.m_strError;
    EXPECT_EQ(all.m_strError, c.m_strError);
  }
}

TEST(WriteMessage, FramesWhatTheReaderTakesBack) {
  std::ostringstream out;
  WriteMessage(out, "{\"a\":\"\xc3\xa9\"}");
  WriteMessage(out, "");
  EXPECT_EQ(out.str(), "Content-Length: 10\r\n\r\n{\"a\":\"\xc3\xa9\"}Content-Length: 0\r\n\r\n");
  const CReadAll all = ReadAll(out.str());
  EXPECT_EQ(all.m_strBodies, (std::vector<std::string>{"{\"a\":\"\xc3\xa9\"}", ""}));
}

}  // namespace
