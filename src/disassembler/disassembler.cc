#include "disassembler/disassembler.h"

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

// Decodes from the start; erased cells are skipped, but the second byte of
// a pair belongs to its instruction whatever its value.
std::vector<CPlaced> DecodeMemory(std::span<const uint8_t> memory) {
  std::vector<CPlaced> placed;
  bool startsRun = true;
  for (size_t address = 0; address < memory.size();) {
    if (memory[address] == ERASED_BYTE) {
      startsRun = true;
      ++address;
      continue;
    }
    placed.push_back(CPlaced{address, DecodeAt(memory, address), startsRun});
    startsRun = false;
    address += placed.back().m_decoded.m_nLength;
  }
  return placed;
}

// The addresses that get a label: starts of decoded instructions that a
// two-byte ldj loads.
std::vector<bool> LabelledAddresses(const std::vector<CPlaced>& placed, size_t size) {
  std::vector<bool> starts(size, false);
  for (const CPlaced& line : placed) {
    starts[line.m_nAddress] = true;
  }
  std::vector<bool> labelled(size, false);
  for (const CPlaced& line : placed) {
    if (line.m_decoded.LoadsAddress()) {
      const size_t target = static_cast<size_t>(line.m_decoded.m_nValue);
      if (target < size && starts[target]) {
        labelled[target] = true;
      }
    }
  }
  return labelled;
}

std::string LabelName(size_t address) {
  return "L" + HexText(static_cast<uint32_t>(address), 4);
}

// The label is used only when the encoder, knowing the label's address,
// gives the same two bytes for it.
bool LabelGivesCode(const CDecodedInstruction& decoded, std::string_view label) {
  const int32_t address = decoded.m_nValue;
  const CEncoding code =
      Assemble(decoded.Mnemonic(), label, [label, address](std::string_view name) {
        return name == label ? std::optional<int32_t>(address) : std::nullopt;
      });
  return code.m_eStatus == LineStatus::LINE_OK && code.m_strMessage.empty() &&
         code.m_nLength == decoded.m_nLength && code.m_byCode == decoded.m_byCode;
}

void PadTo(std::string& text, size_t lineStart, size_t column) {
  const size_t used = text.size() - lineStart;
  text.append(used < column ? column - used : 1, ' ');
}

void AppendInstruction(std::string& text, const CPlaced& line, bool labelled,
                       const std::vector<bool>& labels) {
  const CDecodedInstruction& decoded = line.m_decoded;
  const size_t lineStart = text.size();
  if (labelled) {
    text += LabelName(line.m_nAddress);
    text += ':';
  }
  PadTo(text, lineStart, INSTRUCTION_COLUMN);
  text += decoded.Mnemonic();
  std::string_view argument = decoded.m_strArgument;
  std::string label;
  if (decoded.LoadsAddress() && labels[static_cast<size_t>(decoded.m_nValue)]) {
    label = LabelName(static_cast<size_t>(decoded.m_nValue));
    if (LabelGivesCode(decoded, label)) {
      argument = label;
    }
  }
  if (!argument.empty()) {
    text += ' ';
    text += argument;
  }
  PadTo(text, lineStart, COMMENT_COLUMN);
  text += "; ";
  text += HexText(static_cast<uint32_t>(line.m_nAddress), 4);
  text += ':';
  for (size_t j = 0; j < decoded.m_nLength; ++j) {
    text += ' ';
    text += HexText(decoded.m_byCode[j], 2);
  }
  std::string_view separator = "  ";
  if (decoded.m_bNotInstruction) {
    text += separator;
    text += "not an instruction";
    separator = "; ";
  }
  if (decoded.m_bCut) {
    text += separator;
    text += "a two-byte form cut by the end of memory";
  }
  text += '\n';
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
  const std::vector<CPlaced> placed = DecodeMemory(memory);
  const std::vector<bool> labelled = LabelledAddresses(placed, memory.size());
  std::string text;
  text.reserve(placed.size() * 48 + 256);
  AppendHeader(text, memory, base);
  for (const CPlaced& line : placed) {
    if (line.m_bStartsRun) {
      text += "        .ORG $" + HexText(static_cast<uint32_t>(line.m_nAddress), 4) + "\n";
    }
    AppendInstruction(text, line, labelled[line.m_nAddress], labelled);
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
  out << DisassembleMemory(images.m_byMemory, base);
  if (!out.flush()) {
    err << SOURCE_NOT_WRITTEN_MESSAGE << "\n";
    return DISASSEMBLE_BAD_INPUT;
  }
  return DISASSEMBLE_DONE;
}

}  // namespace epromasm
