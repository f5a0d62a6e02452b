#include "disassembler/disassembler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "common/messages.h"
#include "disassembler/decoder.h"
#include "disassembler/image_files.h"
#include "encoder/assemble.h"
#include "encoder/data_lines.h"

namespace epromasm {

namespace {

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
// whatever its value.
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

// One line of the source, built in place: lines are short and many.
class CLine {
 public:
  void Add(std::string_view text) {
    const size_t count = std::min(text.size(), LINE_CAPACITY - m_nUsed);
    std::copy_n(text.begin(), count, m_chars.begin() + static_cast<std::ptrdiff_t>(m_nUsed));
    m_nUsed += count;
  }
  void Add(char c) {
    if (m_nUsed < LINE_CAPACITY) {
      m_chars[m_nUsed++] = c;
    }
  }
  // Every line has an address and its code bytes: no string is made for them.
  // (At most eight digits: an address or a code byte has four or two.)
  void AddHex(uint32_t value, size_t digits) {
    char field[HEX_DIGITS_MAX];
    Add(std::string_view(
        field, PutHex(field, value, std::min(digits, HEX_DIGITS_MAX), '0', HexCase::HEX_UPPER)));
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
  static constexpr size_t LINE_CAPACITY = 128;  // the longest line has some 100 characters
  // Only the first m_nUsed characters are ever read, so the rest is left
  // as it is: a line is built for every instruction.
  std::array<char, LINE_CAPACITY> m_chars;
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
  return code.m_eStatus == LineStatus::LINE_OK && code.m_message.IsEmpty() &&
         code.m_nLength == decoded.m_nLength && code.m_byCode == decoded.m_byCode;
}

// The line with a blank label field; returns where the operand went. A
// byte that no instruction gives is a .BYTE line, which assembles to it
// without a warning.
size_t AppendInstruction(std::string& text, const CPlaced& line) {
  const CDecodedInstruction& decoded = line.m_decoded;
  CLine out;
  out.PadTo(INSTRUCTION_COLUMN);
  size_t argument = 0;
  if (decoded.IsData()) {
    out.Add(BYTE_MNEMONIC);
    out.Add(" $");
    out.AddHex(decoded.m_byCode[0], 2);
  } else {
    out.Add(decoded.Mnemonic());
  }
  if (!decoded.IsData() && !decoded.m_strArgument.empty()) {
    out.Add(' ');
    argument = text.size() + out.Text().size();
    out.Add(decoded.m_strArgument);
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
  return argument;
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
      text += "\\x" + UpperHex(c, 2);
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
  if (memory.size() == static_cast<size_t>(EPROM_LARGE_SIZE)) {
    text += "        .SIZE 16384\n";
  }
}

}  // namespace

// One pass writes every line with its ldj addresses as numbers and a blank
// label field. Then each ldj whose address starts an instruction gets the
// label in place of the number, and the instruction gets the label in its
// field: both are as wide as what they replace, so nothing moves. A label
// of another width, or one the encoder does not turn into the same bytes,
// leaves the number.
std::string DisassembleMemory(std::span<const uint8_t> memory, std::string_view base) {
  constexpr size_t NO_LINE = SIZE_MAX;
  std::string text;
  // Lines are some 30 to 45 characters; most cells start one.
  text.reserve(memory.size() * 32);
  AppendHeader(text, memory, base);
  std::vector<size_t> lineAt(memory.size(), NO_LINE);
  struct CLoad {
    CDecodedInstruction m_decoded;
    size_t m_nArgument;  // where its address is written in the text
  };
  std::vector<CLoad> loads;
  ForEachInstruction(memory, [&](const CPlaced& line) {
    if (line.m_bStartsRun) {
      text += "        .ORG $";
      text += UpperHex(static_cast<uint32_t>(line.m_nAddress), 4);
      text += '\n';
    }
    lineAt[line.m_nAddress] = text.size();
    const size_t argument = AppendInstruction(text, line);
    if (line.m_decoded.LoadsAddress()) {
      loads.push_back(CLoad{line.m_decoded, argument});
    }
  });
  for (const CLoad& load : loads) {
    const auto target = static_cast<size_t>(load.m_decoded.m_nValue);
    if (target >= memory.size() || lineAt[target] == NO_LINE) {
      continue;
    }
    CLine label;
    label.AddLabel(target);
    if (label.Text().size() != load.m_decoded.m_strArgument.size() ||
        label.Text().size() + 1 >= INSTRUCTION_COLUMN ||
        !LabelGivesCode(load.m_decoded, label.Text())) {
      continue;
    }
    text.replace(load.m_nArgument, label.Text().size(), label.Text());
    label.Add(':');
    text.replace(lineAt[target], label.Text().size(), label.Text());
  }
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
  const std::string source = DisassembleMemory(images.m_byMemory, base);
  // errno as the write leaves it; a stream can fail without saying why.
  errno = 0;
  out << source;
  if (!out.flush()) {
    err << WriteErrorMessage(std::strerror(errno != 0 ? errno : EIO));
    return DISASSEMBLE_BAD_INPUT;
  }
  return DISASSEMBLE_DONE;
}

}  // namespace epromasm
