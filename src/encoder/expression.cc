#include "encoder/expression.h"

#include <array>
#include <limits>
#include <vector>

#include "source/characters.h"
#include "source/numeric.h"
#include "symbols/label_table.h"

namespace epromasm {

namespace {

// One load per character: every operand that is not a known name is asked.
constexpr std::array<bool, 256> OPERATOR_TABLE = [] {
  std::array<bool, 256> table{};
  for (char c : EXPR_OPERATOR_CHARS) {
    table[static_cast<uint8_t>(c)] = true;
  }
  return table;
}();

// Binding strength of the operators on the stack, loosest first. '<' and '>'
// bind looser than any binary operator, so that they take all that follows
// them; the unary ones tighter than any.
constexpr int8_t PREC_LOW_HIGH = 0;
constexpr int8_t PREC_UNARY = 7;
constexpr int8_t PREC_PAREN = -1;  // an open parenthesis: nothing pops it but ')'

// What opens at the start of `rest`, in a term's place: a prefix operator
// or a parenthesis. '<<' and '>>' are shifts wherever they stand, and no
// shift stands there; '*' is a term, not a prefix.
struct CPrefix {
  bool m_bFound = false;
  ExprOp m_eOp = ExprOp::EXPR_NEGATE;
  int8_t m_nPrecedence = PREC_UNARY;
};

CPrefix PrefixAt(std::string_view rest) {
  switch (rest.front()) {
    case '(':
      return CPrefix{true, ExprOp::EXPR_NEGATE, PREC_PAREN};
    case '-':
      return CPrefix{true, ExprOp::EXPR_NEGATE, PREC_UNARY};
    case '~':
      return CPrefix{true, ExprOp::EXPR_NOT, PREC_UNARY};
    case '<':
    case '>':
      if (rest.size() >= 2 && rest[1] == rest[0]) {
        return CPrefix{};
      }
      return CPrefix{true, rest[0] == '<' ? ExprOp::EXPR_LOW : ExprOp::EXPR_HIGH, PREC_LOW_HIGH};
    default:
      return CPrefix{};
  }
}

int PrecedenceOf(ExprOp op) {
  switch (op) {
    case ExprOp::EXPR_LOW:
    case ExprOp::EXPR_HIGH:
      return PREC_LOW_HIGH;
    case ExprOp::EXPR_OR:
      return 1;
    case ExprOp::EXPR_XOR:
      return 2;
    case ExprOp::EXPR_AND:
      return 3;
    case ExprOp::EXPR_SHL:
    case ExprOp::EXPR_SHR:
      return 4;
    case ExprOp::EXPR_ADD:
    case ExprOp::EXPR_SUB:
      return 5;
    case ExprOp::EXPR_MUL:
    case ExprOp::EXPR_DIV:
    case ExprOp::EXPR_MOD:
      return 6;
    case ExprOp::EXPR_NEGATE:
    case ExprOp::EXPR_NOT:
      return PREC_UNARY;
    case ExprOp::EXPR_NUMBER:
    case ExprOp::EXPR_NAME:
    case ExprOp::EXPR_STAR:
      break;
  }
  return PREC_UNARY;
}

// An entry of the operator stack: an operator, or an open parenthesis
// (PREC_PAREN), with its binding strength worked out once, when pushed.
struct CPending {
  ExprOp m_eOp = ExprOp::EXPR_ADD;
  int8_t m_nPrecedence = PREC_PAREN;
};

// The binary operator each character starts, plus one; 0 for none. '<' and
// '>' spell one only doubled.
constexpr std::array<uint8_t, 256> BINARY_TABLE = [] {
  std::array<uint8_t, 256> table{};
  const auto set = [&table](char c, ExprOp op) {
    table[static_cast<uint8_t>(c)] = static_cast<uint8_t>(static_cast<uint8_t>(op) + 1);
  };
  set('*', ExprOp::EXPR_MUL);
  set('/', ExprOp::EXPR_DIV);
  set('%', ExprOp::EXPR_MOD);
  set('+', ExprOp::EXPR_ADD);
  set('-', ExprOp::EXPR_SUB);
  set('<', ExprOp::EXPR_SHL);
  set('>', ExprOp::EXPR_SHR);
  set('&', ExprOp::EXPR_AND);
  set('^', ExprOp::EXPR_XOR);
  set('|', ExprOp::EXPR_OR);
  return table;
}();

// The binary operator a character (or pair) at `p` spells, and its length;
// 0 for none.
size_t BinaryAt(std::string_view text, size_t p, ExprOp& op) {
  const char c = text[p];
  const uint8_t entry = BINARY_TABLE[static_cast<uint8_t>(c)];
  if (entry == 0) {
    return 0;
  }
  op = static_cast<ExprOp>(entry - 1);
  if (c != '<' && c != '>') {
    return 1;
  }
  return p + 1 < text.size() && text[p + 1] == c ? 2 : 0;
}

CTextSpan SpanAt(size_t start, size_t length) {
  return CTextSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(length)};
}

constexpr uint8_t CLASS_OPERATOR = 1;
constexpr uint8_t CLASS_LETTER = 2;
constexpr uint8_t CLASS_BRACKET = 4;
constexpr uint8_t CLASS_NOT_DIGIT = 8;  // every character but '0' to '9'

// What each character tells of a term.
constexpr std::array<uint8_t, 256> TERM_CLASSES = [] {
  std::array<uint8_t, 256> table{};
  for (size_t c = 0; c < table.size(); ++c) {
    const char character = static_cast<char>(c);
    table[c] = static_cast<uint8_t>((OPERATOR_TABLE[c] ? CLASS_OPERATOR : 0) |
                                    (IsLetter(character) ? CLASS_LETTER : 0) |
                                    (character == '[' || character == ']' ? CLASS_BRACKET : 0) |
                                    (character >= '0' && character <= '9' ? 0 : CLASS_NOT_DIGIT));
  }
  return table;
}();

// Most number terms are a few decimal digits (the 1 of LABEL+1): nine of
// them fit in 32 bits whatever they are, so they need no call nor test.
[[gnu::always_inline]] inline int32_t ShortDecimal(std::string_view digits) {
  int32_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
  }
  return value;
}

// A term: a number, or a name as operands take one. `classes` are those of
// its characters; `decimal`: all of them are digits.
bool ReadTerm(std::string_view term, size_t start, uint8_t classes, bool decimal,
              CExpression& expression) {
  if (decimal && term.size() <= 9) {
    expression.m_nodes.push_back(CExprNode{ExprOp::EXPR_NUMBER, ShortDecimal(term)});
    return true;
  }
  if (term.front() == '$' || decimal) {
    const CNumber number = ReadNumber(term);
    if (number.m_eForm != NumberForm::NUMBER_OK) {
      expression.m_eStatus = number.m_eForm == NumberForm::NUMBER_TOO_LARGE
                                 ? ExprStatus::EXPR_TOO_LARGE
                                 : ExprStatus::EXPR_SYNTAX;
      return false;
    }
    expression.m_bLeadingZero = expression.m_bLeadingZero || number.m_bLeadingZero;
    expression.m_nodes.push_back(CExprNode{ExprOp::EXPR_NUMBER, number.m_nValue});
    return true;
  }
  if ((classes & (CLASS_LETTER | CLASS_BRACKET)) != CLASS_LETTER) {
    expression.m_eStatus = ExprStatus::EXPR_SYNTAX;
    return false;
  }
  expression.m_nodes.push_back(
      CExprNode{ExprOp::EXPR_NAME, static_cast<int32_t>(expression.m_names.size())});
  expression.m_names.push_back(SpanAt(start, term.size()));
  return true;
}

// Moves operators from the stack to the output while they bind at least as
// tightly as `precedence` (every operator is left-associative).
using CPendingStack = CInlineVector<CPending, 8>;

// An open parenthesis binds looser than anything popped.
void PopWhile(CPendingStack& stack, int precedence, CExpression& expression) {
  while (!stack.empty() && stack.back().m_nPrecedence >= precedence) {
    expression.m_nodes.push_back(CExprNode{stack.back().m_eOp, 0});
    stack.pop_back();
  }
}

constexpr int64_t INT32_LOW = std::numeric_limits<int32_t>::min();
constexpr int64_t INT32_HIGH = std::numeric_limits<int32_t>::max();

bool Fits(int64_t value) {
  return value >= INT32_LOW && value <= INT32_HIGH;
}

// A binary operator on two values, as both ways of working an expression
// out take it: the value in `result`, or the problem, leaving it as it was.
[[gnu::always_inline]] inline ExprStatus Combine(ExprOp op, int64_t left, int64_t right,
                                                 int32_t& result) {
  int64_t value = 0;
  switch (op) {
    case ExprOp::EXPR_MUL:
      value = left * right;
      break;
    case ExprOp::EXPR_DIV:
    case ExprOp::EXPR_MOD:
      if (right == 0) {
        return ExprStatus::EXPR_DIVIDE_BY_ZERO;
      }
      // Both round toward zero, as C++ does: the remainder takes the
      // dividend's sign.
      value = op == ExprOp::EXPR_DIV ? left / right : left % right;
      break;
    case ExprOp::EXPR_ADD:
      value = left + right;
      break;
    case ExprOp::EXPR_SUB:
      value = left - right;
      break;
    case ExprOp::EXPR_SHL:
    case ExprOp::EXPR_SHR:
      if (right < 0 || right > 31) {
        return ExprStatus::EXPR_SHIFT_RANGE;
      }
      // '<<' works on the 32-bit pattern; '>>' keeps the sign.
      value = op == ExprOp::EXPR_SHL ? static_cast<int32_t>(static_cast<uint32_t>(left) << right)
                                     : static_cast<int32_t>(left) >> right;
      break;
    case ExprOp::EXPR_AND:
      value = left & right;
      break;
    case ExprOp::EXPR_XOR:
      value = left ^ right;
      break;
    case ExprOp::EXPR_OR:
      value = left | right;
      break;
    default:
      break;
  }
  if (!Fits(value)) {
    return ExprStatus::EXPR_TOO_LARGE;
  }
  result = static_cast<int32_t>(value);
  return ExprStatus::EXPR_OK;
}

// The one-pass reading applies each operator to the values as the general
// reading would move it to the output: the same operators in the same
// order, so the same value and the same problems. Room for what operands
// usually hold; beyond it the general reading takes the text.
constexpr size_t QUICK_ROOM = 16;

// A prefix operator on the value on top.
[[gnu::always_inline]] inline bool ApplyPrefix(ExprOp op, int32_t& value) {
  switch (op) {
    case ExprOp::EXPR_NEGATE:
      if (value == std::numeric_limits<int32_t>::min()) {
        return false;
      }
      value = -value;
      return true;
    case ExprOp::EXPR_NOT:
      value = ~value;
      return true;
    case ExprOp::EXPR_LOW:
      value = value & 0xFF;
      return true;
    case ExprOp::EXPR_HIGH:
      value = (value >> 8) & 0xFF;
      return true;
    default:
      break;
  }
  return false;
}

}  // namespace

bool IsOperatorChar(char c) {
  return OPERATOR_TABLE[static_cast<uint8_t>(c)];
}

bool HoldsOperator(std::string_view text) {
  for (char c : text) {
    if (IsOperatorChar(c)) {
      return true;
    }
  }
  return false;
}

bool IsExpressionText(std::string_view text) {
  return HoldsOperator(text) && !IsNumber(text);
}

// Operator precedence over an explicit stack, so that no nesting, however
// deep, costs the call stack anything. One pass over the text: each
// character's class is one load, and a term is told a number or a name as
// it is scanned.
void ParseExpressionInto(std::string_view text, CExpression& expression) {
  expression.m_eStatus = ExprStatus::EXPR_SYNTAX;
  expression.m_nodes.clear();
  expression.m_names.clear();
  expression.m_operators.clear();
  expression.m_bHasStar = false;
  expression.m_bLeadingZero = false;
  CPendingStack stack;
  bool expectOperand = true;
  const size_t size = text.size();
  size_t p = 0;
  while (p < size) {
    const char c = text[p];
    if (!IsOperatorChar(c)) {
      if (!expectOperand) {
        return;
      }
      // Every class met: one OR a character tells letters, brackets and
      // whether all were decimal digits.
      uint8_t classes = 0;
      size_t end = p;
      for (; end < size; ++end) {
        const uint8_t cls = TERM_CLASSES[static_cast<uint8_t>(text[end])];
        if ((cls & CLASS_OPERATOR) != 0) {
          break;
        }
        classes = static_cast<uint8_t>(classes | cls);
      }
      if (!ReadTerm(text.substr(p, end - p), p, classes, (classes & CLASS_NOT_DIGIT) == 0,
                    expression)) {
        return;
      }
      p = end;
      expectOperand = false;
      continue;
    }
    if (expectOperand) {
      if (c == '*') {
        expression.m_nodes.push_back(CExprNode{ExprOp::EXPR_STAR, 0});
        expression.m_operators.push_back(SpanAt(p, 1));
        expression.m_bHasStar = true;
        ++p;
        expectOperand = false;
        continue;
      }
      const CPrefix prefix = PrefixAt(text.substr(p));
      if (!prefix.m_bFound) {
        return;
      }
      stack.push_back(CPending{prefix.m_eOp, prefix.m_nPrecedence});
      expression.m_operators.push_back(SpanAt(p, 1));
      ++p;
      continue;
    }
    if (c == ')') {
      PopWhile(stack, PREC_LOW_HIGH, expression);
      if (stack.empty()) {
        return;
      }
      stack.pop_back();
      expression.m_operators.push_back(SpanAt(p, 1));
      ++p;
      continue;
    }
    ExprOp op = ExprOp::EXPR_ADD;
    const size_t length = BinaryAt(text, p, op);
    if (length == 0) {
      return;
    }
    const auto precedence = static_cast<int8_t>(PrecedenceOf(op));
    PopWhile(stack, precedence, expression);
    stack.push_back(CPending{op, precedence});
    expression.m_operators.push_back(SpanAt(p, length));
    p += length;
    expectOperand = true;
  }
  if (expectOperand) {
    return;
  }
  PopWhile(stack, PREC_LOW_HIGH, expression);
  if (!stack.empty()) {  // an open parenthesis left
    return;
  }
  expression.m_eStatus = ExprStatus::EXPR_OK;
}

CExpression ParseExpression(std::string_view text) {
  CExpression expression;
  ParseExpressionInto(text, expression);
  return expression;
}

CExprValue EvaluateNodes(std::span<const CExprNode> nodes, std::span<const int32_t> names,
                         int32_t star) {
  CExprValue result;
  // A plain array: the values a read expression stacks are at most its
  // nodes, known before the first.
  std::array<int32_t, 16> room;
  std::vector<int32_t> spilled;
  int32_t* top = room.data();  // past the value on top
  if (nodes.size() > room.size()) {
    spilled.resize(nodes.size());
    top = spilled.data();
  }
  for (const CExprNode& node : nodes) {
    switch (node.m_eOp) {
      case ExprOp::EXPR_NUMBER:
        *top++ = node.m_nValue;
        continue;
      case ExprOp::EXPR_NAME:
        *top++ = names[static_cast<size_t>(node.m_nValue)];
        continue;
      case ExprOp::EXPR_STAR:
        *top++ = star;
        continue;
      case ExprOp::EXPR_NEGATE:
      case ExprOp::EXPR_NOT:
      case ExprOp::EXPR_LOW:
      case ExprOp::EXPR_HIGH:
        // Only the negation of the lowest value fails: beyond 32 bits.
        if (!ApplyPrefix(node.m_eOp, top[-1])) {
          result.m_eStatus = ExprStatus::EXPR_TOO_LARGE;
          return result;
        }
        continue;
      default:
        break;
    }
    --top;
    const ExprStatus status = Combine(node.m_eOp, top[-1], *top, top[-1]);
    if (status != ExprStatus::EXPR_OK) {
      result.m_eStatus = status;
      return result;
    }
  }
  result.m_nValue = top[-1];
  return result;
}

namespace {

// An operator the one-pass reading holds back, as CPending; left unset
// until pushed, as the stacks' room is.
struct CQuickPending {
  ExprOp m_eOp;
  int8_t m_nPrecedence;
};

using CQuickValues = std::array<int32_t, QUICK_ROOM>;
using CQuickPendings = std::array<CQuickPending, QUICK_ROOM>;

// Works out the pending operators while they bind at least as tightly as
// `precedence`; false at a problem. (Inlined, so that the counts stay in
// registers.)
[[gnu::always_inline]] inline bool PopWhile(int precedence, CQuickValues& values,
                                            size_t& valueCount, const CQuickPendings& pending,
                                            size_t& pendingCount) {
  while (pendingCount > 0 && pending[pendingCount - 1].m_nPrecedence >= precedence) {
    const ExprOp op = pending[--pendingCount].m_eOp;
    if (op <= ExprOp::EXPR_HIGH) {
      if (!ApplyPrefix(op, values[valueCount - 1])) {
        return false;
      }
      continue;
    }
    --valueCount;
    if (Combine(op, values[valueCount - 1], values[valueCount], values[valueCount - 1]) !=
        ExprStatus::EXPR_OK) {
      return false;
    }
  }
  return true;
}

// A number or a name at `p`, up to the next operator character, classified
// as ReadTerm does; a name's value from the table, kept in `quick`.
[[gnu::always_inline]] inline bool ReadQuickTerm(const char*& p, const char* begin, const char* end,
                                                 const CLabelTable& labels, CQuickExpression& quick,
                                                 int32_t& value) {
  const char* const start = p;
  uint8_t classes = 0;
  for (; p != end; ++p) {
    const uint8_t cls = TERM_CLASSES[static_cast<uint8_t>(*p)];
    if ((cls & CLASS_OPERATOR) != 0) {
      break;
    }
    classes = static_cast<uint8_t>(classes | cls);
  }
  const auto size = static_cast<size_t>(p - start);
  if ((classes & CLASS_NOT_DIGIT) == 0) {
    if (size <= 9) {
      value = ShortDecimal(std::string_view(start, size));
      return true;
    }
  } else if (*start != '$') {
    if ((classes & (CLASS_LETTER | CLASS_BRACKET)) != CLASS_LETTER ||
        quick.m_nNames == CQuickExpression::MAX_NAMES) {
      return false;
    }
    const size_t found = labels.FindIndex(std::string_view(start, size));
    CQuickName& name = quick.m_names[quick.m_nNames];
    if (found == CLabelTable::NO_LABEL) [[unlikely]] {
      if (!quick.m_bTakesForward) {
        return false;
      }
      quick.m_bForward = true;
      value = 0;
      name.m_nEntry = CQuickName::NO_ENTRY;
    } else if (const CLabel& label = labels.ElementAt(found); !label.IsDefined()) [[unlikely]] {
      if (!quick.m_bTakesForward) {
        return false;
      }
      quick.m_bForward = true;
      value = 0;
      name.m_nEntry = static_cast<uint32_t>(found);
    } else {
      value = label.GetAddress();
      name.m_nEntry = static_cast<uint32_t>(found);
    }
    name.m_nStart = static_cast<uint32_t>(start - begin);
    ++quick.m_nNames;
    return true;
  }
  const CNumber number = ReadNumber(std::string_view(start, size));
  if (number.m_eForm != NumberForm::NUMBER_OK) {
    return false;
  }
  quick.m_bLeadingZero = quick.m_bLeadingZero || number.m_bLeadingZero;
  value = number.m_nValue;
  return true;
}

// What the stacks hold part way: the values, and the operators held back.
struct CQuickState {
  CQuickValues m_values;
  CQuickPendings m_pending;
  size_t m_nValues = 0;
  size_t m_nPending = 0;
};

// The general reading's loop, with each operator worked out where that one
// moves it to the output, from `p` on: at a term, or (`atOperator`) just
// after one. Any problem, or anything beyond its room, and it declines.
bool ReadWithStacks(const char* begin, const char* p, const char* end, bool atOperator,
                    int32_t star, const CLabelTable& labels, CQuickExpression& quick,
                    CQuickState& state) {
  CQuickValues& values = state.m_values;
  CQuickPendings& pending = state.m_pending;
  size_t valueCount = state.m_nValues;
  size_t pendingCount = state.m_nPending;
  for (;;) {
    if (!atOperator) {
      // A term, after any prefixes.
      int32_t value = 0;
      bool starTerm = false;
      for (;;) {
        if (p == end || pendingCount == QUICK_ROOM) {
          return false;
        }
        const char c = *p;
        if (!OPERATOR_TABLE[static_cast<uint8_t>(c)]) {
          break;
        }
        if (c == '*') {
          ++p;
          starTerm = true;
          quick.m_bHasStar = true;
          value = star;
          break;
        }
        const CPrefix prefix = PrefixAt(std::string_view(p, static_cast<size_t>(end - p)));
        if (!prefix.m_bFound) {
          return false;
        }
        ++p;
        pending[pendingCount++] = CQuickPending{prefix.m_eOp, prefix.m_nPrecedence};
      }
      if (!starTerm && !ReadQuickTerm(p, begin, end, labels, quick, value)) {
        return false;
      }
      if (valueCount == QUICK_ROOM) {
        return false;
      }
      values[valueCount++] = value;
    }
    atOperator = false;
    // Closing parentheses, then a binary operator or the end.
    for (;;) {
      if (p == end) {
        // An open parenthesis left, and it does not read.
        if (!PopWhile(PREC_LOW_HIGH, values, valueCount, pending, pendingCount) ||
            pendingCount != 0) {
          return false;
        }
        quick.m_nValue = values[0];
        return true;
      }
      if (*p != ')') {
        break;
      }
      if (!PopWhile(PREC_LOW_HIGH, values, valueCount, pending, pendingCount) ||
          pendingCount == 0) {
        return false;
      }
      --pendingCount;
      ++p;
    }
    ExprOp op = ExprOp::EXPR_ADD;
    const size_t length = BinaryAt(std::string_view(p, static_cast<size_t>(end - p)), 0, op);
    if (length == 0 || pendingCount == QUICK_ROOM) {
      return false;
    }
    const auto precedence = static_cast<int8_t>(PrecedenceOf(op));
    if (!PopWhile(precedence, values, valueCount, pending, pendingCount)) {
      return false;
    }
    pending[pendingCount++] = CQuickPending{op, precedence};
    p += length;
  }
}

}  // namespace

// Most operands are two or three terms joined by binary operators, the
// first of them perhaps with a '-' or '~', or a parenthesis round a term
// and a prefix, and all of it perhaps after a '<' or '>': worked out here
// with no stack, in the order the general reading works its operators out.
// At anything else the stacks take over from where this got to, so that no
// term is read twice; a term that does not read stops both alike.
bool ReadExpressionQuickly(std::string_view text, int32_t star, const CLabelTable& labels,
                           CQuickExpression& quick, QuickNames names) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  quick.m_bHasStar = false;
  quick.m_bLeadingZero = false;
  quick.m_bForward = false;
  quick.m_bTakesForward = names == QuickNames::QUICK_ANY;
  quick.m_nNames = 0;
  CQuickState state;
  // A '<' or '>' first takes all that follows: the last to be worked out.
  CQuickPending bottom{ExprOp::EXPR_NUMBER, PREC_LOW_HIGH};
  const bool hasBottom = p != end && (*p == '<' || *p == '>');
  if (hasBottom) {
    bottom.m_eOp = *p == '<' ? ExprOp::EXPR_LOW : ExprOp::EXPR_HIGH;
    ++p;
  }
  // The stacks from here on begin with it.
  const auto pushBottom = [&state, hasBottom, bottom] {
    state.m_nPending = 0;
    if (hasBottom) {
      state.m_pending[state.m_nPending++] = bottom;
    }
  };
  // The first operand: a term, a term after '-' or '~', or a parenthesis
  // round a term after at most one prefix.
  int32_t first = 0;
  const char lead = p != end ? *p : '\0';
  if (p != end && OPERATOR_TABLE[static_cast<uint8_t>(lead)]) {
    ExprOp prefix = ExprOp::EXPR_NUMBER;
    const bool group = lead == '(';
    const char* q = group ? p + 1 : p;
    if (q != end) {
      switch (*q) {
        case '-':
          prefix = ExprOp::EXPR_NEGATE;
          break;
        case '~':
          prefix = ExprOp::EXPR_NOT;
          break;
        case '<':
        case '>':
          if (group && !(end - q >= 2 && q[1] == *q)) {
            prefix = *q == '<' ? ExprOp::EXPR_LOW : ExprOp::EXPR_HIGH;
          }
          break;
        default:
          break;
      }
    }
    q += prefix != ExprOp::EXPR_NUMBER ? 1 : 0;
    if ((!group && prefix == ExprOp::EXPR_NUMBER) || q == end ||
        OPERATOR_TABLE[static_cast<uint8_t>(*q)]) {
      return ReadWithStacks(begin, begin, end, false, star, labels, quick, state);
    }
    p = q;
    if (!ReadQuickTerm(p, begin, end, labels, quick, first)) {
      return false;
    }
    if (group && (p == end || *p != ')')) {
      pushBottom();
      state.m_pending[state.m_nPending++] = CQuickPending{ExprOp::EXPR_NEGATE, PREC_PAREN};
      if (prefix != ExprOp::EXPR_NUMBER) {
        state.m_pending[state.m_nPending++] =
            CQuickPending{prefix, prefix <= ExprOp::EXPR_NOT ? PREC_UNARY : PREC_LOW_HIGH};
      }
      state.m_values[0] = first;
      state.m_nValues = 1;
      return ReadWithStacks(begin, p, end, true, star, labels, quick, state);
    }
    p += group ? 1 : 0;
    if (prefix != ExprOp::EXPR_NUMBER && !ApplyPrefix(prefix, first)) {
      return false;
    }
  } else if (p == end || !ReadQuickTerm(p, begin, end, labels, quick, first)) {
    return false;  // nothing to read, or a term that does not read
  }
  // What is left of it once the terms are worked out.
  const auto finish = [&quick, hasBottom, bottom](int32_t value) {
    quick.m_nValue = value;
    return !hasBottom || ApplyPrefix(bottom.m_eOp, quick.m_nValue);
  };
  if (p == end) {
    return finish(first);
  }
  ExprOp firstOp = ExprOp::EXPR_ADD;
  size_t length = BinaryAt(std::string_view(p, static_cast<size_t>(end - p)), 0, firstOp);
  if (length == 0) {  // a ')' with no '(', or what joins no terms
    return false;
  }
  p += length;
  const CQuickPending firstPending{firstOp, static_cast<int8_t>(PrecedenceOf(firstOp))};
  int32_t second = 0;
  if (p == end || OPERATOR_TABLE[static_cast<uint8_t>(*p)]) {
    pushBottom();
    state.m_pending[state.m_nPending++] = firstPending;
    state.m_values[0] = first;
    state.m_nValues = 1;
    return ReadWithStacks(begin, p, end, false, star, labels, quick, state);
  }
  if (!ReadQuickTerm(p, begin, end, labels, quick, second)) {
    return false;
  }
  if (p == end) {
    int32_t value = 0;
    return Combine(firstOp, first, second, value) == ExprStatus::EXPR_OK && finish(value);
  }
  ExprOp secondOp = ExprOp::EXPR_ADD;
  length = BinaryAt(std::string_view(p, static_cast<size_t>(end - p)), 0, secondOp);
  if (length == 0) {
    return false;
  }
  p += length;
  const CQuickPending secondPending{secondOp, static_cast<int8_t>(PrecedenceOf(secondOp))};
  // The first operator goes before the second when it binds at least as
  // tightly.
  const bool firstBefore = firstPending.m_nPrecedence >= secondPending.m_nPrecedence;
  if (firstBefore && Combine(firstOp, first, second, first) != ExprStatus::EXPR_OK) {
    return false;
  }
  int32_t third = 0;
  const bool atTerm = p != end && !OPERATOR_TABLE[static_cast<uint8_t>(*p)];
  if (atTerm) {
    if (!ReadQuickTerm(p, begin, end, labels, quick, third)) {
      return false;
    }
    if (p == end) {
      int32_t value = 0;
      if (firstBefore) {
        return Combine(secondOp, first, third, value) == ExprStatus::EXPR_OK && finish(value);
      }
      return Combine(secondOp, second, third, second) == ExprStatus::EXPR_OK &&
             Combine(firstOp, first, second, value) == ExprStatus::EXPR_OK && finish(value);
    }
  }
  // The stacks as the general reading holds them by now.
  pushBottom();
  state.m_values[0] = first;
  if (firstBefore) {
    state.m_nValues = 1;
  } else {
    state.m_values[1] = second;
    state.m_nValues = 2;
    state.m_pending[state.m_nPending++] = firstPending;
  }
  state.m_pending[state.m_nPending++] = secondPending;
  if (atTerm) {
    state.m_values[state.m_nValues++] = third;
  }
  return ReadWithStacks(begin, p, end, atTerm, star, labels, quick, state);
}

CMessage ExpressionErrorMessage(ExprStatus status, std::string_view argument) {
  switch (status) {
    case ExprStatus::EXPR_TOO_LARGE:
      return ExpressionTooLargeMessage(argument);
    case ExprStatus::EXPR_DIVIDE_BY_ZERO:
      return ExpressionDividesByZeroMessage(argument);
    case ExprStatus::EXPR_SHIFT_RANGE:
      return ExpressionShiftMessage(argument);
    case ExprStatus::EXPR_OK:
    case ExprStatus::EXPR_SYNTAX:
      break;
  }
  return NotAValidExpressionMessage(argument);
}

}  // namespace epromasm
