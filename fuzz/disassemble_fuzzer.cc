// The disassembler's promise as a property: the input describes a program
// memory, which is written as four image files, read back into a source,
// and that source assembled in-process must give the same four files with
// no error, and warnings only on lines whose note says why.
//
// Input: the first byte chooses the size (bit 0: 16384 bytes) and whether the
// last cell gets a byte that starts a two-byte form (bit 1, the byte from
// bits 4 to 7); then commands of a kind byte and a count byte each, until
// the input ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/image_layout.h"
#include "disassembler/decoder.h"
#include "disassembler/disassembler.h"
#include "driver/run.h"
#include "fuzz_files.h"

namespace {

using namespace epromasm;

constexpr uint8_t ERASED = 0xFF;

const char* const FUZZER = "disassemble_fuzzer";

[[noreturn]] void Fail(const std::string& what) {
  fuzz::Fail(FUZZER, what);
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (!fuzz::ReadFile(path, bytes)) {
    Fail("cannot read " + path);
  }
  return bytes;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  if (!fuzz::WriteFile(path, bytes)) {
    Fail("cannot write " + path);
  }
}

// The bytes that only an operand carrying into the opcode gives, as the
// decoder finds them.
const std::vector<uint8_t>& CarriedBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> found;
    for (int byte = 0; byte < 256; ++byte) {
      if (DecodeByte(static_cast<uint8_t>(byte)).m_bNotInstruction) {
        found.push_back(static_cast<uint8_t>(byte));
      }
    }
    return found;
  }();
  return bytes;
}

// Bytes that start a two-byte form: add, sub, and ldj with its low digit.
uint8_t PairStart(uint8_t choice) {
  const uint8_t index = choice % 18;
  return index == 0 ? 0x20 : index == 1 ? 0x30 : static_cast<uint8_t>(0x40 + index - 2);
}

std::vector<uint8_t> MakeMemory(const uint8_t* data, size_t size) {
  const uint8_t flags = size > 0 ? data[0] : 0;
  std::vector<uint8_t> memory((flags & 1) != 0 ? 16384 : 8192, ERASED);
  size_t at = 0;
  for (size_t in = 1; in + 1 < size;) {
    const uint8_t kind = data[in++];
    const size_t count = size_t{data[in++]} + 1;
    if (kind % 6 == 5) {  // move on: a long jump, to reach the end of memory
      at += count * 64;
      continue;
    }
    for (size_t i = 0; i < count && at < memory.size(); ++i) {
      switch (kind % 6) {
        case 0:  // an erased run
          ++at;
          break;
        case 1:  // bytes as they come
          if (in < size) {
            memory[at++] = data[in++];
          }
          break;
        case 2:  // the bytes that need the carry
          memory[at++] = CarriedBytes()[i % CarriedBytes().size()];
          break;
        case 3:  // two-byte forms with the second byte from the input
          memory[at++] = PairStart(static_cast<uint8_t>(kind / 6 + i));
          if (at < memory.size() && in < size) {
            memory[at++] = data[in++];
          }
          break;
        default:  // one byte repeated
          memory[at++] = kind;
          break;
      }
    }
  }
  if ((flags & 2) != 0) {
    memory.back() = PairStart(static_cast<uint8_t>(flags >> 4));
  }
  return memory;
}

// The image files of the assembler's layout.
std::vector<std::string> Split(const std::vector<uint8_t>& memory) {
  std::vector<std::string> files;
  for (const std::vector<uint8_t>& file : epromasm::SplitImage(memory)) {
    files.emplace_back(file.begin(), file.end());
  }
  return files;
}

// Every console line about a source line ("name:N:C: ...") must be a warning
// on a line whose note says why: a byte that is no instruction, or a
// two-byte form cut by the end of memory.
void CheckWarnings(const std::string& console, const std::string& sourceName,
                   std::string_view source) {
  const std::vector<std::string_view> lines = fuzz::SplitLines(source);
  const std::string head = sourceName + ":";
  for (std::string_view line : fuzz::SplitLines(console)) {
    if (line.substr(0, head.size()) != head || line.size() == head.size() ||
        line[head.size()] < '0' || line[head.size()] > '9') {
      continue;
    }
    const size_t number = std::strtoul(std::string(line.substr(head.size())).c_str(), nullptr, 10);
    if (number == 0 || number > lines.size() ||
        (lines[number - 1].find("  not an instruction") == std::string_view::npos &&
         lines[number - 1].find("  a two-byte form cut by the end of memory") ==
             std::string_view::npos) ||
        line.find(": warning: ") == std::string_view::npos) {
      Fail("a diagnostic that is no warning on a line with a note: " + std::string(line));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WorkDir(FUZZER);
  const std::string base = dir + "/chip";
  const std::vector<std::string> files = Split(MakeMemory(data, size));
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    WriteFile(base + std::string(IMAGE_FILE_EXTENSIONS[file]), files[file]);
  }

  std::ostringstream source, problems;
  if (RunDisassembler(base, source, problems) != DISASSEMBLE_DONE || !problems.str().empty()) {
    Fail("the disassembler refused good images: " + problems.str());
  }
  const std::string sourceName = dir + "/back.asm";
  WriteFile(sourceName, source.str());
  std::ostringstream out, err;
  const int status = RunAssembler({"epromasm", sourceName}, out, err);
  if (status != RUN_CLEAN || !out.str().empty()) {
    Fail("the source does not assemble cleanly (exit status " + std::to_string(status) +
         "): " + out.str() + err.str());
  }
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    if (ReadFile(sourceName + std::string(IMAGE_FILE_EXTENSIONS[file])) != files[file]) {
      Fail("the reassembled " + std::string(IMAGE_FILE_EXTENSIONS[file]) + " image differs");
    }
  }
  CheckWarnings(err.str(), sourceName, source.str());
  return 0;
}
