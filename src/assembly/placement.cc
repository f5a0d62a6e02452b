#include "assembly/placement.h"

#include <span>

namespace epromasm {

namespace {

// The bytes of a line that is not simply placed: more than two, or one
// landing outside the EPROM or on a cell already written. (Out of line, so
// that the loop over the lines keeps its values in registers.)
[[gnu::noinline]] void PlaceEachByte(CPlacedImage& image, std::vector<uint8_t>& written,
                                     const CSourceLineArray& lines, size_t index, int32_t size) {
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
    // The later byte wins, which sources rely on; but two lines meant for
    // one cell is seldom what the author meant, so it is reported.
    const auto cell = static_cast<size_t>(address);
    if (written[cell] != 0) {
      issue(PlacementProblem::PLACE_WRITTEN_TWICE);
    }
    image.m_byBytes[cell] = code[j];
    written[cell] = 1;
  }
}

}  // namespace

void PlaceLines(CAnalysis& analysis) {
  const int32_t size = analysis.m_nEpromSize;
  CPlacedImage& image = analysis.m_image;
  // Bytes that no line writes read as an erased EPROM.
  image.m_byBytes.assign(static_cast<size_t>(size), ERASED_BYTE);
  image.m_issues.clear();
  // A byte a cell: the memory a run touches is the memory it pays for.
  std::vector<uint8_t> written(static_cast<size_t>(size), 0);
  const CSourceLineArray& lines = analysis.m_lines;
  const auto cells = static_cast<uint32_t>(size);
  // Plain pointers and a span taken once: a byte stored through a vector
  // may alias anything, and would make every access reload the vectors'
  // insides.
  uint8_t* const bytes = image.m_byBytes.data();
  uint8_t* const cellsWritten = written.data();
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
        cellsWritten[start] == 0 && (length < 2 || cellsWritten[start + 1] == 0)) {
      const std::span<const uint8_t> code = line.GetInlineCode();
      bytes[start] = code[0];
      cellsWritten[start] = 1;
      if (length == 2) {
        bytes[start + 1] = code[1];
        cellsWritten[start + 1] = 1;
      }
      continue;
    }
    PlaceEachByte(image, written, lines, i, size);
  }
}

std::vector<int32_t> OwnerLines(const CAnalysis& analysis) {
  const int32_t size = analysis.m_nEpromSize;
  std::vector<int32_t> owners(static_cast<size_t>(size), 0);
  for (const CSourceLine& line : analysis.m_lines) {
    for (size_t j = 0; j < line.GetLength(); ++j) {
      const int32_t address = AddToAddress(line.GetAddress(), j);
      if (address >= 0 && address < size) {
        owners[static_cast<size_t>(address)] = line.GetSourceLine();
      }
    }
  }
  return owners;
}

}  // namespace epromasm
