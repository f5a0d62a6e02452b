// A source assembled by Analyse and read back through its records, for the
// tests of the passes: each stored line's code, message, status and place,
// and each label's uses and definitions, as plain values that compare and
// print.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/analysis.h"
#include "message_line.h"

namespace test {

// A use of a label as a test states it.
struct CRef {
  int32_t m_nLine;  // index among the stored lines
  bool m_bBackward;
  epromasm::RefKind m_eKind;
  int32_t m_nAddress;
  bool operator==(const CRef&) const = default;
};

inline void PrintTo(const CRef& ref, std::ostream* out) {
  *out << "{line " << ref.m_nLine << (ref.m_bBackward ? ", backward" : ", forward") << ", kind "
       << static_cast<int>(ref.m_eKind) << ", address " << ref.m_nAddress << "}";
}

// A definition of a label: the stored line and what it set.
struct CDefinition {
  int32_t m_nLine;
  int32_t m_nAddress;
  bool operator==(const CDefinition&) const = default;
};

inline void PrintTo(const CDefinition& definition, std::ostream* out) {
  *out << "{line " << definition.m_nLine << ", address " << definition.m_nAddress << "}";
}

// A forward use encoded again: the stored line and its address.
struct CNote {
  int32_t m_nLine;
  int32_t m_nAddress;
  bool operator==(const CNote&) const = default;
};

inline void PrintTo(const CNote& note, std::ostream* out) {
  *out << "{line " << note.m_nLine << ", address " << note.m_nAddress << "}";
}

// The lines, each ended by a newline, as a source file has them: an empty
// line is then a line too.
inline std::string SourceOf(std::initializer_list<std::string_view> lines) {
  std::string source;
  for (const std::string_view line : lines) {
    source.append(line).push_back('\n');
  }
  return source;
}

class CAnalysedProgram {
 public:
  explicit CAnalysedProgram(std::string source)
      : m_analysis(epromasm::Analyse(std::move(source))) {}

  const epromasm::CAnalysis& GetAnalysis() const { return m_analysis; }
  // For a test that carries out a step of the passes again on the records.
  epromasm::CAnalysis& GetAnalysis() { return m_analysis; }

  size_t LineCount() const { return m_analysis.m_lines.GetSize(); }
  std::vector<int> Code(size_t line) const {
    const std::span<const uint8_t> code = m_analysis.m_lines.GetCode(line);
    return std::vector<int>(code.begin(), code.end());
  }
  // The line's message as the listing shows it; empty when it has none.
  std::string Error(size_t line) const {
    const epromasm::CLineMessage* message = m_analysis.m_lines.GetMessage(line);
    return message == nullptr ? std::string() : epromasm::ListingMessageLine(message->m_message);
  }
  epromasm::LineStatus Status(size_t line) const {
    return m_analysis.m_lines.ElementAt(line).GetStatus();
  }
  size_t Length(size_t line) const { return m_analysis.m_lines.ElementAt(line).GetLength(); }
  int32_t Address(size_t line) const { return m_analysis.m_lines.ElementAt(line).GetAddress(); }
  int32_t SourceLine(size_t line) const {
    return m_analysis.m_lines.ElementAt(line).GetSourceLine();
  }
  std::string_view Text(size_t line) const { return m_analysis.GetLineText(line); }
  // Where a line after the last stored one would be placed.
  int32_t NextAddress() const {
    if (LineCount() == 0) {
      ADD_FAILURE() << "no stored line";
      return 0;
    }
    const size_t last = LineCount() - 1;
    return epromasm::AddToAddress(Address(last), Length(last));
  }

  const epromasm::CLabelTable& Labels() const { return m_analysis.m_labels; }
  std::optional<int32_t> LookupLabel(std::string_view name) const {
    return m_analysis.m_labels.LookupLabel(name);
  }
  // The names in table order: the order they first occurred.
  std::vector<std::string> LabelNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < m_analysis.m_labels.GetSize(); ++i) {
      names.emplace_back(m_analysis.m_labels.ElementAt(i).GetName());
    }
    return names;
  }

  // The uses of the label; each must name its table entry and stand where
  // its line has the name.
  std::vector<CRef> Refs(std::string_view name) const {
    const epromasm::CLabelTable& labels = m_analysis.m_labels;
    const epromasm::CLabel* label = labels.FindLabel(name);
    EXPECT_NE(label, nullptr) << name;
    std::vector<CRef> refs;
    if (label == nullptr) {
      return refs;
    }
    for (const epromasm::CLabelRef& ref : labels.GetRefs(*label)) {
      EXPECT_EQ(ref.m_nLabel, labels.FindIndex(name)) << name;
      const std::string_view text = Text(static_cast<size_t>(ref.m_nLine));
      EXPECT_TRUE(ref.m_nColumn <= text.size() && text.substr(ref.m_nColumn).starts_with(name))
          << name << " at column " << ref.m_nColumn << " of \"" << text << "\"";
      refs.push_back({ref.m_nLine, ref.m_bBackward, ref.m_eKind, ref.m_nAddress});
    }
    return refs;
  }

  // The label's definitions in the order of the text.
  std::vector<CDefinition> Definitions(std::string_view name) const {
    const epromasm::CLabelTable& labels = m_analysis.m_labels;
    const size_t index = labels.FindIndex(name);
    EXPECT_NE(index, epromasm::CLabelTable::NO_LABEL) << name;
    std::vector<CDefinition> definitions;
    for (size_t i = 0; i < labels.GetDefinitionCount(); ++i) {
      const epromasm::CLabelDefinition& definition = labels.DefinitionAt(i);
      if (definition.m_nLabel == index) {
        definitions.push_back({definition.m_nLine, definition.m_nAddress});
      }
    }
    return definitions;
  }

  std::vector<CNote> Notes() const {
    std::vector<CNote> notes;
    for (const epromasm::CForwardNote& note : m_analysis.m_notes) {
      notes.push_back({note.m_nLine, note.m_nAddress});
    }
    return notes;
  }

 private:
  epromasm::CAnalysis m_analysis;
};

}  // namespace test
