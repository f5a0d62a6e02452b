#include "disassembler/disassembler.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/messages.h"
#include "disassembler/decoder.h"
#include "disassembler/image_files.h"
#include "encoder/assemble.h"

namespace epromasm {

namespace {

constexpr uint8_t ERASED_BYTE = 0xFF;
constexpr size_t LARGE_MEMORY = 16384;
// The columns of the bundled example: label, instruction, comment.
constexpr size_t INSTRUCTION_COLUMN = 8;
constexpr size_t COMMENT_COLUMN = 24;
// Header lines stay well inside the assembler's 255 characters a line.
constexpr size_t SHOWN_NAME_LIMIT = 160;

struct CPlaced {
  size_t m_nAddress;
  CDecodedInstruction m_decoded;
  bool m_bStartsRun;  // erased cells, or nothing, come before it
};

// Decodes from the start and hands each instruction to `use`; erased cells
// are skipped, but the second byte of a pair belongs to its instruction
// whatever its value. Decoding is cheap enough to do twice rather than keep.
template <typename Use>
void ForEachInstruction(std::span<const uint8_t> memory, Use use) {
  bool startsRun = true;
  for (size_t address = 0; address < memory.size();) {
    if (memory[address] == ERASED_BYTE) {
      startsRun = true;
      ++address;
      continue;
    }
    const CPlaced line{address, DecodeAt(memory, address), startsRun};
    use(line);
    startsRun = false;
    address += line.m_decoded.m_nLength;
  }
}

// The addresses that get a label: starts of decoded instructions that a
// two-byte ldj loads.
std::vector<bool> LabelledAddresses(std::span<const uint8_t> memory) {
  std::vector<bool> starts(memory.size(), false);
  std::vector<size_t> targets;
  ForEachInstruction(memory, [&](const CPlaced& line) {
    starts[line.m_nAddress] = true;
    if (line.m_decoded.LoadsAddress()) {
      targets.push_back(static_cast<size_t>(line.m_decoded.m_nValue));
    }
  });
  std::vector<bool> labelled(memory.size(), false);
  for (const size_t target : targets) {
    if (target < memory.size() && starts[target]) {
      labelled[target] = true;
    }
  }
  return labelled;
}

// One line of the source, built in place: lines are short and many.
class CLine {
 public:
  void Add(std::string_view text) {
    const size_t count = std::min(text.size(), m_chars.size() - m_nUsed);
    std::copy_n(text.begin(), count, m_chars.begin() + static_cast<std::ptrdiff_t>(m_nUsed));
    m_nUsed += count;
  }
  void Add(char c) { Add(std::string_view(&c, 1)); }
  void AddHex(uint32_t value, size_t digits) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    for (size_t digit = digits; digit > 0; --digit) {
      Add(DIGITS[(value >> (4 * (digit - 1))) & 0xF]);
    }
  }
  void AddLabel(size_t address) {
    Add('L');
    AddHex(static_cast<uint32_t>(address), 4);
  }
  // At least one blank, then on to the column.
  void PadTo(size_t column) {
    do {
      Add(' ');
    } while (m_nUsed < column);
  }
  std::string_view Text() const { return std::string_view(m_chars.data(), m_nUsed); }

 private:
  std::array<char, 128> m_chars = {};  // the longest line has some 100 characters
  size_t m_nUsed = 0;
};

// The label is used only when the encoder, knowing the label's address,
// gives the same two bytes for it.
bool LabelGivesCode(const CDecodedInstruction& decoded, std::string_view label) {
  struct CDefinition {
    std::string_view m_strName;
    int32_t m_nAddress;
  };
  const CDefinition definition{label, decoded.m_nValue};
  const auto lookup = [&definition](std::string_view name) {
    return name == definition.m_strName ? std::optional<int32_t>(definition.m_nAddress)
                                        : std::nullopt;
  };
  const CEncoding code = Assemble(decoded.Mnemonic(), label, lookup, EncodingPass::PASS_FORWARD);
  return code.m_eStatus == LineStatus::LINE_OK && code.m_strMessage.empty() &&
         code.m_nLength == decoded.m_nLength && code.m_byCode == decoded.m_byCode;
}

void AppendInstruction(std::string& text, const CPlaced& line, bool labelled,
                       const std::vector<bool>& labels) {
  const CDecodedInstruction& decoded = line.m_decoded;
  CLine out;
  if (labelled) {
    out.AddLabel(line.m_nAddress);
    out.Add(':');
  }
  out.PadTo(INSTRUCTION_COLUMN);
  out.Add(decoded.Mnemonic());
  std::string_view argument = decoded.m_strArgument;
  CLine label;
  if (decoded.LoadsAddress() && labels[static_cast<size_t>(decoded.m_nValue)]) {
    label.AddLabel(static_cast<size_t>(decoded.m_nValue));
    if (LabelGivesCode(decoded, label.Text())) {
      argument = label.Text();
    }
  }
  if (!argument.empty()) {
    out.Add(' ');
    out.Add(argument);
  }
  out.PadTo(COMMENT_COLUMN);
  out.Add("; ");
  out.AddHex(static_cast<uint32_t>(line.m_nAddress), 4);
  out.Add(':');
  for (size_t j = 0; j < decoded.m_nLength; ++j) {
    out.Add(' ');
    out.AddHex(decoded.m_byCode[j], 2);
  }
  std::string_view separator = "  ";
  if (decoded.m_bNotInstruction) {
    out.Add(separator);
    out.Add("not an instruction");
    separator = "; ";
  }
  if (decoded.m_bCut) {
    out.Add(separator);
    out.Add("a two-byte form cut by the end of memory");
  }
  out.Add('\n');
  text += out.Text();
}

// A name in a comment: control characters would end the line, and the two
// directive names would turn the whole line into a directive.
std::string CommentSafe(std::string_view name) {
  if (name.size() > SHOWN_NAME_LIMIT) {
    name = name.substr(name.size() - SHOWN_NAME_LIMIT);
  }
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const std::string_view rest = name.substr(i);
    if (c < 0x20 || c == 0x7F || rest.starts_with(".ORG") || rest.starts_with(".SIZE")) {
      text += "\\x" + HexText(c, 2);
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

void AppendHeader(std::string& text, std::span<const uint8_t> memory, std::string_view base) {
  const std::string name = CommentSafe(base);
  text += "; Read back from " + name + ".t7, .p7, .u7 and .r7, " +
          std::to_string(memory.size() / IMAGE_FILE_EXTENSIONS.size()) + " bytes each:\n";
  text += "; a program memory of " + std::to_string(memory.size()) +
          " bytes. Erased cells (FF) are left out.\n";
  if (memory.size() == LARGE_MEMORY) {
    text += "        .SIZE 16384\n";
  }
}

}  // namespace

std::string DisassembleMemory(std::span<const uint8_t> memory, std::string_view base) {
  const std::vector<bool> labelled = LabelledAddresses(memory);
  std::string text;
  // Lines are some 30 to 45 characters; most cells start one.
  text.reserve(memory.size() * 32);
  AppendHeader(text, memory, base);
  ForEachInstruction(memory, [&](const CPlaced& line) {
    if (line.m_bStartsRun) {
      text += "        .ORG $";
      AppendHex(text, static_cast<uint32_t>(line.m_nAddress), 4);
      text += '\n';
    }
    AppendInstruction(text, line, labelled[line.m_nAddress], labelled);
  });
  return text;
}

int RunDisassembler(const std::string& base, std::ostream& out, std::ostream& err) {
  const CImageSet images = ReadImageSet(base);
  if (!images.m_problems.empty()) {
    for (const std::string& problem : images.m_problems) {
      err << problem << "\n";
    }
    return DISASSEMBLE_BAD_INPUT;
  }
  out << DisassembleMemory(images.m_byMemory, base);
  if (!out.flush()) {
    err << SOURCE_NOT_WRITTEN_MESSAGE << "\n";
    return DISASSEMBLE_BAD_INPUT;
  }
  return DISASSEMBLE_DONE;
}

}  // namespace epromasm
