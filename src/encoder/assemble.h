// The encoder: from a mnemonic and its argument to code bytes, as a function
// of them and of the labels known so far.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "encoder/emit_code.h"
#include "encoder/expression.h"
#include "encoder/instruction_table.h"
#include "symbols/label_table.h"

namespace epromasm {

// A view of what tells the address of a defined label, or nothing for a name
// no definition has reached (yet). Like a string_view it does not own what
// it views: it is made for one call of Assemble, where the lookup stands in
// the call, and a run makes that call on every line.
class CLabelLookup {
 public:
  using FFunction = std::optional<int32_t> (*)(std::string_view name);

  template <typename FLookup>
  requires(std::is_class_v<FLookup> && !std::is_same_v<FLookup, CLabelLookup> &&
           std::is_invocable_r_v<std::optional<int32_t>, const FLookup&, std::string_view>)
      CLabelLookup(const FLookup& lookup)  // converts, as a string_view does
      : m_pObject(&lookup), m_pCall(&CallObject<FLookup>) {}
  CLabelLookup(FFunction lookup) : m_pFunction(lookup), m_pCall(&CallFunction) {}

  // The answer crosses the indirect call as one integer: an optional
  // returned from a call goes through memory, which stalls the processor on
  // reading it back, and every operand is looked up. A lookup with a
  // Search(name) answers in these terms itself, and can then also tell a
  // name only used so far (NOT_DEFINED) from one never seen (NOT_FOUND).
  static constexpr int64_t NOT_FOUND = INT64_MIN;
  static constexpr int64_t NOT_DEFINED = INT64_MIN + 1;

  std::optional<int32_t> operator()(std::string_view name) const {
    return AddressOf(m_pCall(*this, name));
  }
  // Whether the name is in the table at all, defined or only used so far; a
  // lookup that cannot tell answers for defined names alone.
  bool Holds(std::string_view name) const { return m_pCall(*this, name) != NOT_FOUND; }
  // The answer in those terms: the address, NOT_DEFINED or NOT_FOUND.
  int64_t Search(std::string_view name) const { return m_pCall(*this, name); }
  // The address such an answer holds, if any.
  static std::optional<int32_t> AddressOf(int64_t found) {
    return found < INT32_MIN ? std::nullopt : std::optional<int32_t>(static_cast<int32_t>(found));
  }

 private:
  static int64_t Pack(std::optional<int32_t> address) { return address ? *address : NOT_FOUND; }

  template <typename FLookup>
  static int64_t CallObject(const CLabelLookup& self, std::string_view name) {
    const FLookup& lookup = *static_cast<const FLookup*>(self.m_pObject);
    if constexpr (requires { lookup.Search(name); }) {
      return lookup.Search(name);
    } else {
      return Pack(lookup(name));
    }
  }
  static int64_t CallFunction(const CLabelLookup& self, std::string_view name) {
    return Pack(self.m_pFunction(name));
  }

  const void* m_pObject = nullptr;
  FFunction m_pFunction = nullptr;
  int64_t (*m_pCall)(const CLabelLookup&, std::string_view);
};

// The first pass's lookup: the label table itself, searched with no
// indirect call. It remembers the entry of the last name it was asked for,
// so that the line records that name's use without a second search; given
// room for one, it reads an operand that is an expression in one pass
// (ReadExpressionQuickly), with '*' at the line's address, so that the line
// is set up once for it as for any other. An expression with a name
// defined further down is read again by the forward pass.
class CFirstPassLookup {
 public:
  CFirstPassLookup(const CLabelTable& labels, int32_t address, CQuickExpression* expression)
      : m_labels(labels), m_nAddress(address), m_pExpression(expression) {}

  // As a CLabelLookup made of it answers (the data lines' readers take one).
  std::optional<int32_t> operator()(std::string_view name) const {
    return CLabelLookup::AddressOf(Search(name));
  }

  // As CLabelLookup answers: the address, or which of the two ways the name
  // has none.
  int64_t Search(std::string_view name) const {
    m_strName = name;
    m_nIndex = m_labels.FindIndex(name);
    if (m_nIndex == CLabelTable::NO_LABEL) {
      return CLabelLookup::NOT_FOUND;
    }
    const CLabel& label = m_labels.ElementAt(m_nIndex);
    return label.IsDefined() ? int64_t{label.GetAddress()} : CLabelLookup::NOT_DEFINED;
  }

  // Where `name` stands if it is the very text last looked up; NO_LABEL
  // otherwise.
  size_t IndexOf(std::string_view name) const {
    return name.data() == m_strName.data() && name.size() == m_strName.size()
               ? m_nIndex
               : CLabelTable::NO_LABEL;
  }

  // Reads the expression into the room given, names defined further down
  // too; false when there is none or the one-pass reading declines.
  bool ReadExpression(std::string_view text) const {
    return m_pExpression != nullptr &&
           ReadExpressionQuickly(text, m_nAddress, m_labels, *m_pExpression, QuickNames::QUICK_ANY);
  }
  const CQuickExpression& Expression() const { return *m_pExpression; }

 private:
  const CLabelTable& m_labels;
  int32_t m_nAddress;
  CQuickExpression* m_pExpression;
  mutable std::string_view m_strName;
  mutable size_t m_nIndex = CLabelTable::NO_LABEL;
};

// Which encoding of a line this is: in the first pass a label that is not
// defined yet may still be defined further down; in the forward pass every
// definition is known.
enum class EncodingPass {
  PASS_FIRST,
  PASS_FORWARD,
};

// Whether an operand that no defined label has is still a name, to be
// defined further down: it holds a letter, and neither starts with '$' (a
// number) nor holds a bracket (an indirect operand).
bool LooksLikeLabel(std::string_view text);

// The row an instruction is encoded with: its mnemonic's row of the
// addressing type its argument's form asks for; nothing for an unknown
// mnemonic or a type the mnemonic does not have.
const InstructionEntry* FindRowFor(std::string_view mnemonic, std::string_view argument);

// Encodes an instruction: finds its row, evaluates the operand (a label from
// `labels`, or a number) and emits the code. An empty mnemonic gives nothing.
// An operand that is an expression gives only m_bExpression and the row
// found for it: the caller reads the expression (from ExpressionStartOf)
// once, works it out and has EncodeExpression give the code.
CEncoding Assemble(std::string_view mnemonic, std::string_view argument, const CLabelLookup& labels,
                   EncodingPass pass);
// The same with the first pass's lookup. An operand that is an expression
// it reads gives the code, m_bReadExpression and the row; the names are in
// the lookup's expression.
CEncoding Assemble(std::string_view mnemonic, std::string_view argument,
                   const CFirstPassLookup& labels, EncodingPass pass);

// Where the expression of an operand starts in its argument: after its '#'.
inline uint32_t ExpressionStartOf(std::string_view argument) {
  return !argument.empty() && argument.front() == '#' ? 1 : 0;
}

// How a use of a name inside an operand expression of that row is recorded.
RefKind ExpressionKindOf(const InstructionEntry& entry);

// Whether an operand expression asks for the row's long form: when it holds
// a name or '*' (not for ldp, which has none to ask for), or a '$' number
// with a leading zero; never for a DirectPage row.
bool ExpressionLongForm(const InstructionEntry& entry, const CExpression& expression);
// The same from what decides it: a '$' number with a leading zero, a '*'
// term and any name.
bool ExpressionLongForm(const InstructionEntry& entry, bool leadingZero, bool hasStar,
                        bool hasNames);

// The code of an instruction whose operand Assemble found an expression,
// with the row it found for it (m_nExpressionRow): `expression` is the
// argument's from ExpressionStartOf, as read; `forward` says a name of it
// is not defined yet (it was taken as 0), `value` is what it was worked out
// to otherwise. (Apart from Assemble, so that the line of every other
// instruction carries nothing of it.)
CEncoding EncodeExpression(const InstructionEntry& entry, std::string_view argument,
                           const CExpression& expression, bool forward, const CExprValue& value,
                           EncodingPass pass);

}  // namespace epromasm
