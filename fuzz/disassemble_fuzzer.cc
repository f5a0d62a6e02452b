// The disassembler's promise as a property: the input describes a program
// memory, which is written as four image files, read back into a source,
// and that source assembled in-process must give the same four files with
// no error and no warning, its .BYTE lines exactly where a note says why.
// The same memory written as .BYTE tables must assemble to those files too.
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

// The source read back assembles without a diagnostic; a .BYTE line stands
// exactly where a note says why: a byte that is no instruction, or a
// two-byte form cut by the end of memory.
void CheckSource(const std::string& console, std::string_view source) {
  if (!console.empty()) {
    Fail("the source read back gets diagnostics: " + console);
  }
  for (std::string_view line : fuzz::SplitLines(source)) {
    if (line.empty() || line.front() == ';') {
      continue;
    }
    const bool noted =
        line.find("  not an instruction") != std::string_view::npos ||
        line.find("  a two-byte form cut by the end of memory") != std::string_view::npos;
    const size_t field = line.front() == 'L' ? line.find(':') + 1 : 0;
    const size_t start = line.find_first_not_of(' ', field);
    const bool data = start != std::string_view::npos && line.substr(start).starts_with(".BYTE ");
    if (noted != data) {
      Fail("a .BYTE line without a note, or a note on another line: " + std::string(line));
    }
  }
}

std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// The same memory as .BYTE tables, each item in one of the forms a value
// is written in: hexadecimal, decimal, below 0 as two's complement, or a
// name that an .EQU line defines before its use or after it.
std::string ByteTables(const std::vector<uint8_t>& memory) {
  std::string source = "; the memory as .BYTE tables\n";  // a stored line, should no byte be placed
  if (memory.size() == static_cast<size_t>(EPROM_LARGE_SIZE)) {
    source += "\t.SIZE 16384\n";
  }
  std::string early;
  std::string late;
  std::vector<bool> named(256, false);
  std::string table;
  size_t items = 0;
  const auto close = [&]() {
    if (items > 0) {
      source += "\t.BYTE " + table + "\n";
    }
    table.clear();
    items = 0;
  };
  for (size_t address = 0; address < memory.size(); ++address) {
    const uint8_t byte = memory[address];
    if (byte == ERASED) {
      close();
      continue;
    }
    if (address == 0 || memory[address - 1] == ERASED) {
      source += "\t.ORG $" + Hex(static_cast<uint32_t>(address), 4) + "\n";
    }
    std::string item;
    switch ((address * 7 + byte) % 5) {
      case 0:
        item = "$" + Hex(byte, 2);
        break;
      case 1:
        item = std::to_string(byte);
        break;
      case 2:
        item = std::to_string(byte >= 128 ? byte - 256 : byte);
        break;
      default: {
        item = "V" + Hex(byte, 2);
        if (!named[byte]) {
          named[byte] = true;
          (byte % 2 == 0 ? early : late) += item + ":\t.EQU " + std::to_string(byte) + "\n";
        }
        break;
      }
    }
    table += (items > 0 ? "," : "") + item;
    // Tables of 1 to 16 items, as the bytes have it.
    if (++items > static_cast<size_t>(byte % 16)) {
      close();
    }
  }
  close();
  return early + source + late;
}

void CheckByteTables(const std::string& dir, const std::vector<uint8_t>& memory,
                     const std::vector<std::string>& files) {
  const std::string sourceName = dir + "/tables.asm";
  WriteFile(sourceName, ByteTables(memory));
  std::ostringstream out, err;
  const int status = RunAssembler({"epromasm", sourceName}, out, err);
  if (status != RUN_CLEAN || !out.str().empty() || !err.str().empty()) {
    Fail("the .BYTE tables do not assemble cleanly (exit status " + std::to_string(status) +
         "): " + out.str() + err.str());
  }
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    if (ReadFile(sourceName + std::string(IMAGE_FILE_EXTENSIONS[file])) != files[file]) {
      Fail("the .BYTE tables give another " + std::string(IMAGE_FILE_EXTENSIONS[file]) + " image");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WorkDir(FUZZER);
  const std::string base = dir + "/chip";
  const std::vector<uint8_t> memory = MakeMemory(data, size);
  const std::vector<std::string> files = Split(memory);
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
  CheckSource(out.str() + err.str(), source.str());
  CheckByteTables(dir, memory, files);
  return 0;
}
