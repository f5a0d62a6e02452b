// Document symbols: every label definition with its address.
#include "lsp/document_symbols.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

CJson Range(uint32_t line, uint32_t start, uint32_t endLine, uint32_t end) {
  return WriteRange(CRange{{line, start}, {endLine, end}});
}

TEST(ListDocumentSymbols, EveryDefinitionWithTheAddressOfItsLine) {
  const CDocument document("start: clr\nloop: nop\n\t.ORG $40\n  loop: nop ; again\n\tjmp x\n", 1);
  const auto symbol = [](const std::string& name, const std::string& address, CJson range,
                         CJson selection) {
    return CJson{{"name", name},
                 {"detail", address},
                 {"kind", LSP_SYMBOL_FUNCTION},
                 {"range", std::move(range)},
                 {"selectionRange", std::move(selection)}};
  };
  EXPECT_EQ(ListDocumentSymbols(document),
            CJson::array({symbol("start", "000000", Range(0, 0, 0, 10), Range(0, 0, 0, 5)),
                          symbol("loop", "000001", Range(1, 0, 1, 9), Range(1, 0, 1, 4)),
                          symbol("loop", "000040", Range(3, 0, 3, 19), Range(3, 2, 3, 6))}));
}

}  // namespace
