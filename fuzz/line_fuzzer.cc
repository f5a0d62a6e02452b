// Arbitrary lines through the first pass's per-line stages, all sharing one
// label table as the lines of a run do, then encoded again as the
// forward-reference pass does. The record must stay within its invariants on
// every line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/encode_line.h"
#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

using namespace epromasm;

// An input starting with this byte carries a start address in its next four
// bytes, so that negative and wrapping addresses are reached; no source text
// starts with it.
constexpr uint8_t PLACEMENT_MARK = 0xFF;

[[noreturn]] void Fail(size_t lineIndex, const char* what) {
  std::fprintf(stderr, "line_fuzzer: line %zu: %s\n", lineIndex, what);
  std::abort();
}

void CheckRecord(const CSourceLine& line, size_t lineIndex) {
  const size_t length = line.GetLength();
  const LineStatus status = line.GetStatus();
  if (length > CSourceLine::CODE_CAPACITY) {
    Fail(lineIndex, "length outside 0 to 2");
  }
  if (status != LineStatus::LINE_OK && status != LineStatus::LINE_RANGE_ERROR &&
      status != LineStatus::LINE_ERROR) {
    Fail(lineIndex, "status outside 0 to 2");
  }
  if (status != LineStatus::LINE_OK && length != 0) {
    Fail(lineIndex, "a line with an error has code bytes");
  }
}

size_t CountReferences(const CLabelTable& labels) {
  size_t count = 0;
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    count += labels.ElementAt(i).GetRefs().size();
  }
  return count;
}

bool SameEncoding(const CSourceLine& a, const CSourceLine& b) {
  return a.GetStatus() == b.GetStatus() && a.GetError() == b.GetError() &&
         std::equal(a.GetCode().begin(), a.GetCode().end(), b.GetCode().begin(), b.GetCode().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t address = 0;
  if (size >= 5 && data[0] == PLACEMENT_MARK) {
    uint32_t start = 0;
    std::memcpy(&start, data + 1, sizeof start);
    address = static_cast<int32_t>(start);
    data += 5;
    size -= 5;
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
    CSourceLine line = StoreLine(text, address, static_cast<int32_t>(lineIndex + 1),
                                 static_cast<int32_t>(lineIndex), labels);
    CheckRecord(line, lineIndex);
    // A record holds at most a line's capacity of the text.
    if (line.GetText() != std::string_view(text).substr(0, LINE_CAPACITY)) {
      Fail(lineIndex, "the record does not hold the text as handed in");
    }
    if (line.GetAddress() != address) {
      Fail(lineIndex, "the record does not hold the address as handed in");
    }
    if (line.HasLabel() && labels.LookupLabel(line.GetLabel()) != address) {
      Fail(lineIndex, "the line's label does not stand for its address");
    }
    address = static_cast<int32_t>(static_cast<uint32_t>(address) +
                                   static_cast<uint32_t>(line.GetLength()));
    lines.push_back(std::move(line));
    start = end + 1;
  }

  // The re-encoding records nothing, keeps the address, and gives the same
  // result when made twice.
  const size_t labelCount = labels.GetSize();
  const size_t referenceCount = CountReferences(labels);
  for (size_t i = 0; i < lines.size(); ++i) {
    CSourceLine& line = lines[i];
    const int32_t firstAddress = line.GetAddress();
    ReencodeLine(line, labels);
    CheckRecord(line, i);
    if (line.GetAddress() != firstAddress) {
      Fail(i, "the re-encoding moved the line's address");
    }
    const CSourceLine once = line;
    ReencodeLine(line, labels);
    if (!SameEncoding(once, line)) {
      Fail(i, "a second re-encoding gave another result");
    }
  }
  if (labels.GetSize() != labelCount || CountReferences(labels) != referenceCount) {
    Fail(lines.size(), "the re-encoding changed the label table");
  }
  return 0;
}
