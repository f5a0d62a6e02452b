// Arbitrary lines through the parsing constructor, all sharing one label
// table as the lines of a run do, then encoded again as the forward-reference
// pass does. The record must stay within its invariants on every line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

// An input starting with this byte carries a start address and an origin
// flag in its next five bytes, so that negative and wrapping addresses are
// reached; no source text starts with it.
constexpr uint8_t PLACEMENT_MARK = 0xFF;

[[noreturn]] void Fail(size_t lineIndex, const char* what) {
  std::fprintf(stderr, "line_fuzzer: line %zu: %s\n", lineIndex, what);
  std::abort();
}

void CheckRecord(const CSourceLine& line, size_t lineIndex) {
  const int32_t length = line.GetLength();
  const int32_t status = line.GetStatus();
  if (length < 0 || length > 2) {
    Fail(lineIndex, "length outside 0 to 2");
  }
  if (status != LINE_OK && status != LINE_RANGE_ERROR && status != LINE_ERROR) {
    Fail(lineIndex, "status outside 0 to 2");
  }
  if (status != LINE_OK && length != 0) {
    Fail(lineIndex, "a line with an error has code bytes");
  }
  const int32_t state = line.GetState();
  if (state != PARSE_LABEL && state != PARSE_MNEMONIC && state != PARSE_ARGUMENT &&
      state != PARSE_COMMENT && state != PARSE_DONE) {
    Fail(lineIndex, "the tokenizer ended in no known state");
  }
}

size_t CountReferences(const CLabelTable& labels) {
  size_t count = 0;
  for (int32_t i = 0; i <= labels.GetUpperBound(); ++i) {
    count += static_cast<size_t>(labels.ElementAt(i).GetRefUpperBound() + 1);
  }
  return count;
}

bool SameEncoding(const CSourceLine& a, const CSourceLine& b) {
  return a.GetLength() == b.GetLength() && a.GetStatus() == b.GetStatus() &&
         a.GetError() == b.GetError() &&
         std::memcmp(a.GetCode(), b.GetCode(), static_cast<size_t>(a.GetLength())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t address = 0;
  int32_t origin = -1;
  if (size >= 6 && data[0] == PLACEMENT_MARK) {
    uint32_t start = 0;
    std::memcpy(&start, data + 1, sizeof start);
    address = static_cast<int32_t>(start);
    if ((data[5] & 1) != 0) {
      origin = address;
    }
    data += 6;
    size -= 6;
  }

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CLabelTable labels;
  std::vector<CSourceLine> lines;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) {
      end = input.size();
    }
    const std::string text(input.substr(start, end - start));
    const size_t lineIndex = lines.size();
    const int32_t lineOrigin = lineIndex == 0 ? origin : -1;
    if (lineOrigin != -1) {
      address = lineOrigin;
    }
    CSourceLine line(text, labels, static_cast<int32_t>(lineIndex), address, lineOrigin);
    CheckRecord(line, lineIndex);
    // A record holds at most a line's capacity of the text.
    if (line.GetText() != text.substr(0, CSourceLine::TEXT_CAPACITY)) {
      Fail(lineIndex, "the record does not hold the text as handed in");
    }
    if (line.GetOrigin() != lineOrigin) {
      Fail(lineIndex, "the record does not hold the origin as handed in");
    }
    if (line.GetAddress() != address) {
      Fail(lineIndex, "the record does not hold the address as handed in");
    }
    address = static_cast<int32_t>(static_cast<uint32_t>(address) +
                                   static_cast<uint32_t>(line.GetLength()));
    lines.push_back(std::move(line));
    start = end + 1;
  }

  // The re-encoding records nothing, keeps the address, and gives the same
  // result when made twice.
  const int32_t labelCount = labels.GetUpperBound();
  const size_t referenceCount = CountReferences(labels);
  for (size_t i = 0; i < lines.size(); ++i) {
    CSourceLine& line = lines[i];
    const int32_t firstAddress = line.GetAddress();
    if (line.Assemble(labels, -1, -2) != line.GetLength()) {
      Fail(i, "Assemble does not return the length");
    }
    CheckRecord(line, i);
    if (line.GetAddress() != firstAddress) {
      Fail(i, "the re-encoding moved the line's address");
    }
    const CSourceLine once = line;
    line.Assemble(labels, -1, -2);
    if (!SameEncoding(once, line)) {
      Fail(i, "a second re-encoding gave another result");
    }
  }
  if (labels.GetUpperBound() != labelCount || CountReferences(labels) != referenceCount) {
    Fail(lines.size(), "the re-encoding changed the label table");
  }
  return 0;
}
