/*
 * Answers a completion request from the text left of the cursor. CompleteAt cuts that text into
 * the word being typed and the part before it, and the tokenizer's state after the earlier part
 * decides whether directives, mnemonics or operands are offered. RowsOf supplies the table rows
 * behind the mnemonic details, the opcode text and the choice of operands. Columns stay in bytes
 * until TextEdit turns them into a protocol range.
 */
#include "lsp/completion.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/hex.h"
#include "encoder/instruction_table.h"
#include "lsp/listing_text.h"
#include "source/characters.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// The rows the encoder finds for the mnemonic: its first of each type.
std::vector<const InstructionEntry*> RowsOf(std::string_view mnemonic) {
  std::vector<const InstructionEntry*> rows;
  // Marks the types already taken, so a later row of the same type is skipped just as the
  // encoder's first-match lookup skips it. The size check in the condition below guards the index
  // into this array.
  std::array<bool, 8> seen{};
  for (const InstructionEntry& row : INSTRUCTION_TABLE) {
    const auto type = static_cast<size_t>(row.m_eType);
    if (row.m_strMnemonic == mnemonic && row.m_eType != AddressingType::EndOfList &&
        type < seen.size() && !seen[type]) {
      seen[type] = true;
      rows.push_back(&row);
    }
  }
  return rows;
}

// Where the word being typed starts, and what is replaced by an item.
struct CWord {
  size_t m_nStart = 0;  // byte column
  std::string_view m_strText;
};

// The word being typed: from the last blank before the column.
CWord WordBefore(std::string_view prefix) {
  // In "\tjmp l" the walk stops at column 5, giving "l". Right after a blank it does not move, and
  // the word is empty with its start at the cursor.
  size_t start = prefix.size();
  while (start > 0 && !IsBlank(prefix[start - 1])) {
    --start;
  }
  return CWord{start, prefix.substr(start)};
}

// Takes byte columns and lets MakeRange convert them to the client's units. Callers pass the
// cursor as `end`, so text to its right is kept.
CJson TextEdit(const CDocument& document, uint32_t line, size_t start, size_t end,
               std::string_view text) {
  return {{"range", WriteRange(document.MakeRange(line, start, end))}, {"newText", text}};
}

CJson Item(std::string_view label, int32_t kind, std::string detail, CJson edit) {
  return {{"label", label},
          {"kind", kind},
          {"detail", std::move(detail)},
          {"textEdit", std::move(edit)}};
}

void AddDirectives(CJson& items, const CDocument& document, uint32_t line, const CWord& word,
                   size_t end) {
  // The word's start includes the dot, so ".O" is replaced as a whole by a name that brings its
  // own dot.
  for (const CDirectiveItem& directive : LSP_DIRECTIVES) {
    items.push_back(Item(directive.m_strName, LSP_COMPLETION_KEYWORD,
                         std::string(directive.m_strDetail),
                         TextEdit(document, line, word.m_nStart, end, directive.m_strName)));
  }
}

std::string OpcodesText(std::string_view mnemonic) {
  std::string text;
  for (const InstructionEntry* row : RowsOf(mnemonic)) {
    // The separator goes before every entry but the first, so the text has no trailing line break.
    text += text.empty() ? "" : "\n";
    text += AddressingTypeName(row->m_eType);
    text += ": opcode ";
    text += FormatHex(row->m_byOpcode, 2);
  }
  return text;
}

void AddMnemonics(CJson& items, const CDocument& document, uint32_t line, const CWord& word,
                  size_t end) {
  // A mnemonic may have several rows, so names are gathered once each in table order before any
  // item is made.
  std::vector<std::string_view> names;
  for (const InstructionEntry& row : INSTRUCTION_TABLE) {
    if (row.m_eType != AddressingType::EndOfList &&
        std::find(names.begin(), names.end(), row.m_strMnemonic) == names.end()) {
      names.push_back(row.m_strMnemonic);
    }
  }
  for (const std::string_view name : names) {
    CJson item = Item(name, LSP_COMPLETION_KEYWORD, ListMnemonicForms(name),
                      TextEdit(document, line, word.m_nStart, end, name));
    item["documentation"] = OpcodesText(name);
    items.push_back(std::move(item));
  }
}

// Labels for an operand; "[i]" where the mnemonic has an Indirect row.
void AddOperands(CJson& items, const CDocument& document, uint32_t line, const CWord& word,
                 size_t end, std::string_view mnemonic) {
  // An unknown mnemonic has no rows; both tests below then fail and nothing is offered.
  const std::vector<const InstructionEntry*> rows = RowsOf(mnemonic);
  const auto has = [&rows](AddressingType type) {
    return std::any_of(rows.begin(), rows.end(),
                       [type](const InstructionEntry* row) { return row->m_eType == type; });
  };
  // A leading '#' stays in the text and only what follows is replaced. For "\tadd #" the word
  // starts at 5, so the edit starts at 6, which is also its end, and becomes an insertion.
  const size_t start = word.m_nStart + (word.m_strText.starts_with('#') ? 1 : 0);
  if (has(AddressingType::Immediate) || has(AddressingType::DirectPage)) {
    const CLabelTable& labels = document.GetAnalysis().m_labels;
    for (size_t i = 0; i < labels.GetSize(); ++i) {
      const CLabel& label = labels.ElementAt(i);
      // The table can also hold labels that are not defined; those have no address to show and are
      // left out.
      if (label.IsDefined() && !label.GetName().empty()) {
        items.push_back(Item(label.GetName(), LSP_COMPLETION_FUNCTION,
                             FormatLabelAddress(label.GetAddress()),
                             TextEdit(document, line, start, end, label.GetName())));
      }
    }
  }
  // "[i]" replaces the whole word, and after a '#' the operand is already an Immediate one, so it
  // is not offered there.
  if (has(AddressingType::Indirect) && !word.m_strText.starts_with('#')) {
    items.push_back(Item("[i]", LSP_COMPLETION_KEYWORD, "Indirect",
                         TextEdit(document, line, word.m_nStart, end, "[i]")));
  }
}

}  // namespace

std::string ListMnemonicForms(std::string_view mnemonic) {
  std::string text;
  for (const InstructionEntry* row : RowsOf(mnemonic)) {
    text += text.empty() ? "" : ", ";
    text += AddressingTypeName(row->m_eType);
  }
  return text;
}

CJson CompleteAt(const CDocument& document, CPosition position) {
  const uint32_t line = position.m_nLine;
  // The client counts in its own units, so the position becomes a byte column before the line is
  // cut.
  const size_t column = document.FindByteColumnOf(position);
  const std::string_view prefix = document.GetLine(line).substr(0, column);
  const CWord word = WordBefore(prefix);
  // The fields before the word say which one it is.
  const CLineFields fields = TokenizeLine(prefix.substr(0, word.m_nStart));
  // The unfinished word is kept from the tokenizer, so this state tells which field that word
  // would fill. For "\tjmp l" only "\tjmp " is read, which leaves the operand next.
  const ParseState state = fields.m_eState;
  // A word that itself starts with ';' needs its own test, because the text before it is not yet a
  // comment.
  const bool inComment = state == ParseState::PARSE_COMMENT || state == ParseState::PARSE_DONE ||
                         word.m_strText.starts_with(';');
  CJson items = CJson::array();
  if (inComment || word.m_strText.ends_with(':')) {
    // nothing: a comment, or a label being defined
  } else if (word.m_strText.starts_with('.')) {
    AddDirectives(items, document, line, word, column);
  } else if (state == ParseState::PARSE_LABEL || state == ParseState::PARSE_MNEMONIC) {
    AddMnemonics(items, document, line, word, column);
    AddDirectives(items, document, line, word, column);
  } else {
    // The span was measured on a shorter piece of the line, but both pieces begin at column 0, so
    // it fits `prefix` too.
    AddOperands(items, document, line, word, column, fields.m_spanMnemonic.Of(prefix));
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

}  // namespace epromasm
