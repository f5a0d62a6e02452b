// One stored line through the first pass, and a forward use encoded again
// in the forward pass: the thin steps that carry an encoding into the line
// list and a label use into the label table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "assembly/kept_expression.h"
#include "assembly/line_syntax.h"
#include "source/source_line_array.h"
#include "symbols/label_table.h"

namespace epromasm {

// Splits the line, places it at `address`, defines its label there, encodes
// its instruction and records the label use it makes; the record is
// appended to `lines`. An .EQU line defines its label with its value
// instead and has no code; a .BYTE line has a byte per item and records a
// use per name item. `text` is the line, followed in memory by its newline,
// the '\r' of a CRLF or the NUL that ends the text (as a line of a
// std::string is); `range` is where it stands in the run's source (label
// names are views into it), `sourceLine` its physical number. Returns the
// record's index. With `syntax`, the line's fields are kept there too, for
// an editor. With `kept`, an operand expression with a forward name is kept
// there as read, for ReencodeKeptExpression.
size_t AssembleLine(std::string_view text, CTextRange range, int32_t address, int32_t sourceLine,
                    CSourceLineArray& lines, CLabelTable& labels, CLineSyntaxTable* syntax,
                    CKeptExpressions* kept = nullptr);

// Encodes a forward use of `label` again from the row and form its first
// encoding chose (or, for a .BYTE item, its byte) and the label's final
// address, without reading the text again. Only a line without an error gets new code; a message of
// the first encoding stays unless the new one replaces it. A name that no line defines makes the
// line an error. `text` is the referring line's, for where a message points.
void ReencodeForwardUse(const CLabelRef& ref, const CLabel& label, std::string_view text,
                        CSourceLineArray& lines);

// The row and form of an instruction's use, as the forward pass encodes it
// again: row << 1 | long form, in the low byte of its fixup (rows are fewer
// than 2^7). The fixup's higher bits say what else it is (IsExpressionFixup).
inline uint32_t PackFixup(uint8_t row, bool longForm) {
  return (uint32_t{row} << 1) | (longForm ? 1u : 0u);
}
inline uint32_t PackFixup(const CKeptExpression& kept) {
  return PackFixup(kept.m_nRow, kept.m_bLongForm);
}
// The row and form of an instruction's fixup that is not kept (IsKeptFixup):
// the low byte alone, whatever its higher bits say.
inline uint8_t FixupRowOf(uint32_t fixup) {
  return static_cast<uint8_t>((fixup & 0xFFu) >> 1);
}
inline bool IsLongFormFixup(uint32_t fixup) {
  return (fixup & 1u) != 0;
}

// Whether a use is of a name inside an expression; its line is then encoded
// again by ReencodeKeptExpression when the expression was kept (the
// fixup's index, KeptIndexOf), by ReencodeForwardExpression otherwise.
bool IsExpressionFixup(uint32_t fixup);
bool IsKeptFixup(uint32_t fixup);
size_t KeptIndexOf(uint32_t fixup);

// Reads the expression of a forward use again from its line and works it
// out with every name's final value (`labels`: the whole table), re-encoding
// the instruction or the .BYTE item as the first pass chose; a value that
// is then refused leaves the line's room erased. With `syntax`, the
// editor's record of the expression gets its value.
void ReencodeForwardExpression(const CLabelRef& ref, const CLabel& label, std::string_view text,
                               const CLabelTable& labels, CSourceLineArray& lines,
                               CLineSyntaxTable* syntax);

// The values of the kept expressions as the forward pass works them out:
// one entry for each kept expression, each worked out once however many
// forward names it holds (unset until then).
using CKeptValues = std::vector<std::optional<CExprValue>>;

// The same for an expression the first pass kept: worked out with every
// name's final value, nothing read again; into `value` the first time, and
// taken from there every other time one of its names asks.
void ReencodeKeptExpression(const CLabelRef& ref, const CLabel& label, const CKeptExpression& kept,
                            std::string_view text, const CLabelTable& labels,
                            CSourceLineArray& lines, CLineSyntaxTable* syntax,
                            std::optional<CExprValue>& value);

// A forward use encoded again the way its fixup says: from the expression
// the first pass kept (in `kept`, with its value in `keptValues`, sized as
// `kept`, once worked out), from its expression read again, or from its row
// and form.
void ReencodeForwardRef(const CLabelRef& ref, const CLabel& label, std::string_view text,
                        const CLabelTable& labels, const CKeptExpressions& kept,
                        CKeptValues& keptValues, CSourceLineArray& lines, CLineSyntaxTable* syntax);

}  // namespace epromasm
