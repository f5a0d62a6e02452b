#include "symbols/label_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "assembly/analysis.h"
#include "lsp/document.h"
#include "lsp/document_symbols.h"
#include "test_util.h"

namespace {

using namespace epromasm;
using enum RefKind;

// The part of a use that ExpectRefs compares, written in braces by position: line, backward, kind,
// address. That is not the field order of CLabelRef. The fixup has no place here, so a test that
// cares about it must walk GetRefs itself.
struct CExpectedRef {
  int32_t m_nLine;
  bool m_bBackward;
  RefKind m_eKind;
  int32_t m_nAddress;
};

// Compares the uses of one label with the expected ones, in recording order. The label may be a
// copy of an entry: its own first use and count decide what is seen, while the nodes come from the
// table passed in.
void ExpectRefs(const CLabelTable& table, const CLabel& label,
                std::initializer_list<CExpectedRef> expected) {
  const CLabelRefs range = table.GetRefs(label);
  // The copy follows the links from use to use, so the next check sets the stored count against
  // the steps the iterators really took.
  const std::vector<CLabelRef> refs(range.begin(), range.end());
  ASSERT_EQ(range.size(), refs.size()) << "label " << label.GetName();
  // Equal sizes must hold before the loop reads refs[i]. A failed ASSERT leaves this helper only;
  // the calling test goes on.
  ASSERT_EQ(refs.size(), expected.size()) << "label " << label.GetName();
  size_t i = 0;
  for (const CExpectedRef& ref : expected) {
    SCOPED_TRACE("label " + std::string(label.GetName()) + ", reference " + std::to_string(i));
    EXPECT_EQ(refs[i].m_nLine, ref.m_nLine);
    EXPECT_EQ(refs[i].m_bBackward, ref.m_bBackward);
    EXPECT_EQ(refs[i].m_eKind, ref.m_eKind);
    EXPECT_EQ(refs[i].m_nAddress, ref.m_nAddress);
    ++i;
  }
}

TEST(CLabelTest, NewLabelIsEmptyAndUndefined) {
  const CLabelTable table;
  CLabel label;
  EXPECT_EQ(label.GetName(), "");
  EXPECT_EQ(label.GetAddress(), 0);
  // A label that was never in the table has a count of 0, so its range is empty and no node is
  // read.
  EXPECT_TRUE(table.GetRefs(label).empty());
  EXPECT_FALSE(label.IsDefined());
}

TEST(LabelTableTest, KeepsReferencesInRecordingOrderWithAllFields) {
  // Every field gets a value of its own so that a swapped argument shows;
  // the uses of another label come in between.
  CLabelTable table;
  table.RecordUse("LOOP", 0x111, REF_IMMEDIATE, 7, 0x31);
  table.RecordUse("OTHER", 0x999, REF_LDJ, 99);
  table.DefineLabel("LOOP", 0x40);
  table.RecordUse("LOOP", 0x222, REF_DIRECTPAGE, 8, 0x32);
  table.RecordUse("OTHER", 0x998, REF_LDJ, 98);
  table.RecordUse("LOOP", 0x333, REF_LDJ, 9, 0x33);
  table.RecordUse("LOOP", -2, REF_IMMEDIATE, 0, 0x34);
  const CLabel& label = table.ElementAt(0);
  ExpectRefs(table, label,
             {{7, false, REF_IMMEDIATE, 0x111},
              {8, true, REF_DIRECTPAGE, 0x222},
              {9, true, REF_LDJ, 0x333},
              {0, true, REF_IMMEDIATE, -2}});
  // LOOP's fixups were recorded as 0x31 to 0x34, so a running counter checks both their values and
  // their order.
  uint32_t fixup = 0x31;
  for (const CLabelRef& ref : table.GetRefs(label)) {
    EXPECT_EQ(ref.m_nFixup, fixup++);
  }
  // OTHER is never defined, so its second use stays forward although LOOP had its definition by
  // then.
  ExpectRefs(table, table.ElementAt(1), {{99, false, REF_LDJ, 0x999}, {98, false, REF_LDJ, 0x998}});
  EXPECT_EQ(label.GetName(), "LOOP");
  EXPECT_EQ(label.GetAddress(), 0x40);
}

// Uses fill blocks of the table's list one after another: each label's
// chain runs through every block, the first use of a block and its last
// included, with every field as recorded.
TEST(LabelTableTest, UsesAcrossManyBlocksKeepTheirOrderAndFields) {
  constexpr uint32_t COUNT = 1000;  // several blocks of uses
  const std::string_view names[] = {"A", "B", "LONG_LABEL_NAME"};
  CLabelTable table;
  for (uint32_t i = 0; i < COUNT; ++i) {
    if (i == COUNT / 2) {
      table.DefineLabel("B", 0x77);
    }
    table.RecordUse(names[i % 3], static_cast<int32_t>(i), i % 2 == 0 ? REF_LDJ : REF_IMMEDIATE,
                    static_cast<int32_t>(i) + 5, i * 3, i + 1);
  }
  ASSERT_EQ(table.GetRefCount(), COUNT);
  for (uint32_t label = 0; label < 3; ++label) {
    const CLabelRefs refs = table.GetRefs(table.ElementAt(label));
    EXPECT_EQ(refs.size(), (COUNT - label + 2) / 3);
    uint32_t i = label;
    for (const CLabelRef& ref : refs) {
      ASSERT_LT(i, COUNT);
      EXPECT_EQ(ref.m_nAddress, static_cast<int32_t>(i));
      EXPECT_EQ(ref.m_eKind, i % 2 == 0 ? REF_LDJ : REF_IMMEDIATE);
      EXPECT_EQ(ref.m_nLine, static_cast<int32_t>(i) + 5);
      EXPECT_EQ(ref.m_nFixup, i * 3);
      EXPECT_EQ(ref.m_nColumn, i + 1);
      EXPECT_EQ(ref.m_nLabel, label);
      EXPECT_EQ(ref.m_bBackward, label == 1 && i >= COUNT / 2);
      i += 3;
    }
    EXPECT_EQ(i, label + 3 * static_cast<uint32_t>(refs.size()));
  }
  for (uint32_t i = 0; i < COUNT; ++i) {
    EXPECT_EQ(table.RefAt(i).m_nAddress, static_cast<int32_t>(i));
  }
}

TEST(LabelTableTest, EmptyTableFindsNothing) {
  const CLabelTable table;
  EXPECT_EQ(table.GetSize(), 0u);
  EXPECT_EQ(table.LookupLabel("START"), std::nullopt);
  // The empty name can be a label, so it must be reported as absent until someone defines it.
  EXPECT_EQ(table.LookupLabel(""), std::nullopt);
  EXPECT_EQ(table.FindLabel("START"), nullptr);
}

TEST(LabelTableTest, NamesCompareExactly) {
  CLabelTable table;
  EXPECT_FALSE(table.DefineLabel("START", 0x40));
  EXPECT_FALSE(table.DefineLabel("start", 0x41));
  EXPECT_FALSE(table.DefineLabel("", 0x42));
  EXPECT_EQ(table.LookupLabel("START"), 0x40);
  EXPECT_EQ(table.LookupLabel("start"), 0x41);
  EXPECT_EQ(table.LookupLabel(""), 0x42);
  // All of these but " START" begin with the S of a stored name, so the first character alone
  // cannot rule them out. The table trims nothing: a blank or a colon makes another name.
  for (std::string_view absent : {"Start", "STAR", "STARTS", " START", "START ", "START:"}) {
    EXPECT_EQ(table.LookupLabel(absent), std::nullopt) << absent;
    EXPECT_EQ(table.FindLabel(absent), nullptr) << absent;
  }

  // Changing one spelling leaves the other alone.
  EXPECT_TRUE(table.DefineLabel("start", 0x99));
  EXPECT_EQ(table.LookupLabel("START"), 0x40);
  EXPECT_EQ(table.LookupLabel("start"), 0x99);
  table.RecordUse("START", 0x50, REF_DIRECTPAGE, 4);
  ExpectRefs(table, table.ElementAt(0), {{4, true, REF_DIRECTPAGE, 0x50}});
  ExpectRefs(table, table.ElementAt(1), {});
  ExpectRefs(table, table.ElementAt(2), {});
}

// Short names are told apart by a key made of their characters, long ones
// by comparison: names of every length that differ in one character only,
// or only in length, are all different labels.
TEST(LabelTableTest, NamesOfEveryLengthDifferingInOneCharacterAreDifferent) {
  // Length 3, for example, gives aaa, baa, aba and aab; lengths 0 to 20 give 231 names in all. The
  // list is completed before the table sees it, because the table keeps views and a growing vector
  // moves its strings.
  std::vector<std::string> names;
  for (size_t length = 0; length <= 20; ++length) {
    const std::string base(length, 'a');
    names.push_back(base);
    for (size_t at = 0; at < length; ++at) {
      std::string changed = base;
      changed[at] = 'b';
      names.push_back(changed);
    }
  }
  CLabelTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    // A true here would mean that two different names had landed in one entry.
    EXPECT_FALSE(table.DefineLabel(names[i], static_cast<int32_t>(i))) << names[i];
  }
  ASSERT_EQ(table.GetSize(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table.LookupLabel(names[i]), static_cast<int32_t>(i)) << names[i];
  }
  EXPECT_EQ(table.LookupLabel(std::string(21, 'a')), std::nullopt);
  EXPECT_EQ(table.LookupLabel("ac"), std::nullopt);
}

// A short name's key holds its length beside its bytes: names that differ
// only in trailing or inner NUL bytes, or in a byte that is 0 in one of
// them, are different labels, short or long.
TEST(LabelTableTest, NamesWithNulBytesAreToldApartByLength) {
  using namespace std::string_literals;
  const std::vector<std::string> names = {""s,          "\0"s,        "\0\0"s,     "a"s,
                                          "a\0"s,       "a\0\0"s,     "\0a"s,      "a\0b"s,
                                          "ab\0"s,      "abcdef\0"s,  "abcdef"s,   "abcdefg"s,
                                          "abcdefg\0"s, "\0abcdefg"s, "abcdefgh"s, "abcdefg\0\0"s};
  CLabelTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(table.DefineLabel(names[i], static_cast<int32_t>(i))) << i;
  }
  ASSERT_EQ(table.GetSize(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table.FindIndex(names[i]), i) << i;
    EXPECT_EQ(table.LookupLabel(names[i]), static_cast<int32_t>(i)) << i;
  }
  for (const std::string& absent : {"\0\0\0"s, "b\0"s, "abcdef\0\0"s, "abcdefgh\0"s}) {
    EXPECT_EQ(table.FindIndex(absent), CLabelTable::NO_LABEL);
  }
}

TEST(LabelTableTest, UseBeforeTheDefinitionEntersAnUndefinedLabelAtZero) {
  CLabelTable table;
  table.RecordUse("LOOP", 0x12, REF_DIRECTPAGE, 3);
  ASSERT_EQ(table.GetSize(), 1u);
  const CLabel& label = table.ElementAt(0);
  EXPECT_EQ(label.GetName(), "LOOP");
  EXPECT_EQ(label.GetAddress(), 0);
  EXPECT_FALSE(label.IsDefined());
  ExpectRefs(table, label, {{3, false, REF_DIRECTPAGE, 0x12}});
  // Known only from a use, it has no address to give yet.
  EXPECT_EQ(table.LookupLabel("LOOP"), std::nullopt);
  // FindLabel gives the entry itself, defined or not, where LookupLabel gives only the address of
  // a defined label.
  EXPECT_EQ(table.FindLabel("LOOP"), &label);

  // Its definition is the first one: no earlier definition is replaced.
  EXPECT_FALSE(table.DefineLabel("LOOP", 0x20));
  EXPECT_EQ(table.GetSize(), 1u);
  EXPECT_EQ(table.LookupLabel("LOOP"), 0x20);
  EXPECT_TRUE(table.ElementAt(0).IsDefined());
  // The definition does not turn earlier uses around: this one stays forward.
  ExpectRefs(table, table.ElementAt(0), {{3, false, REF_DIRECTPAGE, 0x12}});
}

TEST(LabelTableTest, DefinedMeansGivenAnAddressNotANonZeroAddress) {
  CLabelTable table;
  table.DefineLabel("ZERO", 0);
  table.RecordUse("USED", 0x10, REF_IMMEDIATE, 0);
  table.RecordUse("USED", 0x11, REF_IMMEDIATE, 1);
  // An optional holding 0 is not an empty one, so address 0 counts as an answer.
  EXPECT_EQ(table.LookupLabel("ZERO"), 0);
  // Uses of any kind do not define a label.
  EXPECT_EQ(table.LookupLabel("USED"), std::nullopt);
  table.DefineLabel("USED", 0);
  EXPECT_EQ(table.LookupLabel("USED"), 0);
}

TEST(LabelTableTest, UsesAreForwardUntilTheDefinitionAndBackwardAfter) {
  CLabelTable table;
  table.DefineLabel("OTHER", 0x70);
  table.RecordUse("L", 0x01, REF_LDJ, 10);
  table.RecordUse("L", 0x02, REF_IMMEDIATE, 11);  // the same entry, still forward
  table.RecordUse("OTHER", 0x04, REF_LDJ, 13);
  table.DefineLabel("L", 0x30);
  table.RecordUse("L", 0x03, REF_DIRECTPAGE, 12);
  table.RecordUse("L", 0x05, REF_LDJ, 14);
  ASSERT_EQ(table.GetSize(), 2u);
  ExpectRefs(table, table.ElementAt(1),
             {{10, false, REF_LDJ, 0x01},
              {11, false, REF_IMMEDIATE, 0x02},
              {12, true, REF_DIRECTPAGE, 0x03},
              {14, true, REF_LDJ, 0x05}});
  ExpectRefs(table, table.ElementAt(0), {{13, true, REF_LDJ, 0x04}});
}

TEST(LabelTableTest, SecondDefinitionReplacesTheAddressInTheOneEntry) {
  CLabelTable table;
  EXPECT_FALSE(table.DefineLabel("TWICE", 0x10));
  EXPECT_TRUE(table.DefineLabel("TWICE", 0x20));
  EXPECT_TRUE(table.DefineLabel("TWICE", 0x30));
  ASSERT_EQ(table.GetSize(), 1u);
  EXPECT_EQ(table.LookupLabel("TWICE"), 0x30);
}

TEST(LabelTableTest, CopyOfAnEntryDoesNotSeeLaterChanges) {
  CLabelTable table;
  table.DefineLabel("L", 0x10);
  table.RecordUse("L", 0x01, REF_IMMEDIATE, 0);
  const CLabel copy = table.ElementAt(0);

  table.RecordUse("L", 0x02, REF_DIRECTPAGE, 1);
  table.DefineLabel("L", 0x20);
  for (int i = 0; i < 100; ++i) {  // growth of the table must not reach the copy either
    table.DefineLabel(std::string("N").append(std::to_string(i)), i);
  }

  // The copy still has a count of 1, so its walk ends after the first use even though the table
  // now has a second one for L.
  ExpectRefs(table, copy, {{0, true, REF_IMMEDIATE, 0x01}});
  EXPECT_EQ(copy.GetAddress(), 0x10);
  EXPECT_EQ(copy.GetName(), "L");
  ExpectRefs(table, table.ElementAt(0),
             {{0, true, REF_IMMEDIATE, 0x01}, {1, true, REF_DIRECTPAGE, 0x02}});
  EXPECT_EQ(table.ElementAt(0).GetAddress(), 0x20);
}

TEST(LabelTableTest, CopyOfTheTableIsIndependentOfItsSource) {
  CLabelTable original;
  original.RecordUse("A", 0x10, REF_LDJ, 1);
  // Copied while A is undefined and has one use. From here each table adds a second use of its
  // own, which would show in the other if they shared their lists.
  CLabelTable copy = original;
  original.DefineLabel("A", 6);
  original.RecordUse("A", 0x20, REF_IMMEDIATE, 2);
  // Forward, since only the original has seen a definition of A.
  copy.RecordUse("A", 0x30, REF_DIRECTPAGE, 3);
  ExpectRefs(original, original.ElementAt(0),
             {{1, false, REF_LDJ, 0x10}, {2, true, REF_IMMEDIATE, 0x20}});
  ExpectRefs(copy, copy.ElementAt(0),
             {{1, false, REF_LDJ, 0x10}, {3, false, REF_DIRECTPAGE, 0x30}});
  EXPECT_FALSE(copy.ElementAt(0).IsDefined());
}

TEST(LabelTableTest, WalksEntriesInTheOrderNamesFirstOccur) {
  CLabelTable table;
  table.RecordUse("c", 1, REF_IMMEDIATE, 0);
  table.DefineLabel("a", 2);
  table.RecordUse("b", 3, REF_IMMEDIATE, 1);
  table.DefineLabel("d", 4);
  table.DefineLabel("b", 5);
  table.RecordUse("a", 6, REF_IMMEDIATE, 2);
  const char* names[] = {"c", "a", "b", "d"};
  // c is never defined and stays at 0; b takes 5 from its definition, not 3 from the instruction
  // that used it.
  const int32_t addresses[] = {0, 2, 5, 4};
  ASSERT_EQ(table.GetSize(), 4u);
  for (size_t i = 0; i < table.GetSize(); ++i) {
    EXPECT_EQ(table.ElementAt(i).GetName(), names[i]) << i;
    EXPECT_EQ(table.ElementAt(i).GetAddress(), addresses[i]) << i;
  }
}

// The index by name gives what a scan of the entries would, also when the
// table has grown many times.
TEST(LabelTableTest, HundredThousandLabelsAreFoundByName) {
  constexpr int32_t COUNT = 100000;
  // The table keeps views of its names: they live here for its lifetime.
  std::vector<std::string> names;
  for (int32_t i = 0; i < COUNT; ++i) {
    names.push_back(std::string("L").append(std::to_string(i)));
  }
  auto name = [&names](int32_t i) -> std::string_view { return names[static_cast<size_t>(i)]; };
  CLabelTable table;
  // Even labels are defined first, odd ones are first known from a use.
  for (int32_t i = 0; i < COUNT; ++i) {
    if (i % 2 == 0) {
      table.DefineLabel(name(i), i * 3);
    } else {
      table.RecordUse(name(i), i, REF_DIRECTPAGE, i);
    }
  }
  // Defines 1, 5, 9 and so on, which are already entries from their use, so the size must stay at
  // COUNT. Labels 3, 7, 11 and so on remain undefined.
  for (int32_t i = 1; i < COUNT; i += 4) {
    table.DefineLabel(name(i), i * 3);
  }
  ASSERT_EQ(table.GetSize(), static_cast<size_t>(COUNT));
  for (int32_t i = 0; i < COUNT; ++i) {
    const bool defined = i % 2 == 0 || i % 4 == 1;
    const CLabel& label = table.ElementAt(static_cast<size_t>(i));
    ASSERT_EQ(label.GetName(), name(i));
    ASSERT_EQ(label.IsDefined(), defined) << i;
    ASSERT_EQ(table.LookupLabel(name(i)), defined ? std::optional<int32_t>(i * 3) : std::nullopt)
        << i;
    // The index must lead to the very entry that the walk by number reaches, not merely to one of
    // equal content.
    ASSERT_EQ(table.FindLabel(name(i)), &label) << i;
  }
  // One past the last number, a sign, the other case, a leading zero, the bare prefix and the
  // empty name: near misses that must not match.
  for (std::string_view absent : {"L100000", "L-1", "l5", "L05", "L", ""}) {
    EXPECT_EQ(table.FindLabel(absent), nullptr) << absent;
  }
}

// ---------------------------------------------------------------------------
// The hash's seed: random per process, fixed here through the test hook.

constexpr uint64_t TEST_SEED_A = 0x0123456789ABCDEFu;
constexpr uint64_t TEST_SEED_B = 0xFEDCBA9876543210u;
constexpr size_t TEST_SLOTS = 4096;  // an index of 2048 labels at most

// Fixes the seed for the tables a test makes, and puts the one before back.
class CSeedGuard {
 public:
  explicit CSeedGuard(uint64_t seed) : m_nBefore(CLabelTable::SetSeedForTest(seed)) {}
  ~CSeedGuard() { CLabelTable::SetSeedForTest(m_nBefore); }
  CSeedGuard(const CSeedGuard&) = delete;
  CSeedGuard& operator=(const CSeedGuard&) = delete;

  void Set(uint64_t seed) { CLabelTable::SetSeedForTest(seed); }

 private:
  uint64_t m_nBefore;
};

// `count` names of the form PREFIX<number> whose search starts in one slot
// of an index of TEST_SLOTS slots under the seed in force, as an attacker
// who knew the seed would pick them, in the order they were found.
std::vector<std::string> CollidingNames(const std::string& prefix, size_t count) {
  std::vector<std::string> names;
  const size_t home = CLabelTable::HomeSlotForTest(prefix + "0", TEST_SLOTS);
  for (uint64_t i = 0; names.size() < count; ++i) {
    std::string name = prefix + std::to_string(i);
    if (CLabelTable::HomeSlotForTest(name, TEST_SLOTS) == home) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

size_t HomeSlotsOf(const std::vector<std::string>& names) {
  std::set<size_t> homes;
  for (const std::string& name : names) {
    homes.insert(CLabelTable::HomeSlotForTest(name, TEST_SLOTS));
  }
  return homes.size();
}

// Short, word-sized and long names: each takes another path through the hash.
const char* const TEST_PREFIXES[] = {"c", "label_", "a_label_longer_than_16_"};

// Names that share a slot under one seed are spread under another, as
// names of no particular choice are: 32 names among 4096 slots take about
// 32 slots. A seed that only moved every slot alike (one XORed into the
// hash at its end, say) would keep them in one.
TEST(LabelTableSeedTest, ASeedChangesWhichNamesCollide) {
  CSeedGuard guard(TEST_SEED_A);
  for (const char* prefix : TEST_PREFIXES) {
    SCOPED_TRACE(prefix);
    guard.Set(TEST_SEED_A);
    const std::vector<std::string> crafted = CollidingNames(prefix, 32);
    EXPECT_EQ(HomeSlotsOf(crafted), 1u);
    guard.Set(TEST_SEED_B);
    EXPECT_GE(HomeSlotsOf(crafted), 28u);
    const std::vector<std::string> craftedForB = CollidingNames(prefix, 32);
    guard.Set(TEST_SEED_A);
    EXPECT_GE(HomeSlotsOf(craftedForB), 28u);
    // The same seed again gives the same slots: a seed is all the hash takes.
    EXPECT_EQ(HomeSlotsOf(crafted), 1u);
  }
}

// A table under any seed finds every name it holds, and no other, also
// names that share one slot (under TEST_SEED_A) and names that share a
// slot with those but are absent.
TEST(LabelTableSeedTest, LookupsAreRightUnderAnySeed) {
  CSeedGuard guard(TEST_SEED_A);
  std::vector<std::string> names;
  std::vector<std::string> absent;
  for (const char* prefix : TEST_PREFIXES) {
    const std::vector<std::string> crafted = CollidingNames(prefix, 48);
    names.insert(names.end(), crafted.begin(), crafted.begin() + 40);
    absent.insert(absent.end(), crafted.begin() + 40, crafted.end());
  }
  for (int i = 0; i < 300; ++i) {
    names.push_back("p" + std::to_string(i));
    absent.push_back("q" + std::to_string(i));
  }
  names.push_back("");
  std::random_device device;
  const uint64_t drawn = uint64_t{device()} << 32 | device();
  for (uint64_t seed : {TEST_SEED_A, TEST_SEED_B, uint64_t{0}, UINT64_MAX, drawn}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    guard.Set(seed);
    CLabelTable table;
    // Even names are defined first, odd ones are first known from a use.
    for (size_t i = 0; i < names.size(); ++i) {
      const auto line = static_cast<int32_t>(i);
      if (i % 2 == 0) {
        EXPECT_FALSE(table.DefineLabel(names[i], line * 2, line));
      } else {
        table.RecordUse(names[i], line, REF_LDJ, line);
      }
    }
    for (size_t i = 0; i < names.size(); i += 3) {
      table.RecordUse(names[i], 7, REF_IMMEDIATE, static_cast<int32_t>(i));
    }
    ASSERT_EQ(table.GetSize(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const CLabel& label = table.ElementAt(i);
      EXPECT_EQ(label.GetName(), names[i]);
      EXPECT_EQ(table.FindIndex(names[i]), i);
      EXPECT_EQ(table.FindLabel(names[i]), &label);
      EXPECT_EQ(table.LookupLabel(names[i]),
                i % 2 == 0 ? std::optional<int32_t>(static_cast<int32_t>(i) * 2) : std::nullopt);
      EXPECT_EQ(table.GetRefs(label).size(), (i % 2 == 1 ? 1u : 0u) + (i % 3 == 0 ? 1u : 0u));
    }
    for (const std::string& name : absent) {
      EXPECT_EQ(table.FindIndex(name), CLabelTable::NO_LABEL) << name;
      EXPECT_EQ(table.FindLabel(name), nullptr) << name;
    }
  }
}

// A program whose labels are defined and used in every way, and named so
// that they share one slot under TEST_SEED_A: the order of the label
// report, and of all the assembler and the language server show, is the
// order the names first occur in, under either seed. The names come in the
// reverse of the order they were found, so that neither that order nor the
// names' own sorts as the text does.
TEST(LabelTableSeedTest, OutputsDoNotDependOnTheSeed) {
  CSeedGuard guard(TEST_SEED_A);
  std::vector<std::string> names = CollidingNames("L", 40);
  std::reverse(names.begin(), names.end());
  std::string text = "\t.ORG $100\n";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i % 3 == 0) {
      text += "\tldj\t" + names[i] + "\n";  // before the definition: forward
    }
    text += names[i] + (i % 4 == 1 ? ":\t.EQU\t" + std::to_string(i) + "\n" : ":\tnop\n");
    if (i % 2 == 0) {
      text += "\tldj\t" + names[i / 2] + "\n";  // after it: backward
    }
  }
  text += names[0] + ":\tclr\n";  // defined again

  struct COutputs {
    std::vector<std::string> m_labels;  // name, address and uses of each, in table order
    std::string m_strListing;
    std::string m_strSymbols;
  };
  const test::CTempDir dir;
  const auto outputs = [&](uint64_t seed) {
    guard.Set(seed);
    COutputs result;
    const CAnalysis analysis = Analyse(text);
    for (size_t i = 0; i < analysis.m_labels.GetSize(); ++i) {
      const CLabel& label = analysis.m_labels.ElementAt(i);
      std::string entry = std::string(label.GetName()) + " " + std::to_string(label.GetAddress());
      for (const CLabelRef& ref : analysis.m_labels.GetRefs(label)) {
        entry += " " + std::to_string(ref.m_nLine) + (ref.m_bBackward ? "b" : "f");
      }
      result.m_labels.push_back(entry);
    }
    result.m_strListing = test::Assemble(dir, text, "prog.asm", {}).m_strListing;
    result.m_strSymbols = ListDocumentSymbols(CDocument(text, 1)).dump();
    return result;
  };
  const COutputs underA = outputs(TEST_SEED_A);
  const COutputs underB = outputs(TEST_SEED_B);

  ASSERT_EQ(underA.m_labels.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(underA.m_labels[i].substr(0, names[i].size() + 1), names[i] + " ") << i;
  }
  EXPECT_EQ(underA.m_labels, underB.m_labels);
  EXPECT_EQ(underA.m_strListing, underB.m_strListing);
  EXPECT_EQ(underA.m_strSymbols, underB.m_strSymbols);
  // The report lists the labels in that order too.
  size_t at = underA.m_strListing.find("parsed labels");
  ASSERT_NE(at, std::string::npos);
  for (const std::string& name : names) {
    at = underA.m_strListing.find("           " + name + "\t", at);
    ASSERT_NE(at, std::string::npos) << name;
  }
}

}  // namespace
