// The two stored lines that hold data rather than an instruction: .EQU
// gives its label a value in place of an address, .BYTE places bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "encoder/assemble.h"
#include "source/line_status.h"
#include "source/text_span.h"

namespace epromasm {

inline constexpr std::string_view EQU_MNEMONIC = ".EQU";
inline constexpr std::string_view BYTE_MNEMONIC = ".BYTE";
inline constexpr std::string_view INCLUDE_MNEMONIC = ".INCLUDE";
inline constexpr std::string_view INCBIN_MNEMONIC = ".INCBIN";

enum class DataLine : uint8_t {
  DATA_NONE,  // an instruction, or no mnemonic
  DATA_EQU,
  DATA_BYTE,
  DATA_INCLUDE,  // another file's lines follow; the line has no code
  DATA_INCBIN,   // a file's bytes are the line's code
};

// Which data line a mnemonic names. Every line asks, so an instruction's
// mnemonic is told apart by its first character alone.
inline DataLine DataLineOf(std::string_view mnemonic) {
  if (mnemonic.empty() || mnemonic.front() != '.') {
    return DataLine::DATA_NONE;
  }
  if (mnemonic == EQU_MNEMONIC) {
    return DataLine::DATA_EQU;
  }
  if (mnemonic == BYTE_MNEMONIC) {
    return DataLine::DATA_BYTE;
  }
  if (mnemonic == INCLUDE_MNEMONIC) {
    return DataLine::DATA_INCLUDE;
  }
  return mnemonic == INCBIN_MNEMONIC ? DataLine::DATA_INCBIN : DataLine::DATA_NONE;
}

// What an .EQU line gives its label.
struct CEquValue {
  bool m_bTaken = false;  // false: the line is an error and its label keeps the line's address
  int32_t m_nValue = 0;
  CMessage m_message;  // the error when not taken
  MessageField m_eField = MessageField::FIELD_ARGUMENT;
  // The names the value used, each a piece of the argument, in written
  // order; none when a name was not defined before the line.
  std::vector<std::string_view> m_uses;
  bool m_bExpression = false;  // the value was read as an expression
  CExpression m_expression;
};

// The value is a number as directive values are written, and fits in 32
// bits; a name is no value.
CEquValue EvaluateEqu(bool hasLabel, std::string_view argument);
// The same, where a name defined before the line (one `labels` has) gives
// its value, and an expression is worked out with `address` for its '*'.
CEquValue EvaluateEqu(bool hasLabel, std::string_view argument, const CLabelLookup& labels,
                      int32_t address);

// What a directive's or an .EQU's value word gives when it is not a plain
// number: an expression or a plain name, whose names must all be defined
// by now. The first problem met decides.
enum class ValueProblem : uint8_t {
  VALUE_OK,
  VALUE_NOT_A_NUMBER,  // a plain text that no defined name has: today's refusal
  VALUE_EXPRESSION,    // the expression failed: m_eStatus says how
  VALUE_UNDEFINED,     // m_strName is not defined before the line
};

struct CNamedValue {
  ValueProblem m_eProblem = ValueProblem::VALUE_OK;
  ExprStatus m_eStatus = ExprStatus::EXPR_OK;
  int32_t m_nValue = 0;
  std::string_view m_strName;            // the name not defined
  std::vector<std::string_view> m_uses;  // pieces of the word, in written order
  bool m_bExpression = false;
  CExpression m_expression;
};

// `word` is no number of the language (ReadNumber found it malformed).
CNamedValue EvaluateNamedValue(std::string_view word, const CLabelLookup& labels, int32_t address);

// A name item of a .BYTE line: the use it makes, and which byte it fills.
struct CByteUse {
  std::string_view m_strName;  // a piece of the argument
  uint32_t m_nOffset = 0;      // the item's byte, counted from the line's first
  bool m_bExpression = false;  // a name inside an item that is an expression
};

// An item read as an expression.
struct CByteExpression {
  CTextSpan m_spanItem;  // in the argument
  CExpression m_expression;
  bool m_bForward = false;  // a name of it is not defined yet: its byte is 0 for now
  CExprValue m_value;       // when it was worked out
};

struct CByteEncoding {
  std::vector<uint8_t> m_byCode;  // one byte per item; empty when the line is an error
  LineStatus m_eStatus = LineStatus::LINE_OK;
  CMessage m_message;
  MessageField m_eField = MessageField::FIELD_ARGUMENT;
  // The item the message is about, in the argument; empty when it is about
  // the field as a whole.
  CTextSpan m_spanItem;
  // Item order, up to the first item that fails; a name item that fails
  // by its value still makes its use, as an instruction's label does.
  std::vector<CByteUse> m_uses;
  std::vector<CByteExpression> m_expressions;  // item order, as far as the items were read
};

// The argument split at commas, each item a number or a name (a defined
// label's value, or 0 for one defined further down); the items are
// evaluated left to right up to the first that fails.
// With `numbers`, the items read as numbers are added to it, as pieces of
// the argument, for an editor to show.
// An item that is an expression has `address` for its '*'.
CByteEncoding EncodeBytes(std::string_view argument, const CLabelLookup& labels,
                          std::vector<CTextSpan>* numbers = nullptr, int32_t address = 0);

// A .BYTE value takes one byte: from -128 (two's complement) to 255.
constexpr bool FitsInByte(int32_t value) {
  return value >= -128 && value <= 255;
}

}  // namespace epromasm
