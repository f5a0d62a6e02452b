// An instruction's operand expression with a name defined further down, as
// the first pass read it, so that the forward pass only works it out again:
// reading the line a second time cost as much as the first.
#pragma once

#include <cstdint>

#include "common/block_array.h"
#include "common/inline_vector.h"
#include "encoder/expression.h"
#include "source/text_span.h"

namespace epromasm {

struct CKeptExpression {
  // The postfix nodes of the expression, which was read without a problem.
  CInlineVector<CExprNode, 12> m_nodes;
  // The table entry of each name, in the order of its names.
  CInlineVector<uint32_t, 4> m_labels;
  CTextSpan m_spanArgument;  // in the line: what a message is about
  uint32_t m_nOffset = 0;    // where the expression starts in the argument: after its '#'
  uint8_t m_nRow = 0;        // index of the row in INSTRUCTION_TABLE
  bool m_bLongForm = false;
};

// In blocks that never move: an entry is written in place, and the kept
// expressions are never copied as they grow.
using CKeptExpressions = CBlockArray<CKeptExpression, 5>;

}  // namespace epromasm
