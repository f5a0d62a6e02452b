// A stored line through the first pass's stages and the forward pass's
// re-encoding: its label defined, its code and messages, and the label uses
// it records.
#include "driver/encode_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "common/messages.h"

namespace {

using namespace epromasm;
using enum LineStatus;
using enum RefKind;

const std::string GREATER_THAN_255(GREATER_THAN_255_MESSAGE);
const std::string GREATER_THAN_FFF(GREATER_THAN_FFF_MESSAGE);

// One label use as a test expects it: an aggregate, so that it can be written in braces, with a
// defaulted equality that lets whole vectors be compared.
struct CRef {
  // The index in the line list, counted from 0; the source line number is one more.
  int32_t m_nLine;
  bool m_bBackward;
  RefKind m_eKind;
  int32_t m_nAddress;
  bool operator==(const CRef&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and prints its text for a failed
// comparison instead of raw bytes.
void PrintTo(const CRef& ref, std::ostream* out) {
  *out << "{line " << ref.m_nLine << (ref.m_bBackward ? ", backward" : ", forward") << ", kind "
       << static_cast<int>(ref.m_eKind) << ", address " << ref.m_nAddress << "}";
}

// The code as ints, so that expected bytes can be plain lists of numbers; a line without code
// gives an empty vector.
std::vector<int> CodeOf(const CSourceLine& line) {
  return std::vector<int>(line.GetCode().begin(), line.GetCode().end());
}

// A first pass in miniature: each line gets the next index and the current
// address, which then moves on by the line's length.
class CProgramTest : public ::testing::Test {
 protected:
  CSourceLine& Add(const std::string& text) {
    const auto index = static_cast<int32_t>(m_lines.size());
    // No directive takes up a source line here, so the line number stays one ahead of the index.
    m_lines.push_back(StoreLine(text, m_nAddress, index + 1, index, m_labels));
    // A line without code moves nothing, so the line after it gets the same address.
    m_nAddress += static_cast<int32_t>(m_lines.back().GetLength());
    return m_lines.back();
  }

  // Encodes every forward use again, as the forward-reference pass does.
  void ResolveForwardRefs() {
    // The recorded line is the index that Add passed to StoreLine, so it addresses m_lines
    // directly. Unlike RunForwardPass, this puts no error on a use of a label that no line
    // defines.
    for (size_t i = 0; i < m_labels.GetSize(); ++i) {
      for (const CLabelRef& ref : m_labels.ElementAt(i).GetRefs()) {
        if (!ref.m_bBackward) {
          ReencodeLine(m_lines[static_cast<size_t>(ref.m_nLine)], m_labels);
        }
      }
    }
  }

  std::vector<CRef> Refs(std::string_view name) const {
    const CLabel* label = m_labels.FindLabel(name);
    // A missing label fails the test here but does not stop it, hence the null check below; an
    // empty result alone would look like a label without uses.
    EXPECT_NE(label, nullptr) << name;
    std::vector<CRef> refs;
    if (label != nullptr) {
      for (const CLabelRef& ref : label->GetRefs()) {
        refs.push_back({ref.m_nLine, ref.m_bBackward, ref.m_eKind, ref.m_nAddress});
      }
    }
    return refs;
  }

  CLabelTable m_labels;
  // A deque, because push_back leaves references to its elements valid: tests hold lines returned
  // by Add across later calls.
  std::deque<CSourceLine> m_lines;
  // The tests set this between lines to do the work of an origin.
  int32_t m_nAddress = 0;
};

TEST_F(CProgramTest, UsesAfterTheDefinitionAreBackward) {
  m_nAddress = 0x005;
  Add("DATA: nop");
  m_nAddress = 0x123;
  Add("FAR: clr");
  EXPECT_EQ(CodeOf(Add("add #DATA")), (std::vector<int>{0x20, 0x05}));  // 2 @0x124
  // The address goes in lowest digit first: of 0x123, the 3 joins 0x40 in the first byte, then 2
  // and 1 make up the second, 0x21.
  EXPECT_EQ(CodeOf(Add("ldj FAR")), (std::vector<int>{0x43, 0x21}));    // 3 @0x126
  EXPECT_EQ(CodeOf(Add("inp DATA")), (std::vector<int>{0x15}));         // 4 @0x128
  // Refused because 0x123 does not fit in a byte. The line gets no code, yet its use is still
  // recorded, and the next line is placed at 0x129 as well.
  EXPECT_EQ(Add("sub #FAR").GetError(), GREATER_THAN_255);              // 5 @0x129
  // A label is defined before its own line is encoded.
  EXPECT_EQ(CodeOf(Add("SELF: ldj SELF")), (std::vector<int>{0x49, 0x21}));  // 6 @0x129

  EXPECT_EQ(m_labels.GetSize(), 3u);
  EXPECT_EQ(Refs("DATA"),
            (std::vector<CRef>{{2, true, REF_IMMEDIATE, 0x124}, {4, true, REF_DIRECTPAGE, 0x128}}));
  EXPECT_EQ(Refs("FAR"),
            (std::vector<CRef>{{3, true, REF_LDJ, 0x126}, {5, true, REF_IMMEDIATE, 0x129}}));
  EXPECT_EQ(Refs("SELF"), (std::vector<CRef>{{6, true, REF_LDJ, 0x129}}));
  const int32_t addresses[] = {0x005, 0x123, 0x124, 0x126, 0x128, 0x129, 0x129};
  ASSERT_EQ(m_lines.size(), std::size(addresses));
  for (size_t i = 0; i < m_lines.size(); ++i) {
    EXPECT_EQ(m_lines[i].GetAddress(), addresses[i]) << "line " << i;
    EXPECT_EQ(m_lines[i].GetSourceLine(), static_cast<int32_t>(i + 1)) << "line " << i;
  }
}

TEST_F(CProgramTest, UsesBeforeTheDefinitionAreForwardOnTheOneEntry) {
  m_nAddress = 0x10;
  // A label not yet defined encodes as address 0 but takes up its room, here one byte and then
  // two, so LOOP lands at 0x10 + 1 + 2 = 0x13.
  EXPECT_EQ(CodeOf(Add("jmp LOOP")), (std::vector<int>{0x58}));        // 0 @0x10
  EXPECT_EQ(CodeOf(Add("ldj LOOP")), (std::vector<int>{0x40, 0x00}));  // 1 @0x11
  const CSourceLine& definition = Add("LOOP: nop");                    // 2 @0x13
  EXPECT_EQ(definition.GetError(), "") << "a first definition after uses is no second one";
  EXPECT_EQ(CodeOf(Add("add #LOOP")), (std::vector<int>{0x20, 0x13}));  // 3 @0x14

  const std::vector<CRef> refs = {
      {0, false, REF_DIRECTPAGE, 0x10}, {1, false, REF_LDJ, 0x11}, {3, true, REF_IMMEDIATE, 0x14}};
  EXPECT_EQ(m_labels.GetSize(), 1u);
  EXPECT_EQ(Refs("LOOP"), refs);
  EXPECT_EQ(m_labels.LookupLabel("LOOP"), 0x13);

  ResolveForwardRefs();
  // 0x6B is the provisional 0x58 plus the whole 0x13; an operand this wide only draws a message
  // and leaves the status at LINE_OK.
  EXPECT_EQ(CodeOf(m_lines[0]), (std::vector<int>{0x6B}));
  EXPECT_EQ(m_lines[0].GetError(), DirectPageWideMessage(0x13));
  EXPECT_EQ(m_lines[0].GetStatus(), LINE_OK);
  EXPECT_EQ(CodeOf(m_lines[1]), (std::vector<int>{0x43, 0x10}));
  EXPECT_EQ(m_lines[1].GetError(), "");
  EXPECT_EQ(m_lines[0].GetAddress(), 0x10);
  EXPECT_EQ(m_lines[1].GetAddress(), 0x11);
  // The re-encoding records nothing.
  EXPECT_EQ(m_labels.GetSize(), 1u);
  EXPECT_EQ(Refs("LOOP"), refs);
}

TEST_F(CProgramTest, LabelDefinedTwiceWarnsAndTakesTheLaterAddress) {
  m_nAddress = 0x20;
  Add("TWICE: nop");                                                     // 0 @0x20
  EXPECT_EQ(CodeOf(Add("add #TWICE")), (std::vector<int>{0x20, 0x20}));  // 1 @0x21
  const CSourceLine& again = Add("TWICE: clr");                          // 2 @0x23
  EXPECT_EQ(CodeOf(again), (std::vector<int>{0x00}));
  EXPECT_EQ(again.GetStatus(), LINE_OK);
  EXPECT_EQ(again.GetError(), DefinedTwiceMessage("TWICE"));
  EXPECT_EQ(CodeOf(Add("sub #TWICE")), (std::vector<int>{0x30, 0x23}));  // 3 @0x24
  // Without a mnemonic EncodeLine returns at once, so the warning from DefineLabel stays. The
  // label still moves, to 0x26.
  const CSourceLine& bare = Add("TWICE:");                               // 4 @0x26
  EXPECT_EQ(bare.GetError(), DefinedTwiceMessage("TWICE"));
  EXPECT_EQ(Add("twice: clr").GetError(), "");  // another name

  EXPECT_EQ(m_labels.GetSize(), 2u);
  EXPECT_EQ(m_labels.LookupLabel("TWICE"), 0x26);
  EXPECT_EQ(m_labels.LookupLabel("twice"), 0x26);
  // Redefining the label moves its address but keeps the uses recorded before.
  EXPECT_EQ(Refs("TWICE"),
            (std::vector<CRef>{{1, true, REF_IMMEDIATE, 0x21}, {3, true, REF_IMMEDIATE, 0x24}}));

  // The empty name of a lone colon is a name like any other.
  EXPECT_EQ(Add("::").GetError(), "");  // label ":"
  EXPECT_EQ(Add(":").GetError(), "");
  EXPECT_EQ(Add(":").GetError(), DefinedTwiceMessage(""));
  // The clr line above took the byte at 0x26 and the colon lines have no code, so all three of
  // them sit at 0x27.
  EXPECT_EQ(m_labels.LookupLabel(""), 0x27);
  EXPECT_EQ(m_labels.LookupLabel(":"), 0x27);
}

// The label is the first token, so a message about a later token, or the
// encoder's, takes the warning's place; the address is replaced all the same.
TEST(StoreLineTest, LaterMessagesReplaceTheSecondDefinitionWarning) {
  struct CCase {
    std::string m_strText;
    LineStatus m_eStatus;
    std::string m_strError;
  };
  // Two paths are covered. With "E:" and "x:" the line already has an error when its label is
  // defined, so DefineLabel sets no warning; in the other cases the warning is set first and Apply
  // then overwrites it with the encoder's message.
  const CCase cases[] = {
      {"D: foo", LINE_ERROR, UnknownMnemonicMessage("foo")},
      {"D: E: clr", LINE_ERROR, TrailingColonMessage("Mnemonic", "E:")},
      {"D: clr x:", LINE_ERROR, TrailingColonMessage("Argument", "x:")},
      {"D: add #300", LINE_RANGE_ERROR, GREATER_THAN_255},
      {"D: inp $1F", LINE_OK, DirectPageWideMessage(0x1F)},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    // A fresh table for each case, or the first line would itself define D a second time.
    CLabelTable labels;
    StoreLine("D: clr", 0x10, 1, 0, labels);
    const CSourceLine again = StoreLine(c.m_strText, 0x11, 2, 1, labels);
    EXPECT_EQ(again.GetStatus(), c.m_eStatus);
    EXPECT_EQ(again.GetError(), c.m_strError);
    EXPECT_EQ(labels.LookupLabel("D"), 0x11);
    EXPECT_EQ(labels.GetSize(), 1u);
  }
}

TEST(StoreLineTest, ALineWithATokenizerErrorGetsNoCodeAndMakesNoUse) {
  struct CCase {
    std::string m_strText;
    std::string m_strError;
  };
  const CCase cases[] = {
      // The encoder stops at the error, before the missing argument could count as Implied.
      {"add x:", TrailingColonMessage("Argument", "x:")},
      {"ldj LOOP:", TrailingColonMessage("Argument", "LOOP:")},
      // The misplaced mnemonic leaves none; the argument after it is not used.
      {"here: x: LOOP", TrailingColonMessage("Mnemonic", "x:")},
      // An unknown mnemonic still replaces the tokenizer's message.
      {"foo x:", UnknownMnemonicMessage("foo")},
      {"foo: bar: LOOP", TrailingColonMessage("Mnemonic", "bar:")},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    CLabelTable labels;
    const CSourceLine line = StoreLine(c.m_strText, 0x100, 1, 0, labels);
    EXPECT_EQ(line.GetLength(), 0u);
    EXPECT_EQ(line.GetStatus(), LINE_ERROR);
    EXPECT_EQ(line.GetError(), c.m_strError);
    // EncodeLine runs the encoder on a line with an error only to learn whether its mnemonic is
    // known, and returns before RecordUse; a recorded use would have entered LOOP in the table.
    EXPECT_EQ(labels.FindLabel("LOOP"), nullptr);
  }
}

TEST(StoreLineTest, LinesWithoutMnemonicGetNoCodeButTheirPlace) {
  for (const char* text : {"", " \t ", "; a note", "here:", "here: ; a note"}) {
    SCOPED_TRACE(std::string("line \"") + text + "\"");
    CLabelTable labels;
    CSourceLine line = StoreLine(text, 0x42, 9, 4, labels);
    EXPECT_EQ(line.GetLength(), 0u);
    EXPECT_EQ(line.GetStatus(), LINE_OK);
    EXPECT_EQ(line.GetError(), "");
    EXPECT_EQ(line.GetAddress(), 0x42);
    EXPECT_EQ(line.GetSourceLine(), 9);
    // ReencodeLine checks only the status, so the empty mnemonic does reach Assemble, which must
    // answer with no code and no error.
    ReencodeLine(line, labels);
    EXPECT_EQ(line.GetLength(), 0u);
    EXPECT_EQ(line.GetStatus(), LINE_OK);
  }
}

TEST_F(CProgramTest, ReEncodingRecordsNothingAndKeepsThePlace) {
  m_nAddress = 0x40;
  Add("X: nop");
  CSourceLine& use = Add("add #X");    // 1 @0x41
  // The use alone enters NONE in the table, as a label without a definition.
  CSourceLine& far = Add("ldj NONE");  // 2 @0x43, never defined
  const std::vector<CRef> refsOfX = {{1, true, REF_IMMEDIATE, 0x41}};

  ReencodeLine(use, m_labels);
  EXPECT_EQ(CodeOf(use), (std::vector<int>{0x20, 0x40}));
  EXPECT_EQ(use.GetAddress(), 0x41);
  EXPECT_EQ(Refs("X"), refsOfX);

  // The undefined name still encodes as address 0; the error for it comes from RunForwardPass, not
  // from ReencodeLine.
  ReencodeLine(far, m_labels);
  EXPECT_EQ(CodeOf(far), (std::vector<int>{0x40, 0x00}));
  EXPECT_EQ(far.GetAddress(), 0x43);
  EXPECT_EQ(Refs("NONE"), (std::vector<CRef>{{2, false, REF_LDJ, 0x43}}));
  EXPECT_EQ(m_labels.GetSize(), 2u);
}

TEST_F(CProgramTest, ReEncodingKeepsErrorsAndWarnings) {
  CSourceLine& lda = Add("lda #LATE");  // provisional: one byte, no message
  CSourceLine& sub = Add("sub #LATE");
  CSourceLine& ldj = Add("ldj HIGH");
  CSourceLine& wide = Add("inp $1F");
  EXPECT_EQ(lda.GetLength(), 1u);
  EXPECT_EQ(lda.GetError(), "");
  // The provisional lengths of 1 and 2 bytes put lda at 0, sub at 1 and ldj at 3, which the
  // address checks below rely on.
  EXPECT_EQ(CodeOf(sub), (std::vector<int>{0x30, 0x00}));
  EXPECT_EQ(CodeOf(ldj), (std::vector<int>{0x40, 0x00}));
  m_nAddress = 0x300;
  Add("LATE: nop");
  m_nAddress = 0x2000;
  Add("HIGH: nop");

  ResolveForwardRefs();
  EXPECT_EQ(CodeOf(lda), (std::vector<int>{0x03}));  // the page of 0x300
  EXPECT_EQ(lda.GetStatus(), LINE_OK);
  // 0x300 exceeds 255, so the two provisional bytes are replaced by none.
  EXPECT_EQ(sub.GetLength(), 0u);
  EXPECT_EQ(sub.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(sub.GetError(), GREATER_THAN_255);
  EXPECT_EQ(ldj.GetLength(), 0u);
  EXPECT_EQ(ldj.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(ldj.GetError(), GREATER_THAN_FFF);
  // A refused line keeps the place the first pass gave it.
  EXPECT_EQ(sub.GetAddress(), 0x01);
  EXPECT_EQ(ldj.GetAddress(), 0x03);

  // A further encoding changes nothing: neither status nor message is ever reset.
  ReencodeLine(sub, m_labels);
  EXPECT_EQ(sub.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(sub.GetError(), GREATER_THAN_255);
  // This line has a message but its status is LINE_OK, so unlike sub it really is encoded again,
  // to the same 0x10 + 0x1F = 0x2F with the same message.
  ReencodeLine(wide, m_labels);
  EXPECT_EQ(CodeOf(wide), (std::vector<int>{0x2F}));
  EXPECT_EQ(wide.GetStatus(), LINE_OK);
  EXPECT_EQ(wide.GetError(), DirectPageWideMessage(0x1F));
}

TEST_F(CProgramTest, UsesRecordTheAddressTheLineWasPlacedAt) {
  m_nAddress = 5;
  Add("X: nop");
  m_nAddress = -2;
  const CSourceLine& back = Add("add #X");
  // Set back, because the two bytes of the add line moved the address on to 0.
  m_nAddress = -2;
  const CSourceLine& forward = Add("ldj Y");
  EXPECT_EQ(back.GetAddress(), -2);
  EXPECT_EQ(forward.GetAddress(), -2);
  // A negative address is recorded as it stands, not cut to the width of an EPROM address.
  EXPECT_EQ(Refs("X"), (std::vector<CRef>{{1, true, REF_IMMEDIATE, -2}}));
  EXPECT_EQ(Refs("Y"), (std::vector<CRef>{{2, false, REF_LDJ, -2}}));
}

}  // namespace
