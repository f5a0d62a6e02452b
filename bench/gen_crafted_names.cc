// gen_crafted_names: writes a source that defines COUNT labels of 12 characters, one a line
// ("NAME:", no code), for the benchmark's hash-flooding workload.
//
// Crafted names (the default) are picked so that, under the label table's hash as built with
// the seed fixed to GEN_SEED through its test hook, all of them start their search in the
// same few slots of the index: the names are candidates tried in turn, each kept when the
// hook puts it into a window of GEN_WINDOW slots of an index as large as the table's for
// COUNT labels (a power of two at least twice the labels: it is at most half full). A window
// of the largest index is a window of every smaller one, so under that seed the names pile
// up in one run of slots whatever the size the index has grown to, and each insertion and
// lookup walks past the names before it. The assembler draws a seed of its own.
// Plain names (--plain) are the first COUNT candidates, kept whatever their slot: the same
// kind of names, not chosen.
//
// A candidate is 8 characters drawn from a counter's mixed bits, then 4 characters that
// count up, all letters and digits, the first a letter.
//
// Usage: gen_crafted_names [--counts] [--plain] COUNT OUTPUT
// With --counts it prints on standard output one line of counts:
//   names=N slots=N window=N home_slots=N candidates=N source_bytes=N
// home_slots is how many different slots the names start their search in, in an index of
// `slots` slots; candidates is how many names were tried.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/label_table.h"

namespace {

constexpr size_t GEN_NAME_LENGTH = 12;
constexpr size_t GEN_PREFIX_LENGTH = 8;
constexpr size_t GEN_WINDOW = 1024;  // far fewer slots than names: one long run of them
constexpr size_t GEN_MIN_SLOTS = 64;
// The seed the names are crafted for, as an attacker who knew it would (the assembler draws
// its own).
constexpr uint64_t GEN_SEED = 0x243F6A8885A308D3ull;
constexpr char GEN_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr uint64_t GEN_ALPHABET_SIZE = sizeof(GEN_ALPHABET) - 1;
constexpr uint64_t GEN_LETTERS = 52;
constexpr uint64_t GEN_TAILS =
    GEN_ALPHABET_SIZE * GEN_ALPHABET_SIZE * GEN_ALPHABET_SIZE * GEN_ALPHABET_SIZE;  // 4 characters

uint64_t Mix(uint64_t nValue) {
  // splitmix64: a fixed, well-spread function of a counter keeps the output deterministic.
  nValue += 0x9E3779B97F4A7C15ull;
  nValue = (nValue ^ (nValue >> 30)) * 0xBF58476D1CE4E5B9ull;
  nValue = (nValue ^ (nValue >> 27)) * 0x94D049BB133111EBull;
  return nValue ^ (nValue >> 31);
}

// The candidates in a fixed order: a prefix for every block of GEN_TAILS names, then the
// tail as an odometer over the alphabet.
class CCandidates {
 public:
  CCandidates() : m_strName(GEN_NAME_LENGTH, 'A') { StartBlock(); }

  std::string_view Current() const { return m_strName; }
  uint64_t GetTried() const { return m_nTried; }

  void Next() {
    ++m_nTried;
    for (size_t nAt = GEN_NAME_LENGTH; nAt-- > GEN_PREFIX_LENGTH;) {
      if (++m_digits[nAt - GEN_PREFIX_LENGTH] < GEN_ALPHABET_SIZE) {
        m_strName[nAt] = GEN_ALPHABET[m_digits[nAt - GEN_PREFIX_LENGTH]];
        return;
      }
      m_digits[nAt - GEN_PREFIX_LENGTH] = 0;
      m_strName[nAt] = GEN_ALPHABET[0];
    }
    ++m_nBlock;  // every tail of this prefix was tried
    StartBlock();
  }

 private:
  void StartBlock() {
    uint64_t nBits = Mix(m_nBlock);
    m_strName[0] = GEN_ALPHABET[nBits % GEN_LETTERS];
    nBits /= GEN_LETTERS;
    for (size_t nAt = 1; nAt < GEN_PREFIX_LENGTH; ++nAt) {
      m_strName[nAt] = GEN_ALPHABET[nBits % GEN_ALPHABET_SIZE];
      nBits /= GEN_ALPHABET_SIZE;
    }
    for (size_t nAt = GEN_PREFIX_LENGTH; nAt < GEN_NAME_LENGTH; ++nAt) {
      m_digits[nAt - GEN_PREFIX_LENGTH] = 0;
      m_strName[nAt] = GEN_ALPHABET[0];
    }
  }

  std::string m_strName;
  uint64_t m_digits[GEN_NAME_LENGTH - GEN_PREFIX_LENGTH] = {};
  uint64_t m_nBlock = 0;
  uint64_t m_nTried = 0;
};

static_assert(GEN_TAILS > 1000000, "a prefix serves many names");

int Usage() {
  std::fprintf(stderr, "usage: gen_crafted_names [--counts] [--plain] COUNT OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool bCounts = false;
  bool bPlain = false;
  int nArg = 1;
  for (; nArg < argc && argv[nArg][0] == '-'; ++nArg) {
    if (std::strcmp(argv[nArg], "--counts") == 0) {
      bCounts = true;
    } else if (std::strcmp(argv[nArg], "--plain") == 0) {
      bPlain = true;
    } else {
      return Usage();
    }
  }
  if (argc - nArg != 2) {
    return Usage();
  }
  char* szEnd = nullptr;
  const unsigned long long nCount = std::strtoull(argv[nArg], &szEnd, 10);
  if (*szEnd != '\0' || nCount == 0 || nCount > 10000000) {
    return Usage();
  }
  const char* szOutput = argv[nArg + 1];

  epromasm::CLabelTable::SetSeedForTest(GEN_SEED);
  // The index of a table of nCount labels: at most half full.
  const size_t nSlots = std::max(GEN_MIN_SLOTS, std::bit_ceil(2 * (size_t{nCount} + 1)));
  // The window every crafted name starts its search in: that of the first candidate.
  CCandidates candidates;
  const size_t nWindowStart = epromasm::CLabelTable::HomeSlotForTest(candidates.Current(), nSlots);
  std::vector<std::string> names;
  names.reserve(nCount);
  std::vector<size_t> homes;
  homes.reserve(nCount);
  while (names.size() < nCount) {
    const size_t nHome = epromasm::CLabelTable::HomeSlotForTest(candidates.Current(), nSlots);
    if (bPlain || ((nHome - nWindowStart) & (nSlots - 1)) < GEN_WINDOW) {
      names.emplace_back(candidates.Current());
      homes.push_back(nHome);
    }
    candidates.Next();
  }

  FILE* pFile = std::fopen(szOutput, "wb");
  if (pFile == nullptr) {
    std::perror(szOutput);
    return 1;
  }
  uint64_t nBytes = 0;
  for (const std::string& strName : names) {
    std::fprintf(pFile, "%s:\n", strName.c_str());
    nBytes += strName.size() + 2;
  }
  if (std::fclose(pFile) != 0) {
    std::perror(szOutput);
    return 1;
  }

  std::sort(homes.begin(), homes.end());
  const auto nHomeSlots =
      static_cast<size_t>(std::unique(homes.begin(), homes.end()) - homes.begin());
  if (bCounts) {
    std::printf("names=%zu slots=%zu window=%zu home_slots=%zu candidates=%" PRIu64
                " source_bytes=%" PRIu64 "\n",
                names.size(), nSlots, GEN_WINDOW, nHomeSlots, candidates.GetTried(), nBytes);
  }
  return 0;
}
