// Document symbols: every label definition with its address.
#include "lsp/document_symbols.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

CJson Range(uint32_t line, uint32_t start, uint32_t endLine, uint32_t end) {
  return WriteRange(CRange{{line, start}, {endLine, end}});
}

// Each definition with what it set, as the label report prints an address,
// and a kind that tells code, data and values apart.
TEST(ListDocumentSymbols, EveryDefinitionWithWhatItsLabelStandsFor) {
  const CDocument document(
      "start: clr\n"           // 0
      "loop: nop\n"            // 1
      "\t.ORG $40\n"           // 2
      "  loop: nop ; again\n"  // 3
      "\tjmp x\n"              // 4: x is only used
      "PORT: .EQU $3\n"        // 5
      "T: .BYTE 1,2\n"         // 6: at 0042, after jmp at 0041
      "M: .EQU -1\n",          // 7
      1);
  const auto symbol = [](const std::string& name, const std::string& address, CJson range,
                         CJson selection, int32_t kind = LSP_SYMBOL_FUNCTION) {
    return CJson{{"name", name},
                 {"detail", address},
                 {"kind", kind},
                 {"range", std::move(range)},
                 {"selectionRange", std::move(selection)}};
  };
  EXPECT_EQ(
      ListDocumentSymbols(document),
      CJson::array({symbol("start", "000000", Range(0, 0, 0, 10), Range(0, 0, 0, 5)),
                    symbol("loop", "000001", Range(1, 0, 1, 9), Range(1, 0, 1, 4)),
                    symbol("loop", "000040", Range(3, 0, 3, 19), Range(3, 2, 3, 6)),
                    symbol("PORT", ".EQU $0003 (3)", Range(5, 0, 5, 13), Range(5, 0, 5, 4),
                           LSP_SYMBOL_CONSTANT),
                    symbol("T", "000042", Range(6, 0, 6, 12), Range(6, 0, 6, 1), LSP_SYMBOL_ARRAY),
                    symbol("M", ".EQU $FFFFFFFF (-1)", Range(7, 0, 7, 10), Range(7, 0, 7, 1),
                           LSP_SYMBOL_CONSTANT)}));
}

}  // namespace
