// Expressions: arithmetic on numbers, names and '*' wherever a number or a
// name stands. Reading a text (ParseExpression) is apart from working out
// its value (EvaluateExpression), so that a line whose names are defined
// further down is read once and evaluated again when their values are known.
// The one-pass reading (ReadExpressionQuickly) does both at once, for the
// command line's common case.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/inline_vector.h"
#include "common/messages.h"
#include "source/text_span.h"

namespace epromasm {

// How reading or evaluating an expression went; the first problem met.
enum class ExprStatus : uint8_t {
  EXPR_OK,
  EXPR_SYNTAX,          // the text does not parse
  EXPR_TOO_LARGE,       // a number term or a result beyond 32 bits
  EXPR_DIVIDE_BY_ZERO,  // '/' or '%' by 0
  EXPR_SHIFT_RANGE,     // a shift count below 0 or above 31
};

// The characters that make a text an expression.
inline constexpr std::string_view EXPR_OPERATOR_CHARS = "+-*/%<>&|^~()";
bool IsOperatorChar(char c);
// Whether the text holds one of them.
bool HoldsOperator(std::string_view text);
// Whether the text is read as an expression rather than as a number: it
// holds an operator character and is not a number of the language ("-5").
bool IsExpressionText(std::string_view text);

enum class ExprOp : uint8_t {
  EXPR_NUMBER,  // m_nValue is the number
  EXPR_NAME,    // m_nValue is its index in CExpression::m_names
  EXPR_STAR,    // the line's address
  EXPR_NEGATE,
  EXPR_NOT,
  EXPR_LOW,   // '<': the low byte of all that follows
  EXPR_HIGH,  // '>': the high byte of all that follows
  EXPR_MUL,
  EXPR_DIV,
  EXPR_MOD,
  EXPR_ADD,
  EXPR_SUB,
  EXPR_SHL,
  EXPR_SHR,
  EXPR_AND,
  EXPR_XOR,
  EXPR_OR,
};

struct CExprNode {
  ExprOp m_eOp = ExprOp::EXPR_NUMBER;
  int32_t m_nValue = 0;
};

// A text read as an expression. Spans are offsets into the text read.
struct CExpression {
  ExprStatus m_eStatus = ExprStatus::EXPR_SYNTAX;  // EXPR_SYNTAX or EXPR_TOO_LARGE when unread
  // Inline room for what a line's expression usually holds.
  CInlineVector<CExprNode, 12> m_nodes;     // in postfix order
  CInlineVector<CTextSpan, 4> m_names;      // every name, in written order
  CInlineVector<CTextSpan, 8> m_operators;  // operators, parentheses and '*' terms
  bool m_bHasStar = false;                  // '*' stands as a term
  bool m_bLeadingZero = false;              // a '$' number term with a leading 0

  bool IsRead() const { return m_eStatus == ExprStatus::EXPR_OK; }
};

// Reads the text left to right; the first problem met stops it.
CExpression ParseExpression(std::string_view text);
// The same, into an expression in place (what it held is dropped): an
// expression is large enough that moving one costs as much as reading it.
void ParseExpressionInto(std::string_view text, CExpression& expression);

struct CExprValue {
  int32_t m_nValue = 0;
  ExprStatus m_eStatus = ExprStatus::EXPR_OK;
};

// The values of an expression's names, in their order.
using CExprValues = CInlineVector<int32_t, 4>;

// The value of a read expression, with `names` the value of each of its
// names (one per entry of m_names) and `star` what '*' stands for. The
// left operand is worked out before the right, the operator after both.
// The same from the postfix nodes of a read expression alone.
CExprValue EvaluateNodes(std::span<const CExprNode> nodes, std::span<const int32_t> names,
                         int32_t star);
inline CExprValue EvaluateExpression(const CExpression& expression, std::span<const int32_t> names,
                                     int32_t star) {
  if (!expression.IsRead()) {
    return CExprValue{0, expression.m_eStatus};
  }
  return EvaluateNodes(
      std::span<const CExprNode>(expression.m_nodes.data(), expression.m_nodes.size()), names,
      star);
}

// A name of a CQuickExpression: where it starts in the text read, and its
// entry in the label table.
struct CQuickName {
  static constexpr uint32_t NO_ENTRY = UINT32_MAX;  // a name the table has never seen
  uint32_t m_nStart;                                // in the text read
  uint32_t m_nEntry;
};

// An expression read and worked out in one pass, as the command line reads
// most operands; its names in written order. Left unset until read, names
// and all: the first pass makes room for one on every line with an operand.
struct CQuickExpression {
  static constexpr size_t MAX_NAMES = 8;
  int32_t m_nValue;
  bool m_bHasStar;      // as CExpression::m_bHasStar
  bool m_bLeadingZero;  // as CExpression::m_bLeadingZero
  // A name has no value yet (taken only when asked for, as 0): the value
  // means nothing until the forward pass works it out again.
  bool m_bForward;
  bool m_bTakesForward;  // what the reading was asked
  uint8_t m_nNames;
  CQuickName m_names[MAX_NAMES];  // the first m_nNames are set
};

class CLabelTable;

// Which names the one-pass reading takes: only those with a value, or also
// those defined further down (or never), each as 0.
enum class QuickNames : uint8_t {
  QUICK_DEFINED,
  QUICK_ANY,
};

// Reads and works out `text` in one pass, with '*' standing for `star` and
// each name for its value in `labels`, looked up as it is read. False (and
// `quick` meaningless) for anything it does not take: a name without a
// value (unless QUICK_ANY), any problem, more names or deeper nesting than
// it has room for. When true, the names and flags are exactly those that
// ParseExpression gives, the text reads without a problem, and unless
// m_bForward the value is the one EvaluateExpression gives; so that the
// caller can take the general way whenever this declines, and for its
// messages. (With a name taken as 0, a problem of the value that 0 makes
// declines too: it is the forward pass's to tell.)
bool ReadExpressionQuickly(std::string_view text, int32_t star, const CLabelTable& labels,
                           CQuickExpression& quick, QuickNames names = QuickNames::QUICK_DEFINED);

// The message of an expression that failed (status not EXPR_OK), about
// `argument` as written.
CMessage ExpressionErrorMessage(ExprStatus status, std::string_view argument);

}  // namespace epromasm
