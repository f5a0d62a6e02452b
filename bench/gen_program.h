// The real-sized program of the benchmark, written in memory: what gen_program writes to a
// file, and what the language server's tests open. The shape is described in gen_program.cc.
#pragma once

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gen_comments.h"

namespace gen {

enum class EDialect { Epromasm, Tass64, Acme, Xa };

inline constexpr int32_t GEN_MEMORY = 16384;
inline constexpr int32_t GEN_LDJ_LIMIT = 0x1000;    // ldj takes a 12-bit address
inline constexpr int32_t GEN_BLOCK_MAX_BYTES = 16;  // 8 code lines of at most two bytes
inline constexpr int32_t GEN_PEER_BASE = 0x1000;    // where the 6502 version starts
inline constexpr int32_t GEN_PEER_ALIGN = 0x100;

struct CSegment {
  const char* m_szHeading;
  int32_t m_nOrigin;
  int32_t m_nLimit;
  bool m_bLibrary;
};

// In source order.
inline constexpr CSegment GEN_SEGMENTS[] = {
    {"; ---- library, part one ----", 0x0000, 0x0800, true},
    {"; ---- main program ----", 0x1000, GEN_MEMORY, false},
    {"; ---- library, part two ----", 0x0800, 0x1000, true},
};
inline constexpr int GEN_SEGMENT_COUNT = sizeof(GEN_SEGMENTS) / sizeof(GEN_SEGMENTS[0]);

// epromasm: one-byte instructions of every addressing type, no error, no warning (no ldj:
// the only ldj lines are the label uses).
inline constexpr const char* GEN_ONE_BYTE[] = {
    "clr",        "nop",      "usb",      "vdr",      "xlt",      "llt",      "wai",
    "lsr",        "lsl",      "asr",      "asrd",     "lsld",     "vin",      "mul\t[i]",
    "sta\t[i]",   "add\t[i]", "sub\t[i]", "and\t[i]", "lda\t[i]", "awd\t[i]", "inp\t$5",
    "out\t$F",    "cmp\t$A",  "ldi\t$3",  "sta\t$E",  "add\t$7",  "sub\t$2",  "lda\t$C",
    "jmp\t$3",    "jppb\t$1", "jmib\t$4", "jeib\t$6", "jdrb\t$8", "jltb\t$9", "jeqb\t$B",
    "jncb\t$D",   "ja0b\t$0", "jmi\t$2",  "jei\t$5",  "jdr\t$7",  "jlt\t$1",  "jeq\t$4",
    "jnc\t$6",    "ja0\t$8",  "inp\t5",   "out\t15",  "add\t#5",  "sub\t#3",  "lda\t#$300",
    "lda\t#$F00", "lda\t#0",  "ldp\t#5",  "ldp\t#0",
};
inline constexpr const char* GEN_TWO_BYTE[] = {
    "add\t#$1F", "add\t#$05", "sub\t#200", "add\t#$80", "sub\t#$3C",
    "add\t#100", "sub\t#$0A", "add\t#$FF", "sub\t#16",
};
// 6502: implied instructions (one byte), immediate and zero-page ones (two bytes).
inline constexpr const char* GEN_6502_ONE_BYTE[] = {
    "nop", "inx", "iny", "dex", "dey", "clc", "sec", "cli", "sei", "clv", "cld",
    "tax", "tay", "txa", "tya", "tsx", "txs", "pha", "pla", "php", "plp",
};
inline constexpr const char* GEN_6502_TWO_BYTE[] = {
    "lda\t#$1F", "adc\t#$05", "sbc\t#200", "and\t#$0F", "ora\t#$80", "eor\t#$3C",
    "cmp\t#100", "ldx\t#$0A", "ldy\t#7",   "sta\t$12",  "lda\t$34",  "cpx\t#16",
};

// The variant with expressions: .EQU values worked out of each other, after .SIZE.
inline constexpr const char* GEN_EQU_LINES[] = {
    "K0:\t.EQU $10",        // 16
    "K1:\t.EQU K0*2+1",     // 33
    "K2:\t.EQU (K1-K0)/4",  // 4
    "K3:\t.EQU K2<<2|3",    // 19
};
// A one-byte DirectPage operand and a two-byte Immediate one of those names, every value
// encodable without an error or a warning.
inline constexpr const char* GEN_EQU_ONE_BYTE[] = {"out\tK2+1", "inp\tK3-K0", "jmp\tK1%K2+2"};
inline constexpr const char* GEN_EQU_TWO_BYTE[] = {"add\t#K1+K2", "sub\t#K3*2", "add\t#-K2+K1"};

template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N]) {
  return N;
}

inline uint64_t Mix(uint64_t nValue) {
  // splitmix64: a fixed, well-spread function of a counter keeps the output deterministic.
  nValue += 0x9E3779B97F4A7C15ull;
  nValue = (nValue ^ (nValue >> 30)) * 0xBF58476D1CE4E5B9ull;
  nValue = (nValue ^ (nValue >> 27)) * 0x94D049BB133111EBull;
  return nValue ^ (nValue >> 31);
}

enum class EKind { Header, Size, Heading, Org, Blank, Comment, Code };

struct CLine {
  EKind m_eKind = EKind::Blank;
  int m_nSegment = 0;
  int64_t m_nLabel = -1;  // the label this line defines
  int64_t m_nBlock = -1;  // the label of the block the line is in
  bool m_bUse = false;    // a code line that uses a label
  bool m_bTwoByte = false;
  int64_t m_nTarget = -1;  // the label it uses
  bool m_bForward = false;
  uint64_t m_nHash = 0;     // picks the instruction, the comment and the spelling
  bool m_bComment = false;  // a code line with a trailing comment
};

struct CProgram {
  std::vector<CLine> m_vecLines;
  std::vector<int> m_vecLabelSegment;            // segment of each label, labels in source order
  int64_t m_nFirst[GEN_SEGMENT_COUNT] = {};      // first label of each segment
  int64_t m_nEnd[GEN_SEGMENT_COUNT] = {};        // one past its last label
  int32_t m_nBytes[GEN_SEGMENT_COUNT] = {};      // epromasm code bytes
  int32_t m_nPeerBytes[GEN_SEGMENT_COUNT] = {};  // 6502 code bytes
  int32_t m_nPeerOrigin[GEN_SEGMENT_COUNT] = {};
  int64_t m_nForward = 0;
  int64_t m_nBackward = 0;
};

// First pass: the lines, their labels and which of them use a label.
inline void Layout(CProgram& program) {
  std::vector<CLine>& vecLines = program.m_vecLines;
  vecLines.push_back({EKind::Header});
  vecLines.push_back({EKind::Size});
  vecLines.push_back({EKind::Blank});
  uint64_t nCounter = 0;
  int64_t nCodeLines = 0;
  for (int nSegment = 0; nSegment < GEN_SEGMENT_COUNT; ++nSegment) {
    const CSegment& segment = GEN_SEGMENTS[nSegment];
    program.m_nFirst[nSegment] = static_cast<int64_t>(program.m_vecLabelSegment.size());
    vecLines.push_back({EKind::Heading, nSegment});
    vecLines.push_back({EKind::Org, nSegment});
    int32_t nAddress = segment.m_nOrigin;
    int32_t nPeerBytes = 0;
    while (nAddress + GEN_BLOCK_MAX_BYTES <= segment.m_nLimit) {
      const uint64_t nBlockHash = Mix(++nCounter);
      if (nBlockHash % 5 < 2) {
        vecLines.push_back({EKind::Blank, nSegment});
      }
      if ((nBlockHash >> 8) % 3 == 0) {
        CLine line{EKind::Comment, nSegment};
        line.m_nHash = nBlockHash >> 16;
        vecLines.push_back(line);
      }
      const auto nLabel = static_cast<int64_t>(program.m_vecLabelSegment.size());
      program.m_vecLabelSegment.push_back(nSegment);
      const int nMore = 4 + static_cast<int>((nBlockHash >> 24) % 4);
      for (int n = 0; n <= nMore; ++n) {
        CLine line{EKind::Code, nSegment};
        line.m_nHash = Mix(++nCounter);
        line.m_nBlock = nLabel;
        if (n == 0) {
          line.m_nLabel = nLabel;
        } else {
          line.m_bUse = line.m_nHash % 1000 < 235;
        }
        line.m_bTwoByte = !line.m_bUse && (line.m_nHash >> 10) % 3 == 0;
        line.m_bComment = nCodeLines++ % 3 == 0;
        nAddress += line.m_bUse || line.m_bTwoByte ? 2 : 1;
        nPeerBytes += line.m_bUse ? 3 : line.m_bTwoByte ? 2 : 1;
        vecLines.push_back(line);
      }
    }
    vecLines.push_back({EKind::Blank, nSegment});
    program.m_nBytes[nSegment] = nAddress - segment.m_nOrigin;
    program.m_nPeerBytes[nSegment] = nPeerBytes;
    program.m_nEnd[nSegment] = static_cast<int64_t>(program.m_vecLabelSegment.size());
  }
  // The 6502 segments lie one after the other in the same order.
  int32_t nPeerAddress = GEN_PEER_BASE;
  for (int nSegment = 0; nSegment < GEN_SEGMENT_COUNT; ++nSegment) {
    program.m_nPeerOrigin[nSegment] = nPeerAddress;
    nPeerAddress += program.m_nPeerBytes[nSegment];
    nPeerAddress = (nPeerAddress + GEN_PEER_ALIGN - 1) / GEN_PEER_ALIGN * GEN_PEER_ALIGN;
  }
}

// Labels as a union of half-open ranges, to pick one of them uniformly.
struct CRanges {
  int64_t m_nFrom[3] = {};
  int64_t m_nTo[3] = {};
  int m_nCount = 0;
  void Add(int64_t nFrom, int64_t nTo) {
    if (nFrom < nTo) {
      m_nFrom[m_nCount] = nFrom;
      m_nTo[m_nCount] = nTo;
      ++m_nCount;
    }
  }
  int64_t Size() const {
    int64_t nSize = 0;
    for (int n = 0; n < m_nCount; ++n) {
      nSize += m_nTo[n] - m_nFrom[n];
    }
    return nSize;
  }
  int64_t Pick(uint64_t nHash) const {
    auto nIndex = static_cast<int64_t>(nHash % static_cast<uint64_t>(Size()));
    for (int n = 0; n < m_nCount; ++n) {
      if (nIndex < m_nTo[n] - m_nFrom[n]) {
        return m_nFrom[n] + nIndex;
      }
      nIndex -= m_nTo[n] - m_nFrom[n];
    }
    return -1;
  }
};

// Second pass: the label each use takes. Labels are numbered in source order, so a label
// with a number up to the block's own is defined before the use, and one above it after.
inline void Resolve(CProgram& program) {
  const int64_t nLabels = static_cast<int64_t>(program.m_vecLabelSegment.size());
  int64_t nUses = 0;
  for (CLine& line : program.m_vecLines) {
    if (!line.m_bUse) {
      continue;
    }
    CRanges backward;
    CRanges forward;
    for (int nSegment = 0; nSegment < GEN_SEGMENT_COUNT; ++nSegment) {
      if (!GEN_SEGMENTS[nSegment].m_bLibrary) {
        continue;
      }
      const int64_t nFirst = program.m_nFirst[nSegment];
      const int64_t nEnd = program.m_nEnd[nSegment];
      backward.Add(nFirst, std::min(nEnd, line.m_nBlock + 1));
      forward.Add(std::max(nFirst, line.m_nBlock + 1), nEnd);
    }
    line.m_bForward = nUses++ % 2 == 1 && forward.Size() > 0;
    line.m_nTarget = (line.m_bForward ? forward : backward).Pick(line.m_nHash >> 20);
    (line.m_bForward ? program.m_nForward : program.m_nBackward) += 1;
    if (line.m_nTarget < 0 || line.m_nTarget >= nLabels) {
      std::fprintf(stderr, "gen_program: no label for a use\n");
      std::exit(1);
    }
  }
}

inline void AppendLabelName(std::string& strOut, const CProgram& program, int64_t nLabel) {
  char szName[32];
  const bool bLibrary =
      GEN_SEGMENTS[program.m_vecLabelSegment[static_cast<size_t>(nLabel)]].m_bLibrary;
  std::snprintf(szName, sizeof(szName), "%c%04" PRId64, bLibrary ? 'L' : 'M', nLabel);
  strOut += szName;
}

// Whether a code line of the variant with expressions is written with one: a quarter of them.
inline bool HasExpression(const CLine& line) {
  return (line.m_nHash >> 44) % 4 == 0;
}

// A code line of the variant written with an expression, in as many bytes as the plain line:
// a use as LABEL+1 (still a library address), a two-byte immediate as the low or the high
// byte of the block's label or as arithmetic on the .EQU names, a one-byte line as a
// DirectPage operand of those names.
inline void AppendExpressionCode(std::string& strOut, const CProgram& program, const CLine& line) {
  const uint64_t nPick = line.m_nHash >> 46;
  if (line.m_bUse) {
    strOut += (line.m_nHash >> 40) % 2 == 0 ? "ldj\t#" : "ldj\t";
    AppendLabelName(strOut, program, line.m_nTarget);
    strOut += "+1";
  } else if (line.m_bTwoByte) {
    switch (nPick % 3) {
      case 0:  // 128 to 255
        strOut += "add\t#<";
        AppendLabelName(strOut, program, line.m_nBlock);
        strOut += "|$80";
        break;
      case 1:  // 1 to 64
        strOut += "sub\t#(>";
        AppendLabelName(strOut, program, line.m_nBlock);
        strOut += ")+1";
        break;
      default:
        strOut += GEN_EQU_TWO_BYTE[(nPick / 3) % CountOf(GEN_EQU_TWO_BYTE)];
        break;
    }
  } else {
    strOut += GEN_EQU_ONE_BYTE[nPick % CountOf(GEN_EQU_ONE_BYTE)];
  }
}

inline std::string Text(const CProgram& program, EDialect eDialect, int32_t& nCodeBytes,
                        bool bExpressions = false) {
  const bool bPeer = eDialect != EDialect::Epromasm;
  std::string strOut;
  strOut.reserve(1 << 20);
  nCodeBytes = 0;
  char szLine[64];
  for (const CLine& line : program.m_vecLines) {
    switch (line.m_eKind) {
      case EKind::Header:
        strOut += "; gen_program, a 16 KiB program with its library at two origins";
        break;
      case EKind::Size:
        strOut += bPeer ? "; a program memory of 16384 bytes" : "\t.SIZE 16384";
        if (bExpressions) {
          for (const char* szEqu : GEN_EQU_LINES) {
            strOut += '\n';
            strOut += szEqu;
          }
        }
        break;
      case EKind::Heading:
        strOut += GEN_SEGMENTS[line.m_nSegment].m_szHeading;
        break;
      case EKind::Org:
        if (bPeer) {
          std::snprintf(szLine, sizeof(szLine), "\t*= $%04X",
                        static_cast<unsigned>(program.m_nPeerOrigin[line.m_nSegment]));
        } else {
          std::snprintf(szLine, sizeof(szLine), "\t.ORG $%04X",
                        static_cast<unsigned>(GEN_SEGMENTS[line.m_nSegment].m_nOrigin));
        }
        strOut += szLine;
        break;
      case EKind::Blank:
        break;
      case EKind::Comment:
        strOut += GEN_COMMENTS[line.m_nHash % GEN_COMMENT_COUNT];
        break;
      case EKind::Code:
        if (line.m_nLabel >= 0) {
          AppendLabelName(strOut, program, line.m_nLabel);
          strOut += ':';
        }
        strOut += '\t';
        if (bExpressions && HasExpression(line)) {
          AppendExpressionCode(strOut, program, line);
          nCodeBytes += line.m_bUse || line.m_bTwoByte ? 2 : 1;
        } else if (line.m_bUse) {
          // Both spellings: ldj with and without '#', jmp and jsr.
          const bool bOther = (line.m_nHash >> 40) % 2 == 0;
          strOut += bPeer ? (bOther ? "jsr\t" : "jmp\t") : (bOther ? "ldj\t#" : "ldj\t");
          AppendLabelName(strOut, program, line.m_nTarget);
          nCodeBytes += bPeer ? 3 : 2;
        } else if (line.m_bTwoByte) {
          const uint64_t nPick = line.m_nHash >> 12;
          strOut += bPeer ? GEN_6502_TWO_BYTE[nPick % CountOf(GEN_6502_TWO_BYTE)]
                          : GEN_TWO_BYTE[nPick % CountOf(GEN_TWO_BYTE)];
          nCodeBytes += 2;
        } else {
          const uint64_t nPick = line.m_nHash >> 12;
          strOut += bPeer ? GEN_6502_ONE_BYTE[nPick % CountOf(GEN_6502_ONE_BYTE)]
                          : GEN_ONE_BYTE[nPick % CountOf(GEN_ONE_BYTE)];
          nCodeBytes += 1;
        }
        if (line.m_bComment) {
          strOut += '\t';
          strOut += GEN_COMMENTS[(line.m_nHash >> 32) % GEN_COMMENT_COUNT];
        }
        break;
    }
    strOut += '\n';
  }
  return strOut;
}

// What a program holds; lines, labels and uses are the same in every dialect, code bytes are
// what this dialect's assembler places.
struct CProgramCounts {
  size_t m_nLines = 0;
  size_t m_nLabels = 0;
  int64_t m_nForward = 0;
  int64_t m_nBackward = 0;
  int32_t m_nCodeBytes = 0;
  size_t m_nSourceBytes = 0;
};

// The program laid out and resolved, and its text with what it holds: the single file and
// the split one both start from these.
inline std::string LaidOutText(CProgram& program, EDialect eDialect, CProgramCounts& counts,
                               bool bExpressions) {
  Layout(program);
  Resolve(program);
  std::string strText = Text(program, eDialect, counts.m_nCodeBytes, bExpressions);
  const size_t nEquLines = bExpressions ? CountOf(GEN_EQU_LINES) : 0;
  counts.m_nLines = program.m_vecLines.size() + nEquLines;
  counts.m_nLabels = program.m_vecLabelSegment.size() + nEquLines;
  counts.m_nForward = program.m_nForward;
  counts.m_nBackward = program.m_nBackward;
  counts.m_nSourceBytes = strText.size();
  return strText;
}

// With `bExpressions` (epromasm only) the variant: the same program with expressions on a
// quarter of its code lines and the .EQU lines they name.
inline std::string WriteProgram(EDialect eDialect, CProgramCounts& counts,
                                bool bExpressions = false) {
  CProgram program;
  return LaidOutText(program, eDialect, counts, bExpressions);
}

// The split program: the same lines, the same bytes, in a main file and library files that
// its .INCLUDE lines bring in where their lines stood. Each library part is cut into pieces of
// whole blocks (a block's blank and comment lines go with its label line), of about as many
// code bytes each; the headings, the .ORG lines and everything else stay in the main file.
inline constexpr int GEN_SPLIT_PIECES[GEN_SEGMENT_COUNT] = {6, 0, 5};
inline constexpr const char* GEN_SPLIT_FOLDER = "lib";

struct CGenFile {
  std::string m_strName;  // the main file's is empty; a library file's as .INCLUDE names it
  std::string m_strText;
};

// A piece: the lines [m_nFirst, m_nEnd) of the program, from the address m_nAddress.
struct CSplitPiece {
  size_t m_nFirst = 0;
  size_t m_nEnd = 0;
  int32_t m_nAddress = 0;
};

inline std::vector<CSplitPiece> SplitPieces(const CProgram& program) {
  const std::vector<CLine>& vecLines = program.m_vecLines;
  std::vector<CSplitPiece> vecPieces;
  for (int nSegment = 0; nSegment < GEN_SEGMENT_COUNT; ++nSegment) {
    const int nPieces = GEN_SPLIT_PIECES[nSegment];
    if (nPieces == 0) {
      continue;
    }
    // The segment's blocks lie after its .ORG line and before its closing blank line.
    size_t nFirst = 0;
    while (vecLines[nFirst].m_nSegment != nSegment || vecLines[nFirst].m_eKind != EKind::Org) {
      ++nFirst;
    }
    ++nFirst;
    size_t nEnd = nFirst;
    while (nEnd < vecLines.size() && vecLines[nEnd].m_nSegment == nSegment) {
      ++nEnd;
    }
    --nEnd;
    const int32_t nOrigin = GEN_SEGMENTS[nSegment].m_nOrigin;
    const int32_t nBytes = program.m_nBytes[nSegment];
    int32_t nAddress = nOrigin;
    int nNext = 0;  // the next piece to begin
    for (size_t n = nFirst; n < nEnd; ++n) {
      const CLine& line = vecLines[n];
      const EKind ePrevious = vecLines[n - 1].m_eKind;
      const bool bBlockStart = (ePrevious == EKind::Code || ePrevious == EKind::Org) &&
                               !(line.m_eKind == EKind::Code && line.m_nLabel < 0);
      if (bBlockStart && nNext < nPieces &&
          nAddress - nOrigin >=
              static_cast<int32_t>(static_cast<int64_t>(nBytes) * nNext / nPieces)) {
        if (nNext > 0) {
          vecPieces.back().m_nEnd = n;
        }
        vecPieces.push_back({n, nEnd, nAddress});
        ++nNext;
      }
      if (line.m_eKind == EKind::Code) {
        nAddress += line.m_bUse || line.m_bTwoByte ? 2 : 1;
      }
    }
    if (nNext != nPieces) {
      std::fprintf(stderr, "gen_program: too few blocks to split a library part\n");
      std::exit(1);
    }
  }
  return vecPieces;
}

// The main file first, then the library files in the order it includes them.
inline std::vector<CGenFile> WriteSplitProgram(CProgramCounts& counts) {
  CProgram program;
  const std::string strText = LaidOutText(program, EDialect::Epromasm, counts, false);
  // Where each line starts in the text: the text has one line for each of the program's.
  std::vector<size_t> vecStarts;
  vecStarts.reserve(program.m_vecLines.size() + 1);
  vecStarts.push_back(0);
  for (size_t n = 0; n < strText.size(); ++n) {
    if (strText[n] == '\n') {
      vecStarts.push_back(n + 1);
    }
  }
  if (vecStarts.size() != program.m_vecLines.size() + 1) {
    std::fprintf(stderr, "gen_program: the text has another line count\n");
    std::exit(1);
  }
  std::vector<CGenFile> vecFiles(1);
  size_t nCopied = 0;  // lines of the text in the main file or a piece so far
  for (const CSplitPiece& piece : SplitPieces(program)) {
    char szName[64];
    std::snprintf(szName, sizeof(szName), "%s/routines_%04x.asm", GEN_SPLIT_FOLDER,
                  static_cast<unsigned>(piece.m_nAddress));
    std::string& strMain = vecFiles[0].m_strText;
    strMain.append(strText, vecStarts[nCopied], vecStarts[piece.m_nFirst] - vecStarts[nCopied]);
    strMain += "\t.INCLUDE \"";
    strMain += szName;
    strMain += "\"\n";
    vecFiles.push_back(
        {szName, strText.substr(vecStarts[piece.m_nFirst],
                                vecStarts[piece.m_nEnd] - vecStarts[piece.m_nFirst])});
    nCopied = piece.m_nEnd;
  }
  vecFiles[0].m_strText.append(strText, vecStarts[nCopied], std::string::npos);
  return vecFiles;
}

}  // namespace gen
