// The messages: every text about a program's problems (in the listing and on
// the console) and every console text of a run that ends early, in one
// place, so that the stages and their tests speak the same words. The
// listing's fixed formats (echoes, notes, rows, report) are its writer's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace epromasm {

// How messages show an operand value: "$1F", or "-$1" for -1.
std::string FormatValue(int32_t value);

// ---- Tokenizer.
std::string TrailingColonMessage(std::string_view place, std::string_view token);
std::string DefinedTwiceMessage(std::string_view name);

// ---- Encoder.
std::string UnknownMnemonicMessage(std::string_view mnemonic);
std::string WrongTypeMessage(std::string_view mnemonic, std::string_view found,
                             std::string_view expected);
inline constexpr std::string_view GREATER_THAN_255_MESSAGE =
    "***Syntax Error: Immediate Argument greater than 255.";
inline constexpr std::string_view GREATER_THAN_FFF_MESSAGE =
    "***Syntax Error: Immediate Argument too large. It is greater than 0xfff (4096).";
inline constexpr std::string_view LDA_TOO_LARGE_MESSAGE =
    "***Argument Error: The Immediate extended argument is too large!";
inline constexpr std::string_view LDP_REFUSED_MESSAGE =
    "***Argument Error: The instruction doesn't support either arguments greater than 16 or "
    "leading zeros.";
std::string LdaTooSmallMessage(int32_t value);
std::string LdaLowByteMessage(int32_t value);
std::string DirectPageWideMessage(int32_t value);
std::string UndefinedLabelMessage(std::string_view name);
std::string NotANumberMessage(std::string_view argument);
// A well-formed number that 32 bits do not hold; `argument` as written.
std::string NumberTooLargeMessage(std::string_view argument);
std::string LdaBelowZeroMessage(int32_t value);
std::string ImmediateBelowZeroMessage(int32_t value);
std::string ZeroStartsTwoByteFormMessage(uint8_t opcode);

// ---- Data lines: .EQU and .BYTE.
inline constexpr std::string_view EQU_NEEDS_LABEL_MESSAGE = "***Syntax Error: .EQU needs a label.";
inline constexpr std::string_view EQU_NEEDS_VALUE_MESSAGE = "***Syntax Error: .EQU needs a value.";
inline constexpr std::string_view BYTE_NEEDS_VALUE_MESSAGE =
    "***Syntax Error: .BYTE needs a value.";
// An empty item: `argument` is the whole argument.
std::string ByteSeparatorMessage(std::string_view argument);
std::string ByteRangeMessage(int32_t value);

// ---- Driver: directives, placement and the listing's fixed lines.
inline constexpr std::string_view LISTING_HEADER = " *** Start Of Assembly Listing ***\n";
inline constexpr std::string_view LISTING_TRAILER = "\n *** End Of Assembly Listing ***\n";
inline constexpr std::string_view ORIGIN_ERROR_MESSAGE =
    " *** Error: The address -1 cannot be set.  The address is not changed.";
inline constexpr std::string_view ADDRESS_BELOW_ZERO_MESSAGE =
    " *** Assemble Error: Address below 0 is outside the EPROM.";
std::string SizeErrorMessage(int32_t value, int32_t size);
// `name` is ".ORG" or ".SIZE".
std::string DirectiveNoValueMessage(std::string_view name);
std::string DirectiveNotANumberMessage(std::string_view name, std::string_view word);
std::string DirectiveTooLargeMessage(std::string_view name, std::string_view word);
std::string TextBeforeDirectiveMessage(std::string_view name);
std::string OverlapMessage(int32_t address);
std::string AddressExceedsMessage(int32_t size);

// ---- Console: failures that end a run, each a whole line; `reason` is the
// system's (strerror).
std::string SourceOpenFailedMessage(std::string_view name, std::string_view reason);
std::string SourceReadFailedMessage(std::string_view name, std::string_view reason);
std::string ListingOpenFailedMessage(std::string_view name, std::string_view reason);
std::string OutputOpenFailedMessage(std::string_view name, std::string_view reason);
std::string WriteFailedMessage(std::string_view name, std::string_view reason);
// A write to the console (standard output or standard error) that failed:
// "epromasm: write error: REASON".
std::string WriteErrorMessage(std::string_view reason);
inline constexpr std::string_view OUT_OF_MEMORY_MESSAGE = "epromasm: out of memory\n";
inline constexpr std::string_view EMPTY_SOURCE_MESSAGE = "The source file is empty.\n";

// ---- Disassembler: what is wrong with an image file, as "epromasm: FILE: reason".
std::string ImageFileMessage(std::string_view file, std::string_view reason);
// `exact` false: the file holds more bytes than were read.
std::string ImageSizeReason(uint64_t size, bool exact);
std::string ImageSizesDifferReason(uint64_t size, std::string_view first, uint64_t firstSize);
// After the first message when -d was given a file name rather than its base:
// " (did you mean -d BASE?)".
std::string MeantBaseHint(std::string_view base);

}  // namespace epromasm
