/*
 * Builds the texts of the assembler's messages, each returned as a new string that holds copies of
 * the names, reasons and numbers passed in. Nothing is printed and no state is kept, so the
 * functions can be called in any order. Argument and opcode values go through FormatValue as
 * signed hexadecimal, while sizes are written in decimal. Texts about opening, reading or writing
 * files, and the general write error, end in their own newline; the others end without one.
 */
#include "common/messages.h"

#include "common/hex.h"
#include "common/image_layout.h"

namespace epromasm {

std::string FormatValue(int32_t value) {
  // The magnitude in unsigned arithmetic, so that the most negative value has one too.
  const auto magnitude = static_cast<uint32_t>(value);
  // Unsigned subtraction wraps modulo 2^32: -16 is held as FFFFFFF0, and 0 minus that is 10,
  // giving "-$10". Negating the signed value would overflow for -2147483648, which comes out here
  // as "-$80000000". Width 0 means no padding, so 0 gives "$0".
  return value < 0 ? "-$" + FormatHex(0u - magnitude, 0, '0', HexCase::HEX_UPPER)
                   : "$" + FormatHex(magnitude, 0, '0', HexCase::HEX_UPPER);
}

std::string TrailingColonMessage(std::string_view place, std::string_view token) {
  // The views are turned into strings first because std::string has no operator+ for a string_view
  // in C++20.
  return "CSourceLine::CSourceLine: **SyntaxError: Expected " + std::string(place) + ": " +
         std::string(token) + " contains a trailing colon.";
}

std::string DefinedTwiceMessage(std::string_view name) {
  return "CSourceLine::CSourceLine: **Warning: Label " + std::string(name) +
         " is defined more than once; this definition replaces its address.";
}

std::string UnknownMnemonicMessage(std::string_view mnemonic) {
  return "***Syntax Error: Unknown Mnemonic: " + std::string(mnemonic);
}

// All three parameters have the same type, so swapping `found` and `expected` would compile and
// reverse the meaning of the message.
std::string WrongTypeMessage(std::string_view mnemonic, std::string_view found,
                             std::string_view expected) {
  return "***Syntax Error: Mnemonic: " + std::string(mnemonic) +
         ", has wrong addressing type: " + std::string(found) +
         ". It should be of type: " + std::string(expected) + ".";
}

std::string LdaTooSmallMessage(int32_t value) {
  return "***Argument Error: The Immediate extended argument," + FormatValue(value) +
         " is too small!";
}

std::string LdaLowByteMessage(int32_t value) {
  return "***Warning: The Immediate extended argument," + FormatValue(value) +
         "does not end in 00.  The lower byte is ignored.";
}

std::string DirectPageWideMessage(int32_t value) {
  return "***Warning: The DirectPage argument," + FormatValue(value) +
         " does not fit in 4 bits; it changes the opcode.";
}

std::string UndefinedLabelMessage(std::string_view name) {
  return "***Argument Error: Undefined label: " + std::string(name);
}

std::string NotANumberMessage(std::string_view argument) {
  return "***Syntax Error: Not a number: " + std::string(argument);
}

std::string NumberTooLargeMessage(std::string_view argument) {
  return "***Syntax Error: Number does not fit in 32 bits: " + std::string(argument);
}

std::string LdaBelowZeroMessage(int32_t value) {
  return "***Warning: The Immediate extended argument," + FormatValue(value) +
         " is below 0; it is encoded as 0.";
}

std::string ImmediateBelowZeroMessage(int32_t value) {
  return "***Warning: The Immediate argument," + FormatValue(value) +
         " is below 0; it changes the opcode.";
}

// FormatValue widens the opcode to an int32_t, so it appears as a number such as "$5F" and not as
// a character.
std::string ZeroStartsTwoByteFormMessage(uint8_t opcode) {
  return "***Warning: The Immediate argument 0 is encoded as the one byte " + FormatValue(opcode) +
         ", the first byte of the two-byte form; write #$00 for the two-byte form.";
}

std::string ByteSeparatorMessage(std::string_view argument) {
  return "***Syntax Error: .BYTE values are separated by commas without blanks: " +
         std::string(argument);
}

// The value keeps its sign: 256 reads "$100" and -200 reads "-$C8".
std::string ByteRangeMessage(int32_t value) {
  return "***Argument Error: The .BYTE value " + FormatValue(value) + " does not fit in a byte.";
}

namespace {

// What a directive would have changed, for its messages.
std::string_view DirectiveTarget(std::string_view name) {
  // The match is exact, capitals and dot included; every other name gets "size". Both results are
  // literals, so the view stays valid after the return.
  return name == ".ORG" ? "address" : "size";
}

}  // namespace

std::string DirectiveNoValueMessage(std::string_view name) {
  return " *** Error: The " + std::string(name) + " directive has no value.  The " +
         std::string(DirectiveTarget(name)) + " is not changed.";
}

std::string DirectiveNotANumberMessage(std::string_view name, std::string_view word) {
  return " *** Error: The " + std::string(name) + " value \"" + std::string(word) +
         "\" is not a number.  The " + std::string(DirectiveTarget(name)) + " is not changed.";
}

// For a word that is a number but too large, where DirectiveNotANumberMessage covers a word that
// is no number at all.
std::string DirectiveTooLargeMessage(std::string_view name, std::string_view word) {
  return " *** Error: The " + std::string(name) + " value \"" + std::string(word) +
         "\" does not fit in 32 bits.  The " + std::string(DirectiveTarget(name)) +
         " is not changed.";
}

std::string TextBeforeDirectiveMessage(std::string_view name) {
  return " *** Warning: The text before " + std::string(name) + " on this line is ignored.";
}

// Unlike FormatValue, this writes at least four lower-case digits without a "$": address 31
// becomes "001f". The cast would turn a negative address into eight digits, but PlaceEachByte
// records a second write only for cells inside the EPROM.
std::string OverlapMessage(int32_t address) {
  return " *** Assemble Warning: Address " + FormatHex(static_cast<uint32_t>(address), 4) +
         " is written a second time; the later byte replaces the earlier one.";
}

std::string SourceOpenFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't open " + std::string(name) + " for input: " + std::string(reason) + "\n";
}

std::string SourceReadFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't read " + std::string(name) + ": " + std::string(reason) + "\n";
}

std::string ListingOpenFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't open output List file: " + std::string(name) + ": " + std::string(reason) + "\n";
}

std::string OutputOpenFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't open output file: " + std::string(name) + ": " + std::string(reason) + "\n";
}

std::string WriteFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't write to file: " + std::string(name) + ": " + std::string(reason) + "\n";
}

std::string WriteErrorMessage(std::string_view reason) {
  return "epromasm: write error: " + std::string(reason) + "\n";
}

// `value` is the refused size and `size` the one used instead; both are plain integers, so the
// compiler won't notice them swapped.
std::string SizeErrorMessage(int32_t value, int32_t size) {
  return " *** Error: New EPROM size: " + std::to_string(value) +
         ", is not supported.  Using default size of " + std::to_string(size) + " bytes.";
}

// The number shown is one image file's share, not the whole memory: 8192 gives 2048. Casting the
// count keeps the division signed, since a size_t divisor would convert `size` to unsigned.
std::string AddressExceedsMessage(int32_t size) {
  return " *** Assemble Error: Address Exceeds designated EPROM size of " +
         std::to_string(size / static_cast<int32_t>(IMAGE_FILE_COUNT)) + ".";
}

std::string ImageFileMessage(std::string_view file, std::string_view reason) {
  return "epromasm: " + std::string(file) + ": " + std::string(reason);
}

// With `exact` false, `size` is only a lower bound and the text starts "more than". The 2048 and
// 4096 are quarters of EPROM_DEFAULT_SIZE and EPROM_LARGE_SIZE written out by hand, so they must
// be changed together with those constants.
std::string ImageSizeReason(uint64_t size, bool exact) {
  return (exact ? "" : "more than ") + std::to_string(size) +
         " bytes; an image file holds 2048 or 4096 bytes";
}

// `size` belongs to the file being reported, which this text doesn't name; `first` and `firstSize`
// describe the file it is compared with.
std::string ImageSizesDifferReason(uint64_t size, std::string_view first, uint64_t firstSize) {
  return std::to_string(size) + " bytes, but " + std::string(first) + " holds " +
         std::to_string(firstSize) + "; the four image files must have the same size";
}

// Starts with a blank and stands in parentheses, so it can be appended directly to another
// message.
std::string MeantBaseHint(std::string_view base) {
  return " (did you mean -d " + std::string(base) + "?)";
}

}  // namespace epromasm
