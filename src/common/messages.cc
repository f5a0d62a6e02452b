/*
 * Turns the facts of a problem, such as a name, an operand value or the system's reason, into the
 * words a user reads. Messages with a category come back as a CMessage, built through MessageOf or
 * one of the three small helpers above it; console and image-file texts come back as plain
 * strings. CategoryName gives the words for a category, which the texts themselves leave out. The
 * functions keep no state and copy the pieces they are given into the result, so they can be
 * called in any order and the message does not depend on the caller's strings staying alive.
 */
#include "common/messages.h"

#include "common/hex.h"
#include "common/image_layout.h"

namespace epromasm {

std::string FormatValue(int32_t value) {
  // The magnitude in unsigned arithmetic, so that the most negative value has one too.
  const auto magnitude = static_cast<uint32_t>(value);
  // For -1 the cast gives 0xFFFFFFFF, and 0u minus that wraps to 1, so the text is "-$1". The most
  // negative value, 0x80000000, maps to itself and reads "-$80000000"; negating it as an int32_t
  // would overflow.
  return value < 0 ? "-$" + FormatHex(0u - magnitude, 0, '0', HexCase::HEX_UPPER)
                   : "$" + FormatHex(magnitude, 0, '0', HexCase::HEX_UPPER);
}

namespace {

// The one place where a CMessage is put together. The topic comes last and defaults to
// TOPIC_OTHER, so only a message that must be told apart without reading its words names one.
CMessage MessageOf(MessageCategory category, std::string text,
                   MessageTopic topic = MessageTopic::TOPIC_OTHER) {
  // The braces follow the order of CMessage's fields, category, topic, text, which is not the
  // order of the parameters here.
  return CMessage{category, topic, std::move(text)};
}

// For the encoder's syntax errors only; a misplaced token found by the tokenizer has
// CATEGORY_LINE_SYNTAX_ERROR and goes to MessageOf directly.
CMessage SyntaxError(std::string text, MessageTopic topic = MessageTopic::TOPIC_OTHER) {
  return MessageOf(MessageCategory::CATEGORY_SYNTAX_ERROR, std::move(text), topic);
}

CMessage ArgumentError(std::string text, MessageTopic topic = MessageTopic::TOPIC_OTHER) {
  return MessageOf(MessageCategory::CATEGORY_ARGUMENT_ERROR, std::move(text), topic);
}

// The text must not be empty: CMessage::IsEmpty looks at the text alone, and the disassembler's
// table relies on it to tell an encoding that warns from one that does not.
CMessage Warning(std::string text, MessageTopic topic = MessageTopic::TOPIC_OTHER) {
  return MessageOf(MessageCategory::CATEGORY_WARNING, std::move(text), topic);
}

// Fills in the closing sentence of the directive messages. Everything but TARGET_ADDRESS reads as
// "size", so a third target would need a branch of its own.
std::string_view TargetName(DirectiveTarget target) {
  return target == DirectiveTarget::TARGET_ADDRESS ? "address" : "size";
}

}  // namespace

// Several categories share a name, so the name cannot be turned back into its category. The views
// point at string literals and stay valid for the whole run.
std::string_view CategoryName(MessageCategory category) {
  // Without a default case, a compiler that checks switches over enums can point out a category
  // added later and not named here.
  switch (category) {
    case MessageCategory::CATEGORY_SYNTAX_ERROR:
    case MessageCategory::CATEGORY_LINE_SYNTAX_ERROR:
      return "Syntax Error";
    case MessageCategory::CATEGORY_ARGUMENT_ERROR:
      return "Argument Error";
    case MessageCategory::CATEGORY_WARNING:
    case MessageCategory::CATEGORY_LINE_WARNING:
    case MessageCategory::CATEGORY_NOTICE:
      return "Warning";
    case MessageCategory::CATEGORY_ERROR:
      return "Error";
    case MessageCategory::CATEGORY_ASSEMBLE_ERROR:
      return "Assemble Error";
    case MessageCategory::CATEGORY_ASSEMBLE_WARNING:
      return "Assemble Warning";
  }
  // Reached only by a value that is none of the enumerators; without it such a value would run off
  // the end of the function.
  return "Error";
}

// The place is put into the text as it comes: place "X" and token "AB:" give "Expected X: AB:
// contains a trailing colon."
CMessage TrailingColonMessage(std::string_view place, std::string_view token) {
  return MessageOf(
      MessageCategory::CATEGORY_LINE_SYNTAX_ERROR,
      "Expected " + std::string(place) + ": " + std::string(token) + " contains a trailing colon.");
}

CMessage DefinedTwiceMessage(std::string_view name) {
  return MessageOf(MessageCategory::CATEGORY_LINE_WARNING,
                   "Label " + std::string(name) +
                       " is defined more than once; this definition replaces its address.");
}

// The topic, not the wording, marks this message for an editor, so the words can change but the
// topic must stay.
CMessage UnknownMnemonicMessage(std::string_view mnemonic) {
  return SyntaxError("Unknown Mnemonic: " + std::string(mnemonic),
                     MessageTopic::TOPIC_UNKNOWN_MNEMONIC);
}

// What was found comes before what was expected. All three parameters have the same type, so a
// call with two of them swapped still compiles and gives a wrong sentence.
CMessage WrongTypeMessage(std::string_view mnemonic, std::string_view found,
                          std::string_view expected) {
  return SyntaxError("Mnemonic: " + std::string(mnemonic) + ", has wrong addressing type: " +
                     std::string(found) + ". It should be of type: " + std::string(expected) + ".");
}

CMessage GreaterThan255Message() {
  return SyntaxError("Immediate Argument greater than 255.");
}

CMessage GreaterThanFffMessage() {
  return SyntaxError("Immediate Argument too large. It is greater than 0xfff (4096).");
}

CMessage LdaTooLargeMessage() {
  return ArgumentError("The Immediate extended argument is too large!");
}

CMessage LdpRefusedMessage() {
  return ArgumentError(
      "The instruction doesn't support either arguments greater than 16 or leading zeros.");
}

CMessage LdaTooSmallMessage(int32_t value) {
  return ArgumentError("The Immediate extended argument," + FormatValue(value) + " is too small!");
}

CMessage LdaLowByteMessage(int32_t value) {
  return Warning("The Immediate extended argument," + FormatValue(value) +
                 "does not end in 00.  The lower byte is ignored.");
}

// A nibble holds 0 to 15, so 16, shown as "$10", is the first value that is too wide.
CMessage DirectPageWideMessage(int32_t value) {
  return Warning("The DirectPage argument," + FormatValue(value) +
                 " does not fit in 4 bits; it changes the opcode.");
}

CMessage UndefinedLabelMessage(std::string_view name) {
  return ArgumentError("Undefined label: " + std::string(name),
                       MessageTopic::TOPIC_UNDEFINED_LABEL);
}

CMessage NotANumberMessage(std::string_view argument) {
  return SyntaxError("Not a number: " + std::string(argument));
}

CMessage NumberTooLargeMessage(std::string_view argument) {
  return SyntaxError("Number does not fit in 32 bits: " + std::string(argument));
}

CMessage LdaBelowZeroMessage(int32_t value) {
  return Warning("The Immediate extended argument," + FormatValue(value) +
                 " is below 0; it is encoded as 0.");
}

CMessage ImmediateBelowZeroMessage(int32_t value) {
  return Warning("The Immediate argument," + FormatValue(value) +
                 " is below 0; it changes the opcode.");
}

// The opcode widens to int32_t on its way into FormatValue, so it is never shown as negative: 0xE8
// reads "$E8".
CMessage ZeroStartsTwoByteFormMessage(uint8_t opcode) {
  return Warning("The Immediate argument 0 is encoded as the one byte " + FormatValue(opcode) +
                     ", the first byte of the two-byte form; write #$00 for the two-byte form.",
                 MessageTopic::TOPIC_ZERO_FORM);
}

CMessage NotAValidExpressionMessage(std::string_view argument) {
  return SyntaxError("Not a valid expression: " + std::string(argument));
}

CMessage ExpressionTooLargeMessage(std::string_view argument) {
  return ArgumentError("The expression " + std::string(argument) + " does not fit in 32 bits.");
}

CMessage ExpressionDividesByZeroMessage(std::string_view argument) {
  return ArgumentError("The expression " + std::string(argument) + " divides by zero.");
}

// The bounds match the width of a 32-bit value. DirectiveExpressionMessage words the same refusal
// for directives, so a change of the limits belongs in both.
CMessage ExpressionShiftMessage(std::string_view argument) {
  return ArgumentError("The expression " + std::string(argument) +
                       " shifts by less than 0 or more than 31.");
}

// The argument is the whole value and the name is the one label in it that failed: "AB+1" and "AB"
// give "AB+1 names AB, which is not defined before this line."
CMessage EquNameNotDefinedMessage(std::string_view argument, std::string_view name) {
  return ArgumentError(std::string(argument) + " names " + std::string(name) +
                       ", which is not defined before this line.");
}

CMessage EquNeedsLabelMessage() {
  return SyntaxError(".EQU needs a label.");
}

CMessage EquNeedsValueMessage() {
  return SyntaxError(".EQU needs a value.");
}

CMessage ByteNeedsValueMessage() {
  return SyntaxError(".BYTE needs a value.");
}

CMessage IncludeNeedsNameMessage(std::string_view directive) {
  return SyntaxError(std::string(directive) + " needs a file name in double quotes.");
}

CMessage IncludeOpenFailedMessage(std::string_view name, std::string_view reason) {
  return ArgumentError("Couldn't open the file \"" + std::string(name) +
                       "\": " + std::string(reason));
}

CMessage AlreadyIncludedMessage(std::string_view name) {
  return ArgumentError("The file \"" + std::string(name) + "\" is already being included.");
}

CMessage ByteSeparatorMessage(std::string_view argument) {
  return SyntaxError(".BYTE values are separated by commas without blanks: " +
                     std::string(argument));
}

// The value is shown in hexadecimal whatever way it was written: 256 reads "$100".
CMessage ByteRangeMessage(int32_t value) {
  return ArgumentError("The .BYTE value " + FormatValue(value) + " does not fit in a byte.");
}

// The refused address is always -1, so it stands in the text and there is no parameter for it.
CMessage OriginErrorMessage() {
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "The address -1 cannot be set.  The address is not changed.");
}

// The lower end of the memory; AddressExceedsMessage covers the upper end, in the same category.
CMessage AddressBelowZeroMessage() {
  return MessageOf(MessageCategory::CATEGORY_ASSEMBLE_ERROR,
                   "Address below 0 is outside the EPROM.");
}

// The target picks the last sentence: ".ORG" with TARGET_ADDRESS gives "The .ORG directive has no
// value.  The address is not changed."
CMessage DirectiveNoValueMessage(std::string_view name, DirectiveTarget target) {
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "The " + std::string(name) + " directive has no value.  The " +
                       std::string(TargetName(target)) + " is not changed.");
}

CMessage DirectiveNotANumberMessage(std::string_view name, DirectiveTarget target,
                                    std::string_view word) {
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "The " + std::string(name) + " value \"" + std::string(word) +
                       "\" is not a number.  The " + std::string(TargetName(target)) +
                       " is not changed.");
}

// Gives the same words as DirectiveExpressionMessage with REFUSAL_TOO_LARGE, so a number and an
// expression that are too large read alike as long as both texts are changed together.
CMessage DirectiveTooLargeMessage(std::string_view name, DirectiveTarget target,
                                  std::string_view word) {
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "The " + std::string(name) + " value \"" + std::string(word) +
                       "\" does not fit in 32 bits.  The " + std::string(TargetName(target)) +
                       " is not changed.");
}

CMessage DirectiveExpressionMessage(std::string_view name, DirectiveTarget target,
                                    std::string_view word, DirectiveRefusal refusal) {
  // Each phrase below completes the sentence begun by the quoted word and leaves out the full
  // stop, which the shared text adds. It stays empty for a value outside the enumerators.
  std::string_view problem;
  switch (refusal) {
    case DirectiveRefusal::REFUSAL_NOT_EXPRESSION:
      problem = "is not a valid expression";
      break;
    case DirectiveRefusal::REFUSAL_TOO_LARGE:
      problem = "does not fit in 32 bits";
      break;
    case DirectiveRefusal::REFUSAL_DIVIDES_BY_ZERO:
      problem = "divides by zero";
      break;
    case DirectiveRefusal::REFUSAL_SHIFT:
      problem = "shifts by less than 0 or more than 31";
      break;
  }
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "The " + std::string(name) + " value \"" + std::string(word) + "\" " +
                       std::string(problem) + ".  The " + std::string(TargetName(target)) +
                       " is not changed.");
}

// The word is the directive's whole value, the label the one name in it that has no earlier
// definition.
CMessage DirectiveNameNotDefinedMessage(std::string_view name, DirectiveTarget target,
                                        std::string_view word, std::string_view label) {
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "The " + std::string(name) + " value \"" + std::string(word) + "\" names " +
                       std::string(label) + ", which is not defined before this line.  The " +
                       std::string(TargetName(target)) + " is not changed.");
}

CMessage TextBeforeDirectiveMessage(std::string_view name) {
  return MessageOf(MessageCategory::CATEGORY_NOTICE,
                   "The text before " + std::string(name) + " on this line is ignored.");
}

// The address is formatted with a width of 4 and no "$", unlike an operand value. The cast would
// show a negative address as its 32-bit pattern.
CMessage OverlapMessage(int32_t address) {
  return MessageOf(MessageCategory::CATEGORY_ASSEMBLE_WARNING,
                   "Address " + FormatHex(static_cast<uint32_t>(address), 4) +
                       " is written a second time; the later byte replaces the earlier one.");
}

// The first number is the size that was asked for, the second the one used instead, both in
// decimal. They have the same type, so swapping them compiles.
CMessage SizeErrorMessage(int32_t value, int32_t size) {
  return MessageOf(MessageCategory::CATEGORY_ERROR,
                   "New EPROM size: " + std::to_string(value) +
                       ", is not supported.  Using default size of " + std::to_string(size) +
                       " bytes.");
}

CMessage AddressExceedsMessage(int32_t size) {
  // The number shown is the size of one image file, not of the whole memory: 8192 / 4 gives 2048
  // and 16384 / 4 gives 4096. The cast keeps the division in int32_t, as IMAGE_FILE_COUNT is a
  // size_t.
  return MessageOf(MessageCategory::CATEGORY_ASSEMBLE_ERROR,
                   "Address Exceeds designated EPROM size of " +
                       std::to_string(size / static_cast<int32_t>(IMAGE_FILE_COUNT)) + ".");
}

// From here to LockFailedMessage the texts end in their own newline and carry no category, so a
// caller prints them as they are.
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

std::string RemoveFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't remove the earlier file " + std::string(name) + ": " + std::string(reason) +
         "\n";
}

std::string LockFailedMessage(std::string_view name, std::string_view reason) {
  return "Couldn't lock " + std::string(name) + ": " + std::string(reason) + "\n";
}

// Has no newline, unlike the console lines above, so that MeantBaseHint can follow on the same
// line. The reason may come from either of the two functions below.
std::string ImageFileMessage(std::string_view file, std::string_view reason) {
  return "epromasm: " + std::string(file) + ": " + std::string(reason);
}

// With 4096 and exact false the text starts "more than 4096 bytes". The two sizes in the text are
// a quarter of EPROM_DEFAULT_SIZE and of EPROM_LARGE_SIZE, written out by hand, so they do not
// follow a change of those constants.
std::string ImageSizeReason(uint64_t size, bool exact) {
  return (exact ? "" : "more than ") + std::to_string(size) +
         " bytes; an image file holds 2048 or 4096 bytes";
}

// Compares a file with the first one: 2048, "a.t7" and 4096 give "2048 bytes, but a.t7 holds 4096;
// the four image files must have the same size".
std::string ImageSizesDifferReason(uint64_t size, std::string_view first, uint64_t firstSize) {
  return std::to_string(size) + " bytes, but " + std::string(first) + " holds " +
         std::to_string(firstSize) + "; the four image files must have the same size";
}

// The leading blank separates the hint from the message it is appended to.
std::string MeantBaseHint(std::string_view base) {
  return " (did you mean -d " + std::string(base) + "?)";
}

}  // namespace epromasm
