// gen_images: writes four deterministic 4096-byte EPROM images, a 16384-byte
// program memory with every cell written, for the disassembler's benchmark.
//
// Shape of the memory, decoded from address 0: mostly one-byte instructions,
// a sixth add or sub with a byte, a fifth ldj to the start of an earlier
// instruction (so most of them get labels), and now and then a byte that is
// no instruction. No cell is erased, so every byte is decoded.
//
// Usage: gen_images BASE   (writes BASE.t7, BASE.p7, BASE.u7, BASE.r7)
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t GEN_MEMORY = 16384;
constexpr size_t GEN_ADDRESS_LIMIT = 0x1000;  // ldj reaches 12 bits

// One-byte instructions: no FF (erased), nothing that starts a two-byte form.
uint8_t OneByte(std::mt19937& random) {
  for (;;) {
    const auto byte = static_cast<uint8_t>(random() % 256);
    const bool startsPair = byte == 0x20 || byte == 0x30 || (byte >= 0x40 && byte <= 0x4F);
    if (!startsPair && byte != 0xFF) {
      return byte;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s BASE\n", argv[0]);
    return 2;
  }
  std::mt19937 random(16384);
  std::vector<uint8_t> memory(GEN_MEMORY);
  std::vector<size_t> lowStarts;  // instructions an ldj can reach
  size_t address = 0;
  while (address < GEN_MEMORY) {
    const uint32_t kind = random() % 30;
    const bool room = address + 1 < GEN_MEMORY;
    if (kind < 5 && room) {  // add or sub with a byte
      memory[address] = kind % 2 == 0 ? 0x20 : 0x30;
      memory[address + 1] = static_cast<uint8_t>(random() % 256);
    } else if (kind < 11 && room && !lowStarts.empty()) {  // ldj to an earlier instruction
      const size_t target = lowStarts[random() % lowStarts.size()];
      memory[address] = static_cast<uint8_t>(0x40 + target % 16);
      memory[address + 1] = static_cast<uint8_t>((target / 16 % 16) * 16 + target / 256 % 16);
    } else if (kind == 11) {  // no instruction: the second ldj [i] row
      memory[address] = 0xF1;
    } else {
      memory[address] = OneByte(random);
    }
    if (address < GEN_ADDRESS_LIMIT) {
      lowStarts.push_back(address);
    }
    address += memory[address] == 0x20 || memory[address] == 0x30 ||
                       (memory[address] >= 0x40 && memory[address] <= 0x4F)
                   ? 2
                   : 1;
  }
  const char* const extensions[] = {".t7", ".p7", ".u7", ".r7"};
  const size_t half = GEN_MEMORY / 2;
  for (size_t file = 0; file < 4; ++file) {
    const std::string name = std::string(argv[1]) + extensions[file];
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "%s: cannot create %s\n", argv[0], name.c_str());
      return 2;
    }
    for (size_t offset = 0; offset < GEN_MEMORY / 4; ++offset) {
      std::fputc(memory[(file / 2) * half + 2 * offset + file % 2], out);
    }
    if (std::fclose(out) != 0) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], name.c_str());
      return 2;
    }
  }
  return 0;
}
