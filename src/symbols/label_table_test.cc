#include "symbols/label_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Written into out-parameters before a lookup so that a write is noticed.
constexpr int32_t UNTOUCHED = 0x5A5A5A5A;

struct CExpectedRef {
  int32_t m_nLine;
  int32_t m_bBackward;
  int32_t m_nKind;
  int32_t m_nAddress;
};

void ExpectRefs(const CLabel& label, std::initializer_list<CExpectedRef> expected) {
  ASSERT_EQ(label.GetRefUpperBound(), static_cast<int32_t>(expected.size()) - 1)
      << "label " << label.GetName();
  int32_t i = 0;
  for (const CExpectedRef& ref : expected) {
    SCOPED_TRACE("label " + label.GetName() + ", reference " + std::to_string(i));
    EXPECT_EQ(label.GetRefLine(i), ref.m_nLine);
    EXPECT_EQ(label.IsBackwardRef(i), ref.m_bBackward);
    EXPECT_EQ(label.GetRefKind(i), ref.m_nKind);
    EXPECT_EQ(label.GetRefAddress(i), ref.m_nAddress);
    ++i;
  }
}

// Returns the address found, or UNTOUCHED when the lookup reported the name absent
// (and then also checks that the out-parameter was left alone).
int32_t Lookup(const CLabelTable& table, std::string_view name) {
  int32_t address = UNTOUCHED;
  int32_t result = table.LookupLabel(name, address);
  EXPECT_TRUE(result == 0 || result == 1) << name;
  if (result == 1) {
    EXPECT_EQ(address, UNTOUCHED) << "out-parameter written for absent name " << name;
  }
  return result == 0 ? address : UNTOUCHED;
}

TEST(CLabelTest, NewLabelIsEmptyAndUndefined) {
  CLabel label;
  EXPECT_EQ(label.GetName(), "");
  EXPECT_EQ(label.GetAddress(), 0);
  EXPECT_EQ(label.GetRefUpperBound(), -1);
  EXPECT_FALSE(label.IsDefined());
}

TEST(CLabelTest, KeepsReferencesInRecordingOrderWithAllFields) {
  // Every field gets a value of its own so that a swapped argument shows.
  CLabel label("LOOP", 0x40);
  label.AddForwardRef(0x111, REF_IMMEDIATE, 7);
  label.AddBackwardRef(0x222, REF_DIRECTPAGE, 8);
  label.AddForwardRef(0x333, REF_LDJ, 9);
  label.AddBackwardRef(-2, 99, 0);  // the kind is stored, never interpreted
  ExpectRefs(label, {{7, 0, REF_IMMEDIATE, 0x111},
                     {8, 1, REF_DIRECTPAGE, 0x222},
                     {9, 0, REF_LDJ, 0x333},
                     {0, 1, 99, -2}});
  EXPECT_EQ(label.GetName(), "LOOP");
  EXPECT_EQ(label.GetAddress(), 0x40);
}

TEST(CLabelTest, CopyIsIndependentOfItsSource) {
  CLabel original("A", 5);
  original.AddForwardRef(0x10, REF_LDJ, 1);
  CLabel copy = original;
  original.AddBackwardRef(0x20, REF_IMMEDIATE, 2);
  original.SetAddress(6);
  ExpectRefs(copy, {{1, 0, REF_LDJ, 0x10}});
  EXPECT_EQ(copy.GetAddress(), 5);

  CLabel assigned;
  assigned = original;
  assigned.AddForwardRef(0x30, REF_DIRECTPAGE, 3);
  assigned.SetName("B");
  ExpectRefs(original, {{1, 0, REF_LDJ, 0x10}, {2, 1, REF_IMMEDIATE, 0x20}});
  EXPECT_EQ(original.GetName(), "A");
  EXPECT_EQ(assigned.GetRefUpperBound(), 2);
  EXPECT_EQ(assigned.GetAddress(), 6);
}

TEST(LabelTableTest, EmptyTableFindsNothingAndCreatesNothing) {
  CLabelTable table;
  EXPECT_EQ(table.GetUpperBound(), -1);
  EXPECT_EQ(Lookup(table, "START"), UNTOUCHED);
  EXPECT_EQ(Lookup(table, ""), UNTOUCHED);
  EXPECT_FALSE(table.IsLabelDefined("START"));

  // Operations on an absent name are ignored.
  table.SetLabelAddress("START", 0x40);
  table.AddBackwardRef("START", 0x10, REF_IMMEDIATE, 0);
  table.AppendForwardRef("START", 0x10, REF_IMMEDIATE, 0);
  EXPECT_EQ(table.GetUpperBound(), -1);
  EXPECT_EQ(Lookup(table, "START"), UNTOUCHED);
  EXPECT_FALSE(table.IsLabelDefined("START"));
}

TEST(LabelTableTest, NamesCompareExactly) {
  CLabelTable table;
  table.AddLabel("START", 0x40);
  table.AddLabel("start", 0x41);
  table.AddLabel("", 0x42);
  EXPECT_EQ(Lookup(table, "START"), 0x40);
  EXPECT_EQ(Lookup(table, "start"), 0x41);
  EXPECT_EQ(Lookup(table, ""), 0x42);
  for (std::string_view absent : {"Start", "STAR", "STARTS", " START", "START ", "START:"}) {
    EXPECT_EQ(Lookup(table, absent), UNTOUCHED) << absent;
    EXPECT_FALSE(table.IsLabelDefined(absent)) << absent;
  }

  // Changing one spelling leaves the other alone.
  table.SetLabelAddress("start", 0x99);
  EXPECT_EQ(Lookup(table, "START"), 0x40);
  EXPECT_EQ(Lookup(table, "start"), 0x99);
  table.AddBackwardRef("START", 0x50, REF_DIRECTPAGE, 4);
  ExpectRefs(table.ElementAt(0), {{4, 1, REF_DIRECTPAGE, 0x50}});
  ExpectRefs(table.ElementAt(1), {});
  ExpectRefs(table.ElementAt(2), {});
}

TEST(LabelTableTest, ForwardUseCreatesAnUndefinedEntryAtZero) {
  CLabelTable table;
  table.AddForwardRef("LOOP", 0x12, REF_DIRECTPAGE, 3);
  ASSERT_EQ(table.GetUpperBound(), 0);
  EXPECT_EQ(table.GetLabelName(0), "LOOP");
  EXPECT_EQ(table.GetLabelAddress(0), 0);
  ExpectRefs(table.ElementAt(0), {{3, 0, REF_DIRECTPAGE, 0x12}});
  EXPECT_FALSE(table.IsLabelDefined("LOOP"));
  EXPECT_FALSE(table.ElementAt(0).IsDefined());
  // Known only from a use, it is still found, with address 0.
  EXPECT_EQ(Lookup(table, "LOOP"), 0);

  table.SetLabelAddress("LOOP", 0x20);
  EXPECT_EQ(table.GetUpperBound(), 0);
  EXPECT_EQ(table.GetLabelAddress(0), 0x20);
  EXPECT_EQ(Lookup(table, "LOOP"), 0x20);
  EXPECT_TRUE(table.IsLabelDefined("LOOP"));
  ExpectRefs(table.ElementAt(0), {{3, 0, REF_DIRECTPAGE, 0x12}});
}

TEST(LabelTableTest, DefinedMeansGivenAnAddressNotANonZeroAddress) {
  CLabelTable table;
  table.AddLabel("ZERO", 0);
  table.AddForwardRef("USED", 0x10, REF_IMMEDIATE, 0);
  table.AddBackwardRef("USED", 0x11, REF_IMMEDIATE, 1);
  table.AppendForwardRef("USED", 0x12, REF_IMMEDIATE, 2);
  EXPECT_TRUE(table.IsLabelDefined("ZERO"));
  EXPECT_TRUE(table.ElementAt(0).IsDefined());
  // Uses of any kind do not define a label.
  EXPECT_FALSE(table.IsLabelDefined("USED"));

  table.SetLabelAddress("USED", 0);
  EXPECT_TRUE(table.IsLabelDefined("USED"));
  EXPECT_EQ(Lookup(table, "USED"), 0);
}

TEST(LabelTableTest, ReferencesOfOneEntryKeepTheirOrder) {
  CLabelTable table;
  table.AddLabel("OTHER", 0x70);
  table.AddForwardRef("L", 0x01, REF_LDJ, 10);
  table.AppendForwardRef("L", 0x02, REF_IMMEDIATE, 11);
  table.AddBackwardRef("L", 0x03, REF_DIRECTPAGE, 12);
  table.AddBackwardRef("OTHER", 0x04, REF_LDJ, 13);
  table.AppendForwardRef("L", 0x05, REF_LDJ, 14);
  ASSERT_EQ(table.GetUpperBound(), 1);
  ExpectRefs(table.ElementAt(1), {{10, 0, REF_LDJ, 0x01},
                                  {11, 0, REF_IMMEDIATE, 0x02},
                                  {12, 1, REF_DIRECTPAGE, 0x03},
                                  {14, 0, REF_LDJ, 0x05}});
  ExpectRefs(table.ElementAt(0), {{13, 1, REF_LDJ, 0x04}});
}

// Two forward uses of one name made two entries, with another name between them.
class LabelTableDuplicateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_table.AddForwardRef("DUP", 0x10, REF_IMMEDIATE, 0);
    m_table.AddLabel("MID", 0x55);
    m_table.AddForwardRef("DUP", 0x20, REF_LDJ, 1);
  }
  CLabelTable m_table;
};

TEST_F(LabelTableDuplicateTest, EachForwardUseAppendsAnEntry) {
  ASSERT_EQ(m_table.GetUpperBound(), 2);
  EXPECT_EQ(m_table.GetLabelName(0), "DUP");
  EXPECT_EQ(m_table.GetLabelName(1), "MID");
  EXPECT_EQ(m_table.GetLabelName(2), "DUP");
  ExpectRefs(m_table.ElementAt(0), {{0, 0, REF_IMMEDIATE, 0x10}});
  ExpectRefs(m_table.ElementAt(2), {{1, 0, REF_LDJ, 0x20}});
}

TEST_F(LabelTableDuplicateTest, FirstMatchGetsTheAddressAndIsFound) {
  m_table.SetLabelAddress("DUP", 0x30);
  EXPECT_EQ(m_table.GetLabelAddress(0), 0x30);
  EXPECT_EQ(m_table.GetLabelAddress(2), 0);
  EXPECT_EQ(Lookup(m_table, "DUP"), 0x30);
  EXPECT_TRUE(m_table.IsLabelDefined("DUP"));
  EXPECT_FALSE(m_table.ElementAt(2).IsDefined());

  // A second definition replaces the first entry's address again.
  m_table.SetLabelAddress("DUP", 0x31);
  EXPECT_EQ(m_table.GetLabelAddress(0), 0x31);
  EXPECT_EQ(m_table.GetLabelAddress(2), 0);
  EXPECT_EQ(m_table.GetUpperBound(), 2);
}

TEST_F(LabelTableDuplicateTest, BackwardUseGoesToEveryMatch) {
  m_table.AddBackwardRef("DUP", 0x40, REF_DIRECTPAGE, 5);
  ExpectRefs(m_table.ElementAt(0), {{0, 0, REF_IMMEDIATE, 0x10}, {5, 1, REF_DIRECTPAGE, 0x40}});
  ExpectRefs(m_table.ElementAt(1), {});
  ExpectRefs(m_table.ElementAt(2), {{1, 0, REF_LDJ, 0x20}, {5, 1, REF_DIRECTPAGE, 0x40}});
}

TEST_F(LabelTableDuplicateTest, AppendedForwardUseGoesToTheFirstMatchOnly) {
  m_table.AppendForwardRef("DUP", 0x50, REF_LDJ, 6);
  EXPECT_EQ(m_table.GetUpperBound(), 2);
  ExpectRefs(m_table.ElementAt(0), {{0, 0, REF_IMMEDIATE, 0x10}, {6, 0, REF_LDJ, 0x50}});
  ExpectRefs(m_table.ElementAt(2), {{1, 0, REF_LDJ, 0x20}});
}

TEST_F(LabelTableDuplicateTest, LaterEntriesStillChainAfterMoreDuplicates) {
  // AddLabel does not search either: a third entry of the name.
  m_table.AddLabel("DUP", 0x60);
  ASSERT_EQ(m_table.GetUpperBound(), 3);
  EXPECT_EQ(Lookup(m_table, "DUP"), 0);
  EXPECT_FALSE(m_table.IsLabelDefined("DUP"));  // the first entry decides
  m_table.AddBackwardRef("DUP", 0x70, REF_IMMEDIATE, 7);
  EXPECT_EQ(m_table.ElementAt(0).GetRefUpperBound(), 1);
  EXPECT_EQ(m_table.ElementAt(1).GetRefUpperBound(), -1);
  EXPECT_EQ(m_table.ElementAt(2).GetRefUpperBound(), 1);
  ExpectRefs(m_table.ElementAt(3), {{7, 1, REF_IMMEDIATE, 0x70}});
  EXPECT_EQ(m_table.GetLabelAddress(3), 0x60);
}

TEST_F(LabelTableDuplicateTest, OperationsOnAFoundEntryMatchTheNamedOnes) {
  m_table.AddForwardRef("DUP", 0x60, REF_IMMEDIATE, 2);  // entry 3
  EXPECT_EQ(m_table.FindLabel("DUP"), 0);
  EXPECT_EQ(m_table.FindLabel("MID"), 1);
  EXPECT_EQ(m_table.FindLabel("dup"), -1);

  // From a given entry on: that entry and the later ones of its name only.
  m_table.AddBackwardRefAt(2, 0x70, REF_DIRECTPAGE, 7);
  EXPECT_EQ(m_table.ElementAt(0).GetRefUpperBound(), 0);
  EXPECT_EQ(m_table.ElementAt(1).GetRefUpperBound(), -1);
  ExpectRefs(m_table.ElementAt(2), {{1, 0, REF_LDJ, 0x20}, {7, 1, REF_DIRECTPAGE, 0x70}});
  ExpectRefs(m_table.ElementAt(3), {{2, 0, REF_IMMEDIATE, 0x60}, {7, 1, REF_DIRECTPAGE, 0x70}});

  m_table.AddForwardRefAt(2, 0x80, REF_LDJ, 8);
  EXPECT_EQ(m_table.ElementAt(2).GetRefUpperBound(), 2);
  EXPECT_EQ(m_table.ElementAt(3).GetRefUpperBound(), 1);
  EXPECT_EQ(m_table.ElementAt(2).IsBackwardRef(2), 0);

  m_table.SetLabelAddressAt(3, 0);
  EXPECT_TRUE(m_table.ElementAt(3).IsDefined());
  EXPECT_FALSE(m_table.ElementAt(2).IsDefined());
  EXPECT_FALSE(m_table.IsLabelDefined("DUP"));
  m_table.SetLabelAddressAt(m_table.FindLabel("DUP"), 0x90);
  EXPECT_EQ(Lookup(m_table, "DUP"), 0x90);
  EXPECT_TRUE(m_table.IsLabelDefined("DUP"));
  EXPECT_EQ(m_table.GetLabelAddress(2), 0);
}

TEST(LabelTableTest, AddLabelAppendsWithoutSearching) {
  CLabelTable table;
  table.AddLabel("TWICE", 0x10);
  table.AddLabel("TWICE", 0x20);
  ASSERT_EQ(table.GetUpperBound(), 1);
  EXPECT_EQ(Lookup(table, "TWICE"), 0x10);
  table.SetLabelAddress("TWICE", 0x30);
  EXPECT_EQ(table.GetLabelAddress(0), 0x30);
  EXPECT_EQ(table.GetLabelAddress(1), 0x20);
}

TEST(LabelTableTest, CopyOfAnEntryDoesNotSeeLaterChanges) {
  CLabelTable table;
  table.AddLabel("L", 0x10);
  table.AddBackwardRef("L", 0x01, REF_IMMEDIATE, 0);
  CLabel copy = table.ElementAt(0);

  table.AddBackwardRef("L", 0x02, REF_DIRECTPAGE, 1);
  table.AppendForwardRef("L", 0x03, REF_LDJ, 2);
  table.SetLabelAddress("L", 0x20);
  for (int i = 0; i < 100; ++i) {  // growth of the table must not reach the copy either
    table.AddLabel(std::string("N").append(std::to_string(i)), i);
  }

  ExpectRefs(copy, {{0, 1, REF_IMMEDIATE, 0x01}});
  EXPECT_EQ(copy.GetAddress(), 0x10);
  EXPECT_EQ(copy.GetName(), "L");
  ExpectRefs(table.ElementAt(0),
             {{0, 1, REF_IMMEDIATE, 0x01}, {1, 1, REF_DIRECTPAGE, 0x02}, {2, 0, REF_LDJ, 0x03}});
  EXPECT_EQ(table.GetLabelAddress(0), 0x20);
}

TEST(LabelTableTest, WalksEntriesInTheOrderNamesFirstOccur) {
  CLabelTable table;
  table.AddForwardRef("c", 1, REF_IMMEDIATE, 0);
  table.AddLabel("a", 2);
  table.AddForwardRef("b", 3, REF_IMMEDIATE, 1);
  table.AddLabel("d", 4);
  table.SetLabelAddress("b", 5);
  table.AddBackwardRef("a", 6, REF_IMMEDIATE, 2);
  const char* names[] = {"c", "a", "b", "d"};
  const int32_t addresses[] = {0, 2, 5, 4};
  ASSERT_EQ(table.GetUpperBound(), 3);
  for (int32_t i = 0; i <= table.GetUpperBound(); ++i) {
    EXPECT_EQ(table.GetLabelName(i), names[i]) << i;
    EXPECT_EQ(table.ElementAt(i).GetName(), names[i]) << i;
    EXPECT_EQ(table.GetLabelAddress(i), addresses[i]) << i;
  }
}

TEST(LabelTableTest, HundredThousandLabelsGiveTheScanResults) {
  constexpr int32_t COUNT = 100000;
  auto name = [](int32_t i) { return std::string("L").append(std::to_string(i)); };
  CLabelTable table;
  // Even labels are defined first, odd ones are first known from a use.
  for (int32_t i = 0; i < COUNT; ++i) {
    if (i % 2 == 0) {
      table.AddLabel(name(i), i * 3);
    } else {
      table.AddForwardRef(name(i), i, REF_DIRECTPAGE, i);
    }
  }
  for (int32_t i = 1; i < COUNT; i += 2) {
    if (i % 4 == 1) {
      table.SetLabelAddress(name(i), i * 3);
    }
  }
  for (int32_t i = 0; i < COUNT; i += 7) {
    table.AddBackwardRef(name(i), i + 1, REF_IMMEDIATE, i + 2);
  }
  // Duplicate entries at the far end: one of a defined name, one of a name known from a use.
  table.AddForwardRef(name(700), 0xAAA, REF_LDJ, 1);
  table.AddForwardRef(name(COUNT - 1), 0xBBB, REF_LDJ, 2);
  table.AddBackwardRef(name(700), 0xCCC, REF_IMMEDIATE, 3);

  ASSERT_EQ(table.GetUpperBound(), COUNT + 1);
  for (int32_t i = 0; i < COUNT; ++i) {
    const bool bDefined = i % 2 == 0 || i % 4 == 1;
    const int32_t expected = bDefined ? i * 3 : 0;
    ASSERT_EQ(table.GetLabelName(i), name(i));
    ASSERT_EQ(table.GetLabelAddress(i), expected) << i;
    ASSERT_EQ(Lookup(table, name(i)), expected) << i;
    ASSERT_EQ(table.IsLabelDefined(name(i)), bDefined) << i;
    int32_t refs = (i % 2 == 1 ? 1 : 0) + (i % 7 == 0 ? 1 : 0) + (i == 700 ? 1 : 0);
    ASSERT_EQ(table.ElementAt(i).GetRefUpperBound(), refs - 1) << i;
  }
  EXPECT_EQ(table.GetLabelName(COUNT), name(700));
  EXPECT_EQ(table.GetLabelAddress(COUNT), 0);
  ExpectRefs(table.ElementAt(700), {{702, 1, REF_IMMEDIATE, 701}, {3, 1, REF_IMMEDIATE, 0xCCC}});
  ExpectRefs(table.ElementAt(COUNT), {{1, 0, REF_LDJ, 0xAAA}, {3, 1, REF_IMMEDIATE, 0xCCC}});

  EXPECT_EQ(table.GetLabelName(COUNT + 1), name(COUNT - 1));
  table.SetLabelAddress(name(COUNT - 1), 0x1234);
  table.AppendForwardRef(name(COUNT - 1), 0xDDD, REF_IMMEDIATE, 4);
  EXPECT_EQ(Lookup(table, name(COUNT - 1)), 0x1234);
  EXPECT_EQ(table.GetLabelAddress(COUNT - 1), 0x1234);
  EXPECT_EQ(table.GetLabelAddress(COUNT + 1), 0);
  ExpectRefs(table.ElementAt(COUNT - 1),
             {{COUNT - 1, 0, REF_DIRECTPAGE, COUNT - 1}, {4, 0, REF_IMMEDIATE, 0xDDD}});
  ExpectRefs(table.ElementAt(COUNT + 1), {{2, 0, REF_LDJ, 0xBBB}});
  for (std::string_view absent : {"L100000", "L-1", "l5", "L05", "L", ""}) {
    EXPECT_EQ(Lookup(table, absent), UNTOUCHED) << absent;
  }
}

}  // namespace
