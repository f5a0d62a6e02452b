#include "lsp/completion.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/hex.h"
#include "encoder/instruction_table.h"
#include "lsp/document_symbols.h"
#include "lsp/listing_text.h"
#include "source/characters.h"

namespace epromasm {

namespace {

// The rows the encoder finds for the mnemonic, from its index: its first of
// each type, in the order of the table.
std::vector<const InstructionEntry*> RowsOf(std::string_view mnemonic) {
  std::vector<const InstructionEntry*> rows;
  const CMnemonicRows* found = FindMnemonicRows(mnemonic);
  if (found == nullptr) {
    return rows;
  }
  for (size_t type = 0; type < ADDRESSING_TYPE_COUNT; ++type) {
    const InstructionEntry& row = found->OfType(static_cast<AddressingType>(type));
    if (row.m_eType != AddressingType::EndOfList) {
      rows.push_back(&row);
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Where the word being typed stands, read from the characters left of it
// as the assembler splits a line: a first token that ends in ':' is a
// label, ';' starts a comment.
enum class WordPlace : uint8_t {
  PLACE_MNEMONIC,  // the first token, or the one after a label
  PLACE_ARGUMENT,
  PLACE_COMMENT,  // or past the argument
};

struct CWordContext {
  WordPlace m_ePlace = WordPlace::PLACE_MNEMONIC;
  std::string_view m_strMnemonic;
};

CWordContext ReadContext(std::string_view before) {
  CWordContext context;
  size_t p = 0;
  while (p < before.size() && IsWhiteSpace(before[p])) {
    ++p;
  }
  bool labelPlace = true;
  size_t tokens = 0;
  for (;;) {
    while (p < before.size() && IsBlank(before[p])) {
      ++p;
    }
    if (p == before.size()) {
      return context;
    }
    if (before[p] == ';') {
      context.m_ePlace = WordPlace::PLACE_COMMENT;
      return context;
    }
    const size_t start = p;
    while (p < before.size() && !IsBlank(before[p])) {
      ++p;
    }
    const std::string_view token = before.substr(start, p - start);
    if (labelPlace && token.ends_with(':')) {
      labelPlace = false;
      continue;
    }
    labelPlace = false;
    if (++tokens == 1) {
      context.m_strMnemonic = token;
      context.m_ePlace = WordPlace::PLACE_ARGUMENT;
    } else {
      context.m_ePlace = WordPlace::PLACE_COMMENT;
    }
  }
}

// The kind and the detail of each label: those of the definition that
// gave it its value, the last one.
struct CLabelShown {
  int32_t m_nKind = LSP_COMPLETION_FUNCTION;
  std::string m_strDetail;
};

std::vector<CLabelShown> ShowLabels(const CLabelTable& labels) {
  std::vector<CLabelShown> shown(labels.GetSize());
  for (size_t i = 0; i < labels.GetDefinitionCount(); ++i) {
    const CLabelDefinition& definition = labels.DefinitionAt(i);
    CLabelShown& label = shown[definition.m_nLabel];
    label.m_strDetail = DescribeDefinition(definition);
    switch (definition.m_eKind) {
      case DefinitionKind::DEF_CODE:
        label.m_nKind = LSP_COMPLETION_FUNCTION;
        break;
      case DefinitionKind::DEF_BYTE:
        label.m_nKind = LSP_COMPLETION_VARIABLE;
        break;
      case DefinitionKind::DEF_EQU:
        label.m_nKind = LSP_COMPLETION_CONSTANT;
        break;
    }
  }
  return shown;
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

// Every defined label, replacing [start, end); with `smallFirst` those whose
// value fits in 4 bits sort first, as a DirectPage operand wants them.
void AddLabels(CJson& items, const CDocument& document, uint32_t line, size_t start, size_t end,
               bool smallFirst) {
  const CLabelTable& labels = document.GetAnalysis().m_labels;
  const std::vector<CLabelShown> shown = ShowLabels(labels);
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    if (!label.IsDefined() || label.GetName().empty()) {
      continue;
    }
    CJson item = Item(label.GetName(), shown[i].m_nKind, shown[i].m_strDetail,
                      TextEdit(document, line, start, end, label.GetName()));
    if (smallFirst) {
      const bool small = label.GetAddress() >= 0 && label.GetAddress() <= 15;
      std::string sortText(1, small ? '0' : '1');
      item["sortText"] = sortText.append(label.GetName());
    }
    items.push_back(std::move(item));
  }
}

// What an operand or a value reads as an operator of an expression.
constexpr std::string_view OPERATOR_CHARACTERS = "+-*/%<>&|^~()";

// The name being typed after the last operator of the word: what a label
// replaces there. Nothing when the word holds no operator.
std::optional<size_t> NameAfterOperator(const CWord& word) {
  const size_t last = word.m_strText.find_last_of(OPERATOR_CHARACTERS);
  if (last == std::string_view::npos) {
    return std::nullopt;
  }
  return word.m_nStart + last + 1;
}

// Labels for an operand; "[i]" where the mnemonic has an Indirect row, and
// only that after a '['. In a .BYTE line, the item after the last comma;
// after an operator of an expression, the name after it. A value of .EQU,
// .ORG or .SIZE is offered names after an operator.
void AddOperands(CJson& items, const CDocument& document, uint32_t line, const CWord& word,
                 size_t end, std::string_view mnemonic) {
  const std::optional<size_t> afterOperator = NameAfterOperator(word);
  if (mnemonic == ".BYTE") {
    const size_t comma = word.m_strText.rfind(',');
    size_t start = comma == std::string_view::npos ? word.m_nStart : word.m_nStart + comma + 1;
    if (afterOperator && *afterOperator > start) {
      start = *afterOperator;
    }
    AddLabels(items, document, line, start, end, false);
    return;
  }
  if (mnemonic == ".EQU" || mnemonic == ".ORG" || mnemonic == ".SIZE") {
    if (afterOperator) {
      AddLabels(items, document, line, *afterOperator, end, false);
    }
    return;
  }
  const std::vector<const InstructionEntry*> rows = RowsOf(mnemonic);
  const auto has = [&rows](AddressingType type) {
    return std::any_of(rows.begin(), rows.end(),
                       [type](const InstructionEntry* row) { return row->m_eType == type; });
  };
  const bool immediate = word.m_strText.starts_with('#');
  if (afterOperator && !word.m_strText.starts_with('[')) {
    if (has(AddressingType::Immediate) || has(AddressingType::DirectPage)) {
      AddLabels(items, document, line, *afterOperator, end, false);
    }
    return;
  }
  if (!word.m_strText.starts_with('[') &&
      (has(AddressingType::Immediate) || has(AddressingType::DirectPage))) {
    AddLabels(items, document, line, word.m_nStart + (immediate ? 1 : 0), end,
              !immediate && has(AddressingType::DirectPage));
  }
  if (has(AddressingType::Indirect) && !immediate) {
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
  const CLinePlace place = document.FindPlace(position);
  const uint32_t line = place.m_nLine;
  const size_t column = place.m_nColumn;
  const std::string_view prefix = document.GetLine(line).substr(0, column);
  const CWord word = WordBefore(prefix);
  // The tokens before the word say which field it is.
  const CWordContext context = ReadContext(prefix.substr(0, word.m_nStart));
  CJson items = CJson::array();
  if (context.m_ePlace == WordPlace::PLACE_COMMENT || word.m_strText.starts_with(';') ||
      word.m_strText.ends_with(':')) {
    // nothing: a comment, or a label being defined
  } else if (word.m_strText.starts_with('.')) {
    AddDirectives(items, document, line, word, column);
  } else if (context.m_ePlace == WordPlace::PLACE_MNEMONIC) {
    AddMnemonics(items, document, line, word, column);
    AddDirectives(items, document, line, word, column);
  } else {
    AddOperands(items, document, line, word, column, context.m_strMnemonic);
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

}  // namespace epromasm
