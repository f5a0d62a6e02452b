// Definition, references and rename of labels, in protocol positions over a
// text with characters of more than one byte.
#include "lsp/navigation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

const std::string URI = "file:///p.asm";

const char* const PROGRAM =
    "start:  ldj loop\n"               // 0: a bare address use
    "loop:   sub #1    ; loop back\n"  // 1
    "        jmp loop\n"               // 2
    "\xc3\xa9t\xc3\xa9: ldj #loop\n"   // 3: "été": three units, five bytes
    "        jmp \xc3\xa9t\xc3\xa9\n"  // 4
    "        jmp nowhere\n";           // 5: never defined

CJson Range(uint32_t line, uint32_t start, uint32_t end) {
  return WriteRange(CRange{{line, start}, {line, end}});
}

CJson Location(uint32_t line, uint32_t start, uint32_t end) {
  return {{"uri", URI}, {"range", Range(line, start, end)}};
}

TEST(FindDefinition, LeadsFromEveryUseToTheDefinition) {
  const CDocument document(PROGRAM, 1);
  const struct {
    CPosition m_position;
    CJson m_location;
  } cases[] = {
      {{2, 12}, Location(1, 0, 4)},
      {{0, 16}, Location(1, 0, 4)},
      {{3, 11}, Location(1, 0, 4)},
      {{1, 2}, Location(1, 0, 4)},  // the definition itself
      {{4, 14}, Location(3, 0, 3)},
      {{5, 13}, nullptr},  // nowhere is never defined
      {{1, 22}, nullptr},  // "loop" in a comment is no use
      {{2, 9}, nullptr},   // the mnemonic
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindDefinition(document, URI, c.m_position), c.m_location)
        << c.m_position.m_nLine << ":" << c.m_position.m_nCharacter;
  }
  // Defined twice: a use goes to the definition whose address its bytes
  // carry, the one in force for a use after it, the last for one before.
  const CDocument twice("L: nop\n\tjmp L\nL: nop\n\tldj M\nM: nop\nM: nop\n", 1);
  EXPECT_EQ(FindDefinition(twice, URI, {1, 5}), Location(0, 0, 1));
  EXPECT_EQ(FindDefinition(twice, URI, {3, 5}), Location(5, 0, 1));
}

TEST(FindReferences, EveryUseAndTheDefinitionWhenAskedFor) {
  const CDocument document(PROGRAM, 1);
  const CJson uses = {Location(0, 12, 16), Location(2, 12, 16), Location(3, 10, 14)};
  const CJson all = {Location(0, 12, 16), Location(1, 0, 4), Location(2, 12, 16),
                     Location(3, 10, 14)};
  EXPECT_EQ(FindReferences(document, URI, {2, 13}, false), uses);
  // Starting from the definition gives the same uses, because the lookup goes by the label and not
  // by the site under the cursor.
  EXPECT_EQ(FindReferences(document, URI, {1, 0}, false), uses);
  EXPECT_EQ(FindReferences(document, URI, {2, 13}, true), all);
  // A label without a definition still has its use listed; asking for definitions adds nothing
  // here.
  EXPECT_EQ(FindReferences(document, URI, {5, 12}, true), CJson::array({Location(5, 12, 19)}));
  // Column 8 is the s of sub. Off a label the answer is null, not an empty array.
  EXPECT_EQ(FindReferences(document, URI, {1, 8}, true), nullptr);
}

CJson Edit(uint32_t line, uint32_t start, uint32_t end, const std::string& text) {
  return {{"range", Range(line, start, end)}, {"newText", text}};
}

TEST(RenameLabel, EditsEveryDefinitionAndUse) {
  const CDocument document(PROGRAM, 1);
  const CReply renamed = RenameLabel(document, URI, {2, 13}, "again");
  ASSERT_FALSE(renamed.m_error);
  // The edits come in text order, definition and uses mixed, and the comparison depends on that
  // order.
  EXPECT_EQ(renamed.m_result["changes"][URI],
            CJson::array({Edit(0, 12, 16, "again"), Edit(1, 0, 4, "again"),
                          Edit(2, 12, 16, "again"), Edit(3, 10, 14, "again")}));
  // After a bare ldj only a name starting with a letter is an address: the
  // use gets its '#', which encodes the same two bytes.
  const CReply underscore = RenameLabel(document, URI, {1, 1}, "_x");
  ASSERT_FALSE(underscore.m_error);
  EXPECT_EQ(underscore.m_result["changes"][URI],
            CJson::array({Edit(0, 12, 16, "#_x"), Edit(1, 0, 4, "_x"), Edit(2, 12, 16, "_x"),
                          Edit(3, 10, 14, "_x")}));
  // The label été is itself accepted because of its t; é alone has no letter from a to z.
  const CReply accented = RenameLabel(document, URI, {4, 12}, "\xc3\xa9");
  ASSERT_TRUE(accented.m_error);  // é is no letter of the language
  // The name is found in the label table, but as the very label being renamed, so it is no clash.
  const CReply same = RenameLabel(document, URI, {1, 1}, "loop");
  EXPECT_FALSE(same.m_error);
  // The position is looked up before the name is checked, so this is a null result and not an
  // error.
  EXPECT_EQ(RenameLabel(document, URI, {1, 8}, "x").m_result, nullptr);  // not on a label
}

// One line can hold several uses: the N at column 7 and the N at column 11 each get an edit, and
// the 1 between them stays. In the last line the edit starts at column 6, behind the '#'.
TEST(RenameLabel, EveryItemOfAByteLine) {
  const CDocument document("N: .EQU 4\n\t.BYTE N,1,N\n\tldp #N\n", 1);
  const CReply renamed = RenameLabel(document, URI, {1, 11}, "M");
  ASSERT_FALSE(renamed.m_error);
  EXPECT_EQ(renamed.m_result["changes"][URI],
            CJson::array({Edit(0, 0, 1, "M"), Edit(1, 7, 8, "M"), Edit(1, 11, 12, "M"),
                          Edit(2, 6, 7, "M")}));
}

TEST(RenameLabel, RefusesWhatTheAssemblerWouldNotTakeAsThisLabel) {
  const CDocument document(PROGRAM, 1);
  // The message is the name followed by the reason, which is why the one for the empty name starts
  // with a blank.
  const struct {
    std::string m_strName;
    std::string m_strMessage;
  } cases[] = {
      {"", " is not a valid label name"},
      {"a b", "a b is not a valid label name"},
      {"a\tb", "a\tb is not a valid label name"},
      {"a\nb", "a\nb is not a valid label name"},
      {"[x]", "[x] is not a valid label name"},
      {"x]", "x] is not a valid label name"},
      {";x", ";x is not a valid label name"},
      {"$x", "$x is not a valid label name"},
      {"#x", "#x is not a valid label name"},
      {"x:", "x: is not a valid label name"},
      {"123", "123 is not a valid label name"},
      {"_", "_ is not a valid label name"},
      // A directive's name anywhere in a line makes it a directive.
      {"x.ORG", "x.ORG is not a valid label name"},
      {".SIZEy", ".SIZEy is not a valid label name"},
      {"start", "start already names a label"},
      {"nowhere", "nowhere already names a label"},  // used, though never defined
  };
  for (const auto& c : cases) {
    // The position is on the definition of loop in each case, so a refusal can come only from the
    // new name.
    const CReply reply = RenameLabel(document, URI, {1, 1}, c.m_strName);
    // Has to stop the test on failure, since the next lines read through m_error.
    ASSERT_TRUE(reply.m_error) << c.m_strName;
    EXPECT_EQ(reply.m_error->m_nCode, LSP_ERROR_INVALID_PARAMS);
    EXPECT_EQ(reply.m_error->m_strMessage, c.m_strMessage);
  }
  // The limits of the rules: a digit may come first if a letter follows, ';' and '$' are barred
  // only at the front, and no rule bounds the length. IsValidLabelName is asked directly, so
  // clashes with the program's labels play no part.
  const std::string names[] = {"x",   "a1", "1a",        "_loop",
                               "a;b", "a$", "x\xc3\xa9", std::string(300, 'a')};
  for (const std::string& name : names) {
    EXPECT_TRUE(IsValidLabelName(name)) << name;
  }
}

TEST(PrepareRenameAt, GivesTheNameUnderTheCursor) {
  const CDocument document(PROGRAM, 1);
  // The cursor is inside the name, yet the range covers all of it, from 12 to 16.
  EXPECT_EQ(PrepareRenameAt(document, {2, 14}),
            CJson::parse(R"({"range":{"start":{"line":2,"character":12},
                                      "end":{"line":2,"character":16}},
                             "placeholder":"loop"})"));
  // Column 20 is the first letter of the loop in the comment, which is no label site.
  EXPECT_EQ(PrepareRenameAt(document, {1, 20}), nullptr);
}

}  // namespace

namespace {

// A new name that would not read back as that one name where it is used
// changes the program: refused, as an invalid name is.
TEST(RenameLabel, RefusesANameThatWouldReadBackOtherwise) {
  const CDocument document(
      "start: clr\n"          // 0
      "loop: nop\n"           // 1
      "\tldj loop\n"          // 2
      "K: .EQU 3\n"           // 3
      "T: .BYTE 1,loop,K\n",  // 4: loop as K,1 would be two items
      1);
  const CReply comma = RenameLabel(document, URI, {1, 1}, "K,1");
  ASSERT_TRUE(comma.m_error);
  EXPECT_EQ(comma.m_error->m_nCode, LSP_ERROR_INVALID_PARAMS);
  EXPECT_EQ(comma.m_error->m_strMessage, "K,1 would change how line 5 is encoded");
  // A name of the same reading everywhere is taken.
  const CReply plain = RenameLabel(document, URI, {1, 1}, "again");
  ASSERT_FALSE(plain.m_error);
  EXPECT_EQ(plain.m_result["changes"][URI].size(), 3u);
}

// The protocol breaks lines at a lone '\r' too, the assembler does not:
// positions sent and received follow the client's lines.
TEST(FindDefinition, ALoneCarriageReturnBreaksTheClientsLine) {
  // The assembler's line 0 is "L: nop ; a\rb", the client's lines 0 and 1.
  const CDocument document("L: nop ; a\rb\n\tjmp L\n", 1);
  EXPECT_EQ(FindDefinition(document, URI, {2, 5}), Location(0, 0, 1));
  const CJson uses = FindReferences(document, URI, {0, 0}, true);
  EXPECT_EQ(uses, CJson::array({Location(0, 0, 1), Location(2, 5, 6)}));
  EXPECT_EQ(FindDefinition(document, URI, {1, 0}), nullptr);  // "b", in the comment
}

}  // namespace

namespace {

const char* const EXPRESSIONS =
    "PORT:\t.EQU $1234\n"        // 0
    "TBL:\tadd #TBL+2\n"         // 1
    "\tldj LATER-1\n"            // 2: a forward name
    "\tadd #>PORT ; hi\n"        // 3
    "BASE:\t.EQU TBL+$10\n"      // 4: a name in a .EQU value
    "\t.ORG BASE*2\n"            // 5: and in a .ORG value, which is no stored line
    "LATER:\t.BYTE <PORT,1-2\n"  // 6
    "\tldj 1+LATER\n";           // 7: a bare ldj whose expression starts with a digit

TEST(FindDefinition, EveryNameInsideAnExpression) {
  const CDocument document(EXPRESSIONS, 1);
  const struct {
    CPosition m_at;
    CJson m_location;
  } cases[] = {
      {{1, 11}, Location(1, 0, 3)}, {{2, 5}, Location(6, 0, 5)},
      {{2, 10}, Location(6, 0, 5)},  // right after the name
      {{3, 8}, Location(0, 0, 4)},  {{4, 12}, Location(1, 0, 3)},
      {{5, 7}, Location(4, 0, 4)},  {{6, 15}, Location(0, 0, 4)},
      {{7, 8}, Location(6, 0, 5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindDefinition(document, URI, c.m_at), c.m_location)
        << c.m_at.m_nLine << ":" << c.m_at.m_nCharacter;
  }
  EXPECT_EQ(FindDefinition(document, URI, {5, 11}), nullptr);  // on the '2' of BASE*2
}

TEST(FindReferences, NamesInOperandsItemsAndValues) {
  const CDocument document(EXPRESSIONS, 1);
  EXPECT_EQ(FindReferences(document, URI, {5, 8}, true),
            CJson::array({Location(4, 0, 4), Location(5, 6, 10)}));
  EXPECT_EQ(FindReferences(document, URI, {0, 1}, false),
            CJson::array({Location(3, 7, 11), Location(6, 14, 18)}));
  EXPECT_EQ(FindReferences(document, URI, {1, 0}, true),
            CJson::array({Location(1, 0, 3), Location(1, 10, 13), Location(4, 11, 14)}));
}

TEST(RenameLabel, NamesInsideExpressionsAndDirectiveValues) {
  const CDocument document(EXPRESSIONS, 1);
  const CReply base = RenameLabel(document, URI, {5, 7}, "ORIGIN");
  ASSERT_FALSE(base.m_error) << base.m_error->m_strMessage;
  EXPECT_EQ(base.m_result["changes"][URI],
            CJson::array({Edit(4, 0, 4, "ORIGIN"), Edit(5, 6, 10, "ORIGIN")}));
  // Inside an expression a name needs no '#' whatever it starts with.
  const CReply later = RenameLabel(document, URI, {2, 6}, "_end");
  ASSERT_FALSE(later.m_error) << later.m_error->m_strMessage;
  EXPECT_EQ(later.m_result["changes"][URI],
            CJson::array({Edit(2, 5, 10, "_end"), Edit(6, 0, 5, "_end"), Edit(7, 7, 12, "_end")}));
}

// A name holding an operator character would be read as an expression
// wherever the table did not yet hold it.
TEST(RenameLabel, RefusesANameHoldingAnOperatorCharacter) {
  const CDocument document(EXPRESSIONS, 1);
  const std::string names[] = {"a+b", "a-b", "x*",  "a/b", "a%b", "<a", "a>",
                               "a&b", "a|b", "a^b", "~a",  "(a)", "a)"};
  for (const std::string& name : names) {
    const CReply reply = RenameLabel(document, URI, {1, 0}, name);
    ASSERT_TRUE(reply.m_error) << name;
    EXPECT_EQ(reply.m_error->m_strMessage, name + " is not a valid label name");
    EXPECT_FALSE(IsValidLabelName(name)) << name;
  }
}

}  // namespace
