// gen_source: writes a deterministic assembly source of a given number of lines for the
// benchmark.
//
// Shape of the program:
// - every 512th line (starting with the first) is an .ORG directive that starts a segment;
//   segments lie one after the other in the 8192-byte EPROM, no byte placed twice, as long as
//   they fit; the segments after those are the same lines commented out, since a program for
//   these chips cannot hold more code than they do (a long source is long in comments);
// - every 8th line (the second of each block of eight) defines a unique label Lnnnnnn;
// - two lines per block use a label with ldj, a quarter of them a label defined further down
//   (forward), the rest one already defined (backward);
// - every third line carries a comment;
// - the other lines are a mix of every addressing type, all encodable without an error or a
//   warning.
//
// With --blank the source is LINES blank lines instead ("\n" each), for the memory goal.
//
// Usage: gen_source [--counts] [--blank] LINES OUTPUT
// It prints a summary on standard error; with --counts also one line of counts on standard
// output:
//   lines=N labels=N forward=N backward=N bytes=N
// labels counts every label defined (in the commented-out segments too), forward and
// backward the label uses the assembler records (those in segments with code).
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gen_comments.h"

namespace {

constexpr int64_t GEN_ORG_EVERY = 512;  // lines per .ORG segment (directive included)
constexpr int64_t GEN_BLOCK = 8;        // lines per label
constexpr int64_t GEN_LABEL_SLOT = 1;   // line of the block that defines the label
constexpr int64_t GEN_USE_SLOT_A = 3;   // lines of the block that use a label
constexpr int64_t GEN_USE_SLOT_B = 6;
constexpr int64_t GEN_COMMENT_EVERY = 3;
constexpr int32_t GEN_EPROM_SIZE = 8192;
constexpr int32_t GEN_LDJ_LIMIT = 4096;  // ldj reaches 12-bit addresses only
constexpr int64_t GEN_SEARCH_LIMIT = 256;

// The first segment's origin; a segment holds 511 lines of at most two bytes.
constexpr int32_t GEN_FIRST_ORIGIN = 0x0100;
constexpr int32_t GEN_SEGMENT_MAX_BYTES = 2 * (GEN_ORG_EVERY - 1);

struct CInstruction {
  const char* m_szText;  // mnemonic, a tab, the argument
  int32_t m_nLength;     // code bytes it assembles to
};

// Every addressing type, operands chosen so that no line gets an error or a warning.
constexpr CInstruction GEN_INSTRUCTIONS[] = {
    // Implied
    {"clr", 1},
    {"nop", 1},
    {"usb", 1},
    {"vdr", 1},
    {"xlt", 1},
    {"llt", 1},
    {"wai", 1},
    {"lsr", 1},
    {"lsl", 1},
    {"asr", 1},
    {"asrd", 1},
    {"lsld", 1},
    {"vin", 1},
    // Indirect
    {"ldj\t[i]", 1},
    {"mul\t[i]", 1},
    {"sta\t[i]", 1},
    {"add\t[i]", 1},
    {"sub\t[i]", 1},
    {"and\t[i]", 1},
    {"lda\t[i]", 1},
    {"awd\t[i]", 1},
    // DirectPage
    {"inp\t$5", 1},
    {"out\t$F", 1},
    {"cmp\t$A", 1},
    {"ldi\t$3", 1},
    {"sta\t$E", 1},
    {"add\t$7", 1},
    {"sub\t$2", 1},
    {"lda\t$C", 1},
    {"jmp\t$3", 1},
    {"jppb\t$1", 1},
    {"jmib\t$4", 1},
    {"jeib\t$6", 1},
    {"jdrb\t$8", 1},
    {"jltb\t$9", 1},
    {"jeqb\t$B", 1},
    {"jncb\t$D", 1},
    {"ja0b\t$0", 1},
    {"jmi\t$2", 1},
    {"jei\t$5", 1},
    {"jdr\t$7", 1},
    {"jlt\t$1", 1},
    {"jeq\t$4", 1},
    {"jnc\t$6", 1},
    {"ja0\t$8", 1},
    {"inp\t5", 1},
    {"out\t15", 1},
    // Immediate
    {"add\t#5", 1},
    {"add\t#$1F", 2},
    {"add\t#$05", 2},
    {"sub\t#3", 1},
    {"sub\t#200", 2},
    {"lda\t#$300", 1},
    {"lda\t#$F00", 1},
    {"lda\t#0", 1},
    {"ldp\t#5", 1},
    {"ldp\t#0", 1},
    {"ldj\t#$ABC", 2},
    {"ldj\t#4095", 2},
    {"ldj\t#5", 2},
    {"ldj\t#$00", 2},
};
constexpr int64_t GEN_INSTRUCTION_COUNT = sizeof(GEN_INSTRUCTIONS) / sizeof(GEN_INSTRUCTIONS[0]);

// The line kinds of one block: the label line and the two use lines are fixed slots.
bool IsOrgLine(int64_t nLine) {
  return nLine % GEN_ORG_EVERY == 0;
}
bool IsUseLine(int64_t nLine) {
  int64_t nSlot = nLine % GEN_BLOCK;
  return nSlot == GEN_USE_SLOT_A || nSlot == GEN_USE_SLOT_B;
}

uint64_t Mix(uint64_t nValue) {
  // splitmix64: a fixed, well-spread function of the line number keeps the output deterministic.
  nValue += 0x9E3779B97F4A7C15ull;
  nValue = (nValue ^ (nValue >> 30)) * 0xBF58476D1CE4E5B9ull;
  nValue = (nValue ^ (nValue >> 27)) * 0x94D049BB133111EBull;
  return nValue ^ (nValue >> 31);
}

const CInstruction& InstructionOf(int64_t nLine) {
  return GEN_INSTRUCTIONS[Mix(static_cast<uint64_t>(nLine)) % GEN_INSTRUCTION_COUNT];
}

// Code bytes of a line of a code segment; every label use is an ldj in the two-byte form.
int32_t LengthOf(int64_t nLine) {
  if (IsUseLine(nLine)) {
    return 2;
  }
  return InstructionOf(nLine).m_nLength;
}

struct CPlan {
  int64_t m_nLines = 0;
  int64_t m_nBlocks = 0;                // blocks that hold their label line
  std::vector<int32_t> m_vecLabelAddr;  // address of each block's label
  std::vector<int32_t> m_vecOrigins;    // origin of each segment
  int64_t m_nCodeSegments = 0;          // the segments before it hold code; the rest comments
};

bool IsCodeLine(const CPlan& plan, int64_t nLine) {
  return nLine / GEN_ORG_EVERY < plan.m_nCodeSegments;
}

// First pass: lays the program out exactly as the assembler will, so that every label's
// address is known before any use of it is written.
CPlan Plan(int64_t nLines) {
  CPlan plan;
  plan.m_nLines = nLines;
  plan.m_nBlocks = nLines > GEN_LABEL_SLOT ? (nLines - GEN_LABEL_SLOT - 1) / GEN_BLOCK + 1 : 0;
  plan.m_vecLabelAddr.assign(static_cast<size_t>(plan.m_nBlocks), 0);
  int32_t nAddress = 0;
  bool bCode = true;
  // Code segments take turns between the lower half, which ldj reaches, and the upper half,
  // each starting where the last one of its half ended.
  int32_t nEnd[2] = {GEN_FIRST_ORIGIN, GEN_EPROM_SIZE / 2};
  const int32_t nLimit[2] = {GEN_EPROM_SIZE / 2, GEN_EPROM_SIZE};
  for (int64_t nLine = 0; nLine < nLines; ++nLine) {
    if (IsOrgLine(nLine)) {
      if (nLine > 0 && bCode) {
        nEnd[(nLine / GEN_ORG_EVERY - 1) % 2] = nAddress;
      }
      // Once a segment might not fit its half, the rest are comments, placed at the first
      // origin (they place no byte).
      const int64_t nHalf = (nLine / GEN_ORG_EVERY) % 2;
      int32_t nOrigin = nEnd[nHalf];
      bCode = bCode && nOrigin + GEN_SEGMENT_MAX_BYTES <= nLimit[nHalf];
      if (bCode) {
        ++plan.m_nCodeSegments;
      } else {
        nOrigin = GEN_FIRST_ORIGIN;
      }
      plan.m_vecOrigins.push_back(nOrigin);
      nAddress = nOrigin;
      continue;
    }
    if (nLine % GEN_BLOCK == GEN_LABEL_SLOT) {
      plan.m_vecLabelAddr[static_cast<size_t>(nLine / GEN_BLOCK)] = nAddress;
    }
    if (bCode) {
      nAddress += LengthOf(nLine);
    }
    if (nAddress > GEN_EPROM_SIZE) {
      std::fprintf(stderr, "gen_source: line %" PRId64 " leaves the EPROM\n", nLine + 1);
      std::exit(1);
    }
  }
  return plan;
}

bool Reachable(const CPlan& plan, int64_t nBlock) {
  return plan.m_vecLabelAddr[static_cast<size_t>(nBlock)] < GEN_LDJ_LIMIT;
}

// A label defined after the use in block nBlock, or -1 when none is in reach.
int64_t ForwardTarget(const CPlan& plan, int64_t nBlock, uint64_t nHash) {
  int64_t nStart = nBlock + 1 + static_cast<int64_t>(nHash % 16);
  for (int64_t n = nStart; n < plan.m_nBlocks && n < nStart + GEN_SEARCH_LIMIT; ++n) {
    if (Reachable(plan, n)) {
      return n;
    }
  }
  return -1;
}

// A label defined before the use in block nBlock (its own block's label included, which
// comes first), or -1 when none is in reach.
int64_t BackwardTarget(const CPlan& plan, int64_t nBlock, uint64_t nHash) {
  int64_t nStart = nBlock - static_cast<int64_t>(nHash % 48);
  if (nStart < 0) {
    nStart = 0;
  }
  for (int64_t n = nStart; n >= 0 && n > nStart - GEN_SEARCH_LIMIT; --n) {
    if (Reachable(plan, n)) {
      return n;
    }
  }
  for (int64_t n = nStart + 1; n <= nBlock; ++n) {
    if (Reachable(plan, n)) {
      return n;
    }
  }
  return -1;
}

struct CStats {
  int64_t m_nUses = 0;
  int64_t m_nForward = 0;
  int64_t m_nComments = 0;
  int64_t m_nBytes = 0;
};

void AppendLabelName(std::string& strOut, int64_t nBlock) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "L%06" PRId64, nBlock);
  strOut += szName;
}

// Second pass: writes the lines.
bool Write(const CPlan& plan, std::FILE* pFile, CStats& stats) {
  std::string strBuffer;
  strBuffer.reserve(1 << 20);
  for (int64_t nLine = 0; nLine < plan.m_nLines; ++nLine) {
    uint64_t nHash = Mix(static_cast<uint64_t>(nLine) ^ 0x5DEECE66Dull);
    int64_t nBlock = nLine / GEN_BLOCK;
    if (IsOrgLine(nLine)) {
      // Hexadecimal and decimal values alike; nothing may follow the value.
      char szOrg[32];
      int32_t nOrigin = plan.m_vecOrigins[static_cast<size_t>(nLine / GEN_ORG_EVERY)];
      if ((nLine / GEN_ORG_EVERY) % 2 == 0) {
        std::snprintf(szOrg, sizeof(szOrg), "\t.ORG $%04X\n", static_cast<unsigned>(nOrigin));
      } else {
        std::snprintf(szOrg, sizeof(szOrg), "\t.ORG %d\n", nOrigin);
      }
      strBuffer += szOrg;
    } else {
      if (nLine % GEN_BLOCK == GEN_LABEL_SLOT) {
        AppendLabelName(strBuffer, nBlock);
        strBuffer += ':';
      }
      strBuffer += IsCodeLine(plan, nLine) ? "\t" : "\t; ";
      if (IsUseLine(nLine)) {
        int64_t nUse = 2 * nBlock + (nLine % GEN_BLOCK == GEN_USE_SLOT_B ? 1 : 0);
        int64_t nTarget = -1;
        if (nUse % 4 == 1) {
          nTarget = ForwardTarget(plan, nBlock, nHash);
          if (nTarget >= 0 && IsCodeLine(plan, nLine)) {
            ++stats.m_nForward;
          }
        }
        if (nTarget < 0) {
          nTarget = BackwardTarget(plan, nBlock, nHash);
        }
        if (nTarget < 0) {
          std::fprintf(stderr, "gen_source: no label in reach for line %" PRId64 "\n", nLine + 1);
          return false;
        }
        // Both spellings of an ldj label operand.
        strBuffer += (nHash >> 20) % 2 == 0 ? "ldj\t" : "ldj\t#";
        AppendLabelName(strBuffer, nTarget);
        stats.m_nUses += IsCodeLine(plan, nLine) ? 1 : 0;
      } else {
        strBuffer += InstructionOf(nLine).m_szText;
      }
      if (nLine % GEN_COMMENT_EVERY == 0) {
        strBuffer += '\t';
        strBuffer += GEN_COMMENTS[(nHash >> 8) % GEN_COMMENT_COUNT];
        ++stats.m_nComments;
      }
      strBuffer += '\n';
    }
    if (strBuffer.size() >= (1 << 20) - 256) {
      if (std::fwrite(strBuffer.data(), 1, strBuffer.size(), pFile) != strBuffer.size()) {
        return false;
      }
      stats.m_nBytes += static_cast<int64_t>(strBuffer.size());
      strBuffer.clear();
    }
  }
  if (std::fwrite(strBuffer.data(), 1, strBuffer.size(), pFile) != strBuffer.size()) {
    return false;
  }
  stats.m_nBytes += static_cast<int64_t>(strBuffer.size());
  return true;
}

// The memory goal's other source: nothing but line ends.
bool WriteBlank(int64_t nLines, std::FILE* pFile, CStats& stats) {
  const std::string strBuffer(1 << 20, '\n');
  for (int64_t nLeft = nLines; nLeft > 0;) {
    const auto nChunk = static_cast<size_t>(std::min<int64_t>(nLeft, 1 << 20));
    if (std::fwrite(strBuffer.data(), 1, nChunk, pFile) != nChunk) {
      return false;
    }
    stats.m_nBytes += static_cast<int64_t>(nChunk);
    nLeft -= static_cast<int64_t>(nChunk);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool bCounts = false;
  bool bBlank = false;
  int nArg = 1;
  for (; nArg < argc && argv[nArg][0] == '-' && argv[nArg][1] == '-'; ++nArg) {
    if (std::strcmp(argv[nArg], "--counts") == 0) {
      bCounts = true;
    } else if (std::strcmp(argv[nArg], "--blank") == 0) {
      bBlank = true;
    } else {
      break;
    }
  }
  if (argc - nArg != 2) {
    std::fprintf(stderr, "Usage: %s [--counts] [--blank] LINES OUTPUT\n", argv[0]);
    return 2;
  }
  const char* szLines = argv[nArg];
  const char* szOutput = argv[nArg + 1];
  char* pEnd = nullptr;
  long long nLines = std::strtoll(szLines, &pEnd, 10);
  if (*szLines == '\0' || *pEnd != '\0' || nLines < 1 || nLines > 100000000) {
    std::fprintf(stderr, "%s: bad line count: %s\n", argv[0], szLines);
    return 2;
  }
  CPlan plan = bBlank ? CPlan{} : Plan(nLines);
  std::FILE* pFile = std::fopen(szOutput, "wb");
  if (pFile == nullptr) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], szOutput);
    return 2;
  }
  CStats stats;
  bool bOk = bBlank ? WriteBlank(nLines, pFile, stats) : Write(plan, pFile, stats);
  if (std::fclose(pFile) != 0) {
    bOk = false;
  }
  if (!bOk) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], szOutput);
    return 1;
  }
  std::fprintf(stderr,
               "%s: %lld lines (%" PRId64 " in segments with code), %" PRId64 " labels, %" PRId64
               " label uses (%" PRId64 " forward), %" PRId64 " comments, %" PRId64 " bytes\n",
               szOutput, nLines,
               bBlank ? 0 : std::min<int64_t>(nLines, plan.m_nCodeSegments * GEN_ORG_EVERY),
               plan.m_nBlocks, stats.m_nUses, stats.m_nForward, stats.m_nComments, stats.m_nBytes);
  if (bCounts) {
    std::printf("lines=%lld labels=%" PRId64 " forward=%" PRId64 " backward=%" PRId64
                " bytes=%" PRId64 "\n",
                nLines, plan.m_nBlocks, stats.m_nForward, stats.m_nUses - stats.m_nForward,
                stats.m_nBytes);
  }
  return 0;
}
