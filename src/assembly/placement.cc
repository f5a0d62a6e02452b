#include "assembly/placement.h"

#include <span>

namespace epromasm {

namespace {

// The bytes of a line that is not simply placed: more than two, or one
// landing outside the EPROM or on a cell already written. (Out of line, so
// that the loop over the lines keeps its values in registers.)
[[gnu::noinline]] void PlaceEachByte(CPlacedImage& image, const CSourceLineArray& lines,
                                     size_t index, int32_t size) {
  const CSourceLine& line = lines.ElementAt(index);
  const std::span<const uint8_t> code = lines.GetCode(index);
  for (size_t j = 0; j < code.size(); ++j) {
    const int32_t address = AddToAddress(line.GetAddress(), j);
    const auto issue = [&](PlacementProblem problem) {
      image.m_issues.push_back(CPlacementIssue{static_cast<uint32_t>(index), address, problem});
    };
    if (address < 0) {
      issue(PlacementProblem::PLACE_BELOW_ZERO);
      continue;
    }
    if (address >= size) {
      issue(PlacementProblem::PLACE_BEYOND_SIZE);
      continue;
    }
    // The later byte wins, as it always did; but two lines meant for one
    // cell is seldom what the author meant.
    const auto cell = static_cast<size_t>(address);
    if (image.m_nOwnerLines[cell] != 0) {
      issue(PlacementProblem::PLACE_WRITTEN_TWICE);
    }
    image.m_byBytes[cell] = code[j];
    image.m_nOwnerLines[cell] = line.GetSourceLine();
  }
}

}  // namespace

void PlaceLines(CAnalysis& analysis) {
  const int32_t size = analysis.m_nEpromSize;
  CPlacedImage& image = analysis.m_image;
  // Bytes that no line writes read as an erased EPROM.
  image.m_byBytes.assign(static_cast<size_t>(size), ERASED_BYTE);
  image.m_nOwnerLines.assign(static_cast<size_t>(size), 0);
  image.m_issues.clear();
  const CSourceLineArray& lines = analysis.m_lines;
  const auto cells = static_cast<uint32_t>(size);
  // Plain pointers and a span taken once: a byte stored through a vector
  // may alias anything, and would make every access reload the vectors'
  // insides.
  uint8_t* const bytes = image.m_byBytes.data();
  int32_t* const owners = image.m_nOwnerLines.data();
  const std::span<const CSourceLine> records(lines.begin(), lines.end());
  for (size_t i = 0; i < records.size(); ++i) {
    const CSourceLine& line = records[i];
    // Most lines: their bytes inline, landing in free cells inside the
    // EPROM.
    const auto start = static_cast<uint32_t>(line.GetAddress());
    const size_t length = line.GetLength();
    if (length == 0) {
      continue;
    }
    if (length <= CSourceLine::INLINE_CODE && start < cells && length <= cells - start &&
        owners[start] == 0 && (length < 2 || owners[start + 1] == 0)) {
      const std::span<const uint8_t> code = line.GetInlineCode();
      const int32_t owner = line.GetSourceLine();
      bytes[start] = code[0];
      owners[start] = owner;
      if (length == 2) {
        bytes[start + 1] = code[1];
        owners[start + 1] = owner;
      }
      continue;
    }
    PlaceEachByte(image, lines, i, size);
  }
}

}  // namespace epromasm
