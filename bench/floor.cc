// floor: the least work an assembler can do with a source: read it line by line and write one
// fixed-format row per line. The benchmark compares the assembler's time against this.
//
// Usage: floor SOURCE OUTPUT
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: %s SOURCE OUTPUT\n", argv[0]);
    return 2;
  }
  std::FILE* pIn = std::fopen(argv[1], "r");
  if (pIn == nullptr) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
    return 2;
  }
  std::FILE* pOut = std::fopen(argv[2], "w");
  if (pOut == nullptr) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[2]);
    std::fclose(pIn);
    return 2;
  }
  // The same line buffer as the assembler's: 255 characters and the terminator.
  char szLine[256];
  unsigned nAddress = 0;
  while (std::fgets(szLine, sizeof(szLine), pIn) != nullptr) {
    size_t nLength = std::strlen(szLine);
    if (nLength > 0 && szLine[nLength - 1] == '\n') {
      szLine[--nLength] = '\0';
    }
    // Stand-ins for the two code bytes: taken from the text, so the row depends on the input.
    unsigned nByte0 = nLength > 0 ? static_cast<unsigned char>(szLine[0]) : 0;
    unsigned nByte1 = nLength > 1 ? static_cast<unsigned char>(szLine[1]) : 0;
    std::fprintf(pOut, "%04x: %02x %02x %s\n", nAddress, nByte0, nByte1, szLine);
    nAddress = (nAddress + 2) & 0x1FFF;
  }
  bool bOk = !std::ferror(pIn);
  std::fclose(pIn);
  if (std::fclose(pOut) != 0) {
    bOk = false;
  }
  return bOk ? 0 : 1;
}
