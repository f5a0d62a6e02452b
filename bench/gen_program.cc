// gen_program: writes the benchmark's real-sized workload, a deterministic, clean program
// that fills most of a 16384-byte program memory, in epromasm's syntax or, line for line
// with the same labels and label uses, in the 6502 syntax of 64tass, acme or xa.
//
// Shape of the program (epromasm):
// - a header comment, .SIZE 16384 and a blank line;
// - three code segments, each after a heading comment and its .ORG, in this source order:
//   library part one at $0000, the main program at $1000, library part two at $0800; each
//   is filled up to within 16 bytes of where the next one starts (or of the memory's end);
// - a segment is a run of blocks: now and then a blank line and a comment line, then a line
//   that defines a label, then 4 to 7 more code lines (about 6.5 code lines a label);
// - nearly a quarter of the code lines after a label line use a label with ldj (two bytes). An
//   ldj reaches 12-bit addresses only, so every target is a library label (below $1000); the
//   main program's labels are defined and never used. The uses take turns: one backward (a
//   label defined on an earlier line: in library part one or two, the block's own label
//   included), one forward (a label defined further down: later in the library, or in part
//   two); the last uses of part two, which have nothing further down, are backward;
// - the other code lines: a third of them two-byte immediates, the rest one-byte
//   instructions of every addressing type, all encodable without an error or a warning;
// - every third code line carries a comment.
//
// The 6502 dialects have the same lines: .SIZE becomes a comment, .ORG becomes "*= ADDR"
// (the segments laid out one after the other from $1000 in the same order, a 6502 use being
// three bytes), a use is jmp or jsr to the same label, and the other code lines are implied
// instructions (one byte) or immediate and zero-page ones (two bytes).
//
// With --expressions (epromasm only) it writes the variant with expressions: four .EQU lines
// after .SIZE whose values are worked out of each other, and on a quarter of the code lines
// (the same lines, in as many bytes) a use as LABEL+1, a two-byte immediate as the low or the
// high byte of its block's label or as arithmetic on the .EQU names, a one-byte line as a
// DirectPage operand of those names.
//
// With --split (epromasm only, not with --expressions) it writes the same program in a main
// file, OUTPUT, and 11 library files in the folder lib beside it: the library's part one cut
// into 6 pieces and part two into 5, each piece whole blocks of about as many code bytes, and
// each in a file of its own (lib/routines_ADDR.asm, ADDR its first address in hex) that a line
// `\t.INCLUDE "lib/routines_ADDR.asm"` of the main file brings in where the piece stood. The
// headings and the .ORG lines stay in the main file; with the included lines in place of
// each .INCLUDE line the text is the single file's, byte for byte.
//
// Usage: gen_program [--counts] [--expressions | --split] DIALECT OUTPUT
//   (DIALECT: epromasm, 64tass, acme or xa)
// With --counts it prints on standard output one line of counts:
//   lines=N labels=N forward=N backward=N code_bytes=N source_bytes=N
// (code_bytes is what this dialect's assembler places; the other counts are the same in
// every dialect). With --split the counts are the single file's, then files=N, the main file
// and the library files.
#include "gen_program.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Writes a whole file; on failure says why on standard error.
bool WriteFile(const char* szProgram, const std::string& strPath, const std::string& strText) {
  std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
  if (pFile == nullptr) {
    std::fprintf(stderr, "%s: cannot create %s\n", szProgram, strPath.c_str());
    return false;
  }
  const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), pFile) == strText.size();
  if (std::fclose(pFile) != 0 || !bWritten) {
    std::fprintf(stderr, "%s: cannot write %s\n", szProgram, strPath.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int nArg = 1;
  bool bCounts = false;
  bool bExpressions = false;
  bool bSplit = false;
  for (; nArg < argc && argv[nArg][0] == '-' && argv[nArg][1] == '-'; ++nArg) {
    if (std::strcmp(argv[nArg], "--counts") == 0) {
      bCounts = true;
    } else if (std::strcmp(argv[nArg], "--expressions") == 0) {
      bExpressions = true;
    } else if (std::strcmp(argv[nArg], "--split") == 0) {
      bSplit = true;
    } else {
      break;
    }
  }
  if (argc - nArg != 2) {
    std::fprintf(stderr,
                 "Usage: %s [--counts] [--expressions | --split] epromasm|64tass|acme|xa OUTPUT\n",
                 argv[0]);
    return 2;
  }
  const char* szDialect = argv[nArg];
  gen::EDialect eDialect;
  if (std::strcmp(szDialect, "epromasm") == 0) {
    eDialect = gen::EDialect::Epromasm;
  } else if (std::strcmp(szDialect, "64tass") == 0) {
    eDialect = gen::EDialect::Tass64;
  } else if (std::strcmp(szDialect, "acme") == 0) {
    eDialect = gen::EDialect::Acme;
  } else if (std::strcmp(szDialect, "xa") == 0) {
    eDialect = gen::EDialect::Xa;
  } else {
    std::fprintf(stderr, "%s: unknown dialect: %s\n", argv[0], szDialect);
    return 2;
  }
  if (bExpressions && eDialect != gen::EDialect::Epromasm) {
    std::fprintf(stderr, "%s: --expressions is for the epromasm dialect only\n", argv[0]);
    return 2;
  }
  if (bSplit && (bExpressions || eDialect != gen::EDialect::Epromasm)) {
    std::fprintf(stderr, "%s: --split is for the epromasm dialect without --expressions only\n",
                 argv[0]);
    return 2;
  }
  const std::string strOutput = argv[nArg + 1];
  gen::CProgramCounts counts;
  std::vector<gen::CGenFile> vecFiles;
  if (bSplit) {
    vecFiles = gen::WriteSplitProgram(counts);
    const std::filesystem::path folder =
        std::filesystem::path(strOutput).parent_path() / gen::GEN_SPLIT_FOLDER;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "%s: cannot create the folder %s\n", argv[0], folder.c_str());
      return 2;
    }
  } else {
    vecFiles.push_back({"", gen::WriteProgram(eDialect, counts, bExpressions)});
  }
  for (const gen::CGenFile& file : vecFiles) {
    const std::string strPath =
        file.m_strName.empty()
            ? strOutput
            : (std::filesystem::path(strOutput).parent_path() / file.m_strName).string();
    if (!WriteFile(argv[0], strPath, file.m_strText)) {
      return 1;
    }
  }
  if (bCounts) {
    std::printf("lines=%zu labels=%zu forward=%" PRId64 " backward=%" PRId64
                " code_bytes=%d source_bytes=%zu",
                counts.m_nLines, counts.m_nLabels, counts.m_nForward, counts.m_nBackward,
                counts.m_nCodeBytes, counts.m_nSourceBytes);
    if (bSplit) {
      std::printf(" files=%zu", vecFiles.size());
    }
    std::printf("\n");
  }
  return 0;
}
