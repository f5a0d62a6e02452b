// The record that carries one source line through the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "source/short_text.h"

class CLabelTable;
struct InstructionEntry;

enum LineStatus : int32_t {
  LINE_OK = 0,           // no error; a warning text may still be present
  LINE_RANGE_ERROR = 1,  // an immediate value too large
  LINE_ERROR = 2,        // any other error
};

enum ParseState : int32_t {
  PARSE_LABEL = 0,
  PARSE_MNEMONIC = 1,
  PARSE_ARGUMENT = 2,
  PARSE_COMMENT = 3,
  PARSE_DONE = 5,
};

// A piece of the record's own text. Tokens are kept as offsets into the text
// rather than as strings of their own: a copy stays valid, and a million
// records fit in memory.
struct CTextSpan {
  uint8_t m_nStart = 0;
  uint8_t m_nLength = 0;
};

class CSourceLine {
 public:
  static constexpr int CODE_CAPACITY = 8;
  // A line holds at most 255 characters, as the source is read; a longer
  // text is cut there, so token offsets fit in a byte.
  static constexpr size_t TEXT_CAPACITY = 255;

  CSourceLine() = default;
  // Splits the line, defines its label in `labels` at `origin` (when not -1)
  // or `address`, and encodes it.
  CSourceLine(std::string_view text, CLabelTable& labels, int32_t lineIndex, int32_t address,
              int32_t origin);

  // Encodes the mnemonic and argument; returns the number of code bytes.
  // lineIndex -1 records no label use; address -2 keeps the stored address.
  int32_t Assemble(CLabelTable& labels, int32_t lineIndex, int32_t address);

  std::string_view GetText() const { return m_strText.View(); }
  std::string_view GetError() const { return m_strError.View(); }
  const uint8_t* GetCode() const { return m_byCode; }
  int32_t GetLength() const { return m_nLength; }
  int32_t GetStatus() const { return m_nStatus; }
  int32_t GetOrigin() const { return m_nOrigin; }

  // Replaces the line's message; a later message always wins.
  void SetError(std::string_view text, int32_t status);

  // What the tokenizer and encoder found, for inspection.
  std::string_view GetLine() const { return Slice(m_strLine); }
  std::string_view GetLabel() const { return Slice(m_strLabel); }
  std::string_view GetMnemonic() const { return Slice(m_strMnemonic); }
  std::string_view GetArgument() const { return Slice(m_strArgument); }
  std::string_view GetComment() const { return Slice(m_strComment); }
  int32_t GetState() const { return m_nState; }
  int32_t GetAddress() const { return m_nAddress; }

 private:
  std::string_view Slice(CTextSpan span) const {
    return m_strText.View().substr(span.m_nStart, span.m_nLength);
  }
  // Every token is a piece of the text; its offset locates it there.
  CTextSpan SpanOf(std::string_view piece) const {
    return CTextSpan{static_cast<uint8_t>(piece.data() - m_strText.Data()),
                     static_cast<uint8_t>(piece.size())};
  }

  // Tokenizer.
  void Scan(CLabelTable& labels, int32_t address, int32_t origin);
  void TakeToken(std::string_view token, bool hasColon, std::string_view place, CTextSpan& field);
  void DefineLabel(CLabelTable& labels, int32_t address, int32_t origin);

  // Encoder.
  int32_t ClassifyArgument() const;
  void EvaluateDirectPage(CLabelTable& labels, int32_t lineIndex, int32_t& value);
  void EvaluateImmediate(CLabelTable& labels, int32_t lineIndex, int32_t& value, int32_t& longForm);
  bool FindLabelValue(CLabelTable& labels, std::string_view name, int32_t kind, int32_t lineIndex,
                      int32_t& value);
  void EmitCode(const InstructionEntry& entry, int32_t value, int32_t longForm);
  void EmitImmediate(const InstructionEntry& entry, int32_t value, int32_t longForm);
  void SetCode(uint32_t byte0);
  void SetCode(uint32_t byte0, uint32_t byte1);

  int32_t m_nState = PARSE_LABEL;
  CShortText<20> m_strText;  // the line exactly as read
  CTextSpan m_strLine;       // the text without its leading white space
  CTextSpan m_strLabel;      // label name without its colon
  CTextSpan m_strMnemonic;
  CTextSpan m_strArgument;
  CTextSpan m_strComment;
  CShortText<8> m_strError;  // error or warning text; empty when none
  uint8_t m_byCode[CODE_CAPACITY] = {};
  int32_t m_nLength = 0;
  int32_t m_nAddress = 0;  // the address label uses are recorded with
  int32_t m_nOrigin = 0;   // -1 unless this line starts a new origin
  int32_t m_nStatus = LINE_OK;
};
