// The fields of each stored line as the assembly split and read them, kept
// for an editor, which shows them without reading the lines again. The
// command line asks for none of it.
#pragma once

#include <cstdint>
#include <vector>

#include "source/text_span.h"

namespace epromasm {

enum class MnemonicKind : uint8_t {
  MNEMONIC_NONE,         // the line has none
  MNEMONIC_INSTRUCTION,  // a mnemonic the instruction table has
  MNEMONIC_UNKNOWN,
  MNEMONIC_EQU,
  MNEMONIC_BYTE,
  MNEMONIC_INCLUDE,
  MNEMONIC_INCBIN,
};

struct CLineSyntax {
  CTextSpan m_spanLine;  // from the first non-blank character
  CTextSpan m_spanLabel;
  CTextSpan m_spanMnemonic;
  CTextSpan m_spanArgument;
  uint32_t m_nCommentStart = 0;  // the line's length when it has no comment
  // The row the instruction was encoded with, in the instruction table;
  // NO_ROW for none (no instruction, or a type the mnemonic lacks).
  uint8_t m_nRow = NO_ROW;
  MnemonicKind m_eMnemonic = MnemonicKind::MNEMONIC_NONE;
  bool m_bHasLabel = false;
  bool m_bNumberArgument = false;  // the argument, after a '#', is a well-formed number

  static constexpr uint8_t NO_ROW = 0xFF;
};

// A .BYTE item read as a number.
struct CNumberItem {
  uint32_t m_nLine = 0;  // index in the line list
  CTextSpan m_span;
};

// An operand or a .BYTE item read as an expression.
struct CExpressionItem {
  uint32_t m_nLine = 0;  // index in the line list
  CTextSpan m_span;      // the expression in its line, after an operand's '#'
  // Its operators, parentheses and '*' terms: [first, first + count) of
  // CLineSyntaxTable::m_operators.
  uint32_t m_nFirstOperator = 0;
  uint32_t m_nOperatorCount = 0;
  bool m_bRead = false;    // it parses
  bool m_bValued = false;  // it was worked out (with every name's final value)
  int32_t m_nValue = 0;
};

struct CLineSyntaxTable {
  std::vector<CLineSyntax> m_lines;            // one per stored line
  std::vector<CNumberItem> m_numberItems;      // in text order
  std::vector<CExpressionItem> m_expressions;  // in text order
  std::vector<CTextSpan> m_operators;          // in their lines, in text order
};

}  // namespace epromasm
