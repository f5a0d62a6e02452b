// The messages: every text about a program's problems (in the listing and on
// the console) and every console text of a run that ends early, in one
// place, so that the stages and their tests speak the same words. The
// listing's fixed formats (echoes, notes, rows, report) are its writer's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace epromasm {

// What a message is about, in the categories the listing names it by. The
// listing writer renders each with its own prefix ("***Syntax Error: ",
// "CSourceLine::CSourceLine: **Warning: ", " *** Error: " ...); the console
// and the editor show the text alone.
enum class MessageCategory : uint8_t {
  CATEGORY_SYNTAX_ERROR,       // the encoder's
  CATEGORY_ARGUMENT_ERROR,     // the encoder's
  CATEGORY_WARNING,            // the encoder's
  CATEGORY_LINE_SYNTAX_ERROR,  // the tokenizer's: a misplaced token
  CATEGORY_LINE_WARNING,       // the tokenizer's: a label defined again
  CATEGORY_ERROR,              // a directive's value refused
  CATEGORY_NOTICE,             // a directive's warning: text before its name
  CATEGORY_ASSEMBLE_ERROR,     // a byte outside the EPROM
  CATEGORY_ASSEMBLE_WARNING,   // a byte written twice
};

// The category's name as people read it: "Syntax Error", "Warning" ...
std::string_view CategoryName(MessageCategory category);

// The few messages an editor offers a fix for, told apart without reading
// their words.
enum class MessageTopic : uint8_t {
  TOPIC_OTHER,
  TOPIC_UNKNOWN_MNEMONIC,
  TOPIC_UNDEFINED_LABEL,
  TOPIC_ZERO_FORM,  // an operand 0 gave the first byte of the two-byte form alone
};

// Which field of its line a message is about, as the encoder knows it; the
// line's assembly turns it into a range of the line.
enum class MessageField : uint8_t {
  FIELD_LINE,      // the line as a whole: from its first non-blank character
  FIELD_LABEL,     // the label's name
  FIELD_MNEMONIC,  // the mnemonic
  FIELD_ARGUMENT,  // the argument, from its '#'
  FIELD_TOKEN,     // the token the tokenizer found misplaced
};

struct CMessage {
  MessageCategory m_eCategory = MessageCategory::CATEGORY_SYNTAX_ERROR;
  MessageTopic m_eTopic = MessageTopic::TOPIC_OTHER;
  std::string m_strText;  // without the category

  bool IsEmpty() const { return m_strText.empty(); }
  bool operator==(const CMessage&) const = default;
};

// How messages show an operand value: "$1F", or "-$1" for -1.
std::string FormatValue(int32_t value);

// ---- Tokenizer.
CMessage TrailingColonMessage(std::string_view place, std::string_view token);
CMessage DefinedTwiceMessage(std::string_view name);

// ---- Encoder.
CMessage UnknownMnemonicMessage(std::string_view mnemonic);
CMessage WrongTypeMessage(std::string_view mnemonic, std::string_view found,
                          std::string_view expected);
CMessage GreaterThan255Message();
CMessage GreaterThanFffMessage();
CMessage LdaTooLargeMessage();
CMessage LdpRefusedMessage();
CMessage LdaTooSmallMessage(int32_t value);
CMessage LdaLowByteMessage(int32_t value);
CMessage DirectPageWideMessage(int32_t value);
CMessage UndefinedLabelMessage(std::string_view name);
CMessage NotANumberMessage(std::string_view argument);
// A well-formed number that 32 bits do not hold; `argument` as written.
CMessage NumberTooLargeMessage(std::string_view argument);
CMessage LdaBelowZeroMessage(int32_t value);
CMessage ImmediateBelowZeroMessage(int32_t value);
CMessage ZeroStartsTwoByteFormMessage(uint8_t opcode);

// ---- Expressions; `argument` as written (with its '#'), a .BYTE item, or an .EQU value.
CMessage NotAValidExpressionMessage(std::string_view argument);
CMessage ExpressionTooLargeMessage(std::string_view argument);
CMessage ExpressionDividesByZeroMessage(std::string_view argument);
CMessage ExpressionShiftMessage(std::string_view argument);
// An .EQU value naming a label that no earlier line defines.
CMessage EquNameNotDefinedMessage(std::string_view argument, std::string_view name);

// ---- Data lines: .EQU and .BYTE.
CMessage EquNeedsLabelMessage();
CMessage EquNeedsValueMessage();
CMessage ByteNeedsValueMessage();
// .INCLUDE and .INCBIN: `directive` is the line's mnemonic, `name` the
// file's name as written between the quotes.
CMessage IncludeNeedsNameMessage(std::string_view directive);
CMessage IncludeOpenFailedMessage(std::string_view name, std::string_view reason);
CMessage AlreadyIncludedMessage(std::string_view name);
// An empty item: `argument` is the whole argument.
CMessage ByteSeparatorMessage(std::string_view argument);
CMessage ByteRangeMessage(int32_t value);

// ---- Driver: directives, placement and the listing's fixed lines.
inline constexpr std::string_view LISTING_HEADER = " *** Start Of Assembly Listing ***\n";
inline constexpr std::string_view LISTING_TRAILER = "\n *** End Of Assembly Listing ***\n";
CMessage OriginErrorMessage();
CMessage AddressBelowZeroMessage();
CMessage SizeErrorMessage(int32_t value, int32_t size);
// What a directive's messages say it would have changed.
enum class DirectiveTarget : uint8_t {
  TARGET_ADDRESS,  // .ORG
  TARGET_SIZE,     // .SIZE
};
CMessage DirectiveNoValueMessage(std::string_view name, DirectiveTarget target);
CMessage DirectiveNotANumberMessage(std::string_view name, DirectiveTarget target,
                                    std::string_view word);
CMessage DirectiveTooLargeMessage(std::string_view name, DirectiveTarget target,
                                  std::string_view word);
CMessage TextBeforeDirectiveMessage(std::string_view name);
// A directive's value that is an expression and was refused.
enum class DirectiveRefusal : uint8_t {
  REFUSAL_NOT_EXPRESSION,
  REFUSAL_TOO_LARGE,
  REFUSAL_DIVIDES_BY_ZERO,
  REFUSAL_SHIFT,
};
CMessage DirectiveExpressionMessage(std::string_view name, DirectiveTarget target,
                                    std::string_view word, DirectiveRefusal refusal);
CMessage DirectiveNameNotDefinedMessage(std::string_view name, DirectiveTarget target,
                                        std::string_view word, std::string_view label);
CMessage OverlapMessage(int32_t address);
CMessage AddressExceedsMessage(int32_t size);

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
// An earlier output file that is there and cannot be removed, and a lock on
// the output folder that cannot be had.
std::string RemoveFailedMessage(std::string_view name, std::string_view reason);
std::string LockFailedMessage(std::string_view name, std::string_view reason);

// ---- Disassembler: what is wrong with an image file, as "epromasm: FILE: reason".
std::string ImageFileMessage(std::string_view file, std::string_view reason);
// `exact` false: the file holds more bytes than were read.
std::string ImageSizeReason(uint64_t size, bool exact);
std::string ImageSizesDifferReason(uint64_t size, std::string_view first, uint64_t firstSize);
// After the first message when -d was given a file name rather than its base:
// " (did you mean -d BASE?)".
std::string MeantBaseHint(std::string_view base);

}  // namespace epromasm
