// Arbitrary lines through the first pass's per-line steps, all sharing one
// label table as the lines of a run do, then the forward uses encoded again
// as the forward-reference pass does. The records must stay within their
// invariants on every line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/line_assembly.h"
#include "encoder/data_lines.h"
#include "source/line_splitter.h"
#include "source/numeric.h"
#include "source/source_line_array.h"
#include "source/tokenizer.h"
#include "symbols/label_table.h"

namespace {

using namespace epromasm;

// An input starting with this byte carries a start address in its next four
// bytes, so that negative and wrapping addresses are reached; no source text
// starts with it.
constexpr uint8_t PLACEMENT_MARK = 0xFF;

[[noreturn]] void Fail(size_t lineIndex, const char* what) {
  std::fprintf(stderr, "line_fuzzer: line %zu: %s\n", lineIndex, what);
  std::abort();
}

// After the forward pass a line whose label no line defines keeps the code
// of value 0 beside its error, as the listing shows it. Only a .BYTE line
// has more than two bytes: one per item of its argument.
void CheckRecord(const CSourceLineArray& lines, size_t i, std::string_view text,
                 bool resolved = false) {
  const CSourceLine& line = lines.ElementAt(i);
  const size_t length = line.GetLength();
  const LineStatus status = line.GetStatus();
  if (lines.GetCode(i).size() != length) {
    Fail(i, "the code is not as long as the record says");
  }
  const CLineFields fields = TokenizeLine(text);
  const DataLine data = DataLineOf(fields.m_spanMnemonic.Of(text));
  if (data == DataLine::DATA_BYTE) {
    const std::string_view argument = fields.m_spanArgument.Of(text);
    const size_t items = static_cast<size_t>(std::count(argument.begin(), argument.end(), ',')) + 1;
    if (length != 0 && length != items) {
      Fail(i, "a .BYTE line without one byte per item");
    }
  } else if (length > CSourceLine::INLINE_CODE || (data == DataLine::DATA_EQU && length != 0)) {
    Fail(i, "length outside 0 to 2, or an .EQU line with code");
  }
  if (status != LineStatus::LINE_OK && status != LineStatus::LINE_RANGE_ERROR &&
      status != LineStatus::LINE_ERROR) {
    Fail(i, "status outside 0 to 2");
  }
  if (status != LineStatus::LINE_OK && length != 0 &&
      !(resolved && lines.GetMessage(i) != nullptr &&
        lines.GetMessage(i)->m_message.m_eTopic == MessageTopic::TOPIC_UNDEFINED_LABEL)) {
    Fail(i, "a line with an error has code bytes");
  }
  if (status != LineStatus::LINE_OK && lines.GetMessage(i) == nullptr) {
    Fail(i, "a line with an error has no message");
  }
  if (const CLineMessage* message = lines.GetMessage(i)) {
    if (size_t{message->m_span.m_nStart} + message->m_span.m_nLength > text.size()) {
      Fail(i, "a message points past its line");
    }
  }
}

size_t CountReferences(const CLabelTable& labels) {
  size_t count = 0;
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    count += labels.GetRefs(labels.ElementAt(i)).size();
  }
  return count;
}

struct CEncodingSeen {
  LineStatus m_eStatus;
  std::string m_strMessage;
  std::vector<uint8_t> m_byCode;
  bool operator==(const CEncodingSeen&) const = default;
};

CEncodingSeen EncodingOf(const CSourceLineArray& lines, size_t i) {
  const std::span<const uint8_t> code = lines.GetCode(i);
  const CLineMessage* message = lines.GetMessage(i);
  return CEncodingSeen{lines.ElementAt(i).GetStatus(),
                       message == nullptr ? std::string() : message->m_message.m_strText,
                       std::vector<uint8_t>(code.begin(), code.end())};
}

// As the forward pass does: a use in an expression is worked out again
// from the expression, any other from its fixup.
void ReencodeForwardUses(const CLabelTable& labels, const std::vector<std::string_view>& texts,
                         CSourceLineArray& lines, CLineSyntaxTable& syntax) {
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    for (const CLabelRef& ref : labels.GetRefs(label)) {
      if (ref.m_bBackward) {
        continue;
      }
      // The fuzzer's first pass keeps no expressions: each is read again.
      CKeptValues keptValues;
      ReencodeForwardRef(ref, label, texts[static_cast<size_t>(ref.m_nLine)], labels, {},
                         keptValues, lines, &syntax);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t address = 0;
  if (size >= 5 && data[0] == PLACEMENT_MARK) {
    uint32_t start = 0;
    std::memcpy(&start, data + 1, sizeof start);
    address = static_cast<int32_t>(start);
    data += 5;
    size -= 5;
  }

  // Held for the whole run, as the run holds its source: labels are views of it.
  const std::string input(reinterpret_cast<const char*>(data), size);
  CLabelTable labels;
  CSourceLineArray lines;
  std::vector<std::string_view> texts;
  CLineSyntaxTable syntax;
  CLineSplitter splitter(input);
  std::string_view text;
  while (splitter.Next(text)) {
    const CTextRange range{static_cast<uint32_t>(text.data() - input.data()),
                           static_cast<uint32_t>(text.size())};
    const size_t i =
        AssembleLine(text, range, address, splitter.GetLineNumber(), lines, labels, &syntax);
    CheckRecord(lines, i, text);
    const CSourceLine& line = lines.ElementAt(i);
    if (line.GetTextRange().m_nOffset != range.m_nOffset ||
        line.GetTextRange().m_nLength != range.m_nLength) {
      Fail(i, "the record does not hold the text as handed in");
    }
    if (line.GetAddress() != address || line.GetSourceLine() != splitter.GetLineNumber()) {
      Fail(i, "the record does not hold the place as handed in");
    }
    // A label stands for its line's address, or for the value of an .EQU
    // line that has no error: its number, or what its expression gave, which
    // the line's own definition record holds.
    const CLineFields fields = TokenizeLine(text);
    if (fields.m_bHasLabel) {
      int32_t value = address;
      const CNumber number = ReadNumber(fields.m_spanArgument.Of(text));
      if (DataLineOf(fields.m_spanMnemonic.Of(text)) == DataLine::DATA_EQU &&
          line.GetStatus() == LineStatus::LINE_OK) {
        const size_t definitions = labels.GetDefinitionCount();
        const CLabelDefinition* own =
            definitions > 0 ? &labels.DefinitionAt(definitions - 1) : nullptr;
        if (own == nullptr || own->m_nLine != static_cast<int32_t>(i)) {
          Fail(i, "an .EQU line without error that defined nothing");
        }
        value = number.m_eForm == NumberForm::NUMBER_OK ? number.m_nValue : own->m_nAddress;
      }
      if (labels.LookupLabel(fields.m_spanLabel.Of(text)) != value) {
        Fail(i, "the line's label does not stand for its address or its value");
      }
    }
    texts.push_back(text);
    address = static_cast<int32_t>(static_cast<uint32_t>(address) +
                                   static_cast<uint32_t>(line.GetLength()));
  }

  // The re-encoding records nothing, keeps every address, and gives the same
  // result when made twice.
  const size_t labelCount = labels.GetSize();
  const size_t referenceCount = CountReferences(labels);
  std::vector<int32_t> addresses;
  for (const CSourceLine& line : lines) {
    addresses.push_back(line.GetAddress());
  }
  ReencodeForwardUses(labels, texts, lines, syntax);
  std::vector<CEncodingSeen> once;
  for (size_t i = 0; i < lines.GetSize(); ++i) {
    CheckRecord(lines, i, texts[i], true);
    if (lines.ElementAt(i).GetAddress() != addresses[i]) {
      Fail(i, "the re-encoding moved the line's address");
    }
    once.push_back(EncodingOf(lines, i));
  }
  ReencodeForwardUses(labels, texts, lines, syntax);
  for (size_t i = 0; i < lines.GetSize(); ++i) {
    if (!(EncodingOf(lines, i) == once[i])) {
      Fail(i, "a second re-encoding gave another result");
    }
  }
  if (labels.GetSize() != labelCount || CountReferences(labels) != referenceCount) {
    Fail(lines.GetSize(), "the re-encoding changed the label table");
  }
  return 0;
}
