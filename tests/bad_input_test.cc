// Whole runs on hostile input: binary garbage, NUL bytes, huge lines and
// labels, a huge label table, every byte value, carriage-return line ends and
// odd file names. Each run must end with a clear outcome, keep every line it
// was given (cut only where lines are cut), and leave nothing in its folder
// but the source and its five output files, each of the right size. Sources
// and outputs that cannot be opened are in tests/command_line_test.cc.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using namespace std::string_literals;

constexpr int32_t EPROM_SIZE = 8192;
constexpr size_t IMAGE_FILE_SIZE = EPROM_SIZE / 4;

const std::string HEADER = " *** Start Of Assembly Listing ***\n";
const std::string TRAILER = "\n *** End Of Assembly Listing ***\n";
const char* const IMAGE_EXTENSIONS[] = {".t7", ".p7", ".u7", ".r7"};

// The digits of `value` in `base`, lower case, padded on the left to `width` with `pad`:
// printf's "%0*x", "%*x" and "%0*d".
std::string Padded(uint32_t value, int base, size_t width, char pad = '0') {
  char digits[32];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  std::string text(digits, static_cast<size_t>(end - digits));
  return text.insert(0, width - std::min(width, text.size()), pad);
}

std::string Hex(int64_t value, size_t width, char pad = '0') {
  return Padded(static_cast<uint32_t>(value), 16, width, pad);
}

// One listing row: address field, six-character code field, the text.
std::string Row(int32_t address, const std::vector<int>& code, const std::string& text) {
  std::string row = Hex(address, 4) + ": ";
  if (code.size() == 2) {
    row += Hex(code[0], 2) + " " + Hex(code[1], 2) + " ";
  } else if (code.size() == 1) {
    row += Hex(code[0], 2) + "    ";
  } else {
    row += "      ";
  }
  return row + text + "\n";
}

std::string ReportHead(int count) {
  return "\n***  There are " + std::to_string(count) +
         " parsed labels ****\n\n"
         " Label Number      Label\t\t\tAddress\n"
         "----------------------------------------------\n";
}

std::string LabelLine(int number, const std::string& name, int32_t address) {
  return " " + Padded(static_cast<uint32_t>(number), 10, 4) + "           " + name + "\t\t\t\t\t" +
         Hex(address, 6) + "\n";
}

std::string ForwardNote(int line, int32_t address) {
  return "Reassembling forward reference at line number: " + std::to_string(line) +
         " and address: " + Hex(address, 6) + "\n";
}

std::string Summary(const std::string& source, int errors, int warnings) {
  return source + ": " + std::to_string(errors) + " error(s) and " + std::to_string(warnings) +
         " warning(s); see " + source + ".out\n";
}

// Big texts are compared line by line, so that a failure names the first
// line that differs instead of printing megabytes.
void ExpectSameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) {
    return;
  }
  const auto actualLines = test::SplitLines(actual);
  const auto expectedLines = test::SplitLines(expected);
  size_t i = 0;
  while (i < actualLines.size() && i < expectedLines.size() && actualLines[i] == expectedLines[i]) {
    ++i;
  }
  ADD_FAILURE() << "texts differ from line " << i + 1 << "\n  actual:   "
                << (i < actualLines.size() ? actualLines[i].substr(0, 300) : "<end>")
                << "\n  expected: "
                << (i < expectedLines.size() ? expectedLines[i].substr(0, 300) : "<end>") << "\n  ("
                << actual.size() << " bytes against " << expected.size() << ")";
}

// The four image files of an 8192-byte EPROM in which only `bytes` were
// written; every other byte is erased (0xFF).
void ExpectImages(const test::CAssembly& run, const std::map<int32_t, int>& bytes) {
  std::string image(EPROM_SIZE, '\xFF');
  for (const auto& [address, value] : bytes) {
    image[static_cast<size_t>(address)] = static_cast<char>(value);
  }
  std::string files[4];
  for (int32_t address = 0; address < EPROM_SIZE; ++address) {
    files[(address >= EPROM_SIZE / 2 ? 2 : 0) + (address & 1)] +=
        image[static_cast<size_t>(address)];
  }
  const std::string* actual[4] = {&run.m_strT7, &run.m_strP7, &run.m_strU7, &run.m_strR7};
  for (int file = 0; file < 4; ++file) {
    const std::string& got = *actual[file];
    ASSERT_EQ(got.size(), IMAGE_FILE_SIZE) << IMAGE_EXTENSIONS[file];
    const auto diff = std::mismatch(got.begin(), got.end(), files[file].begin());
    EXPECT_TRUE(diff.first == got.end())
        << IMAGE_EXTENSIONS[file] << " differs at offset " << (diff.first - got.begin());
  }
}

std::vector<std::string> SourceAndOutputs(const std::string& name) {
  std::vector<std::string> names{name, name + ".out"};
  for (const char* extension : IMAGE_EXTENSIONS) {
    names.push_back(name + extension);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A completed run: nothing but the five output files beside the source, the
// images each a quarter of the EPROM, the listing closed by its trailer.
void ExpectCompleted(const test::CTempDir& dir, const test::CAssembly& run,
                     const std::string& name = "prog.asm") {
  EXPECT_TRUE(run.m_run.m_nExit == 0 || run.m_run.m_nExit == 1) << run.m_run.m_nExit;
  EXPECT_EQ(run.m_run.m_strOut, "");
  EXPECT_EQ(test::Entries(dir.Path()), SourceAndOutputs(name));
  for (const std::string* image : {&run.m_strT7, &run.m_strP7, &run.m_strU7, &run.m_strR7}) {
    EXPECT_EQ(image->size(), IMAGE_FILE_SIZE);
  }
  ASSERT_GE(run.m_strListing.size(), TRAILER.size());
  EXPECT_EQ(run.m_strListing.substr(run.m_strListing.size() - TRAILER.size()), TRAILER);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The texts of the listing's rows in order: lines made of an address field
// of four or more hexadecimal digits, a code field and the text.
std::vector<std::string> RowTexts(const std::string& listing) {
  std::vector<std::string> texts;
  for (const std::string& line : test::SplitLines(listing)) {
    size_t digits = 0;
    while (digits < line.size() && IsHexDigit(line[digits])) {
      ++digits;
    }
    if (digits >= 4 && line.compare(digits, 2, ": ") == 0 && line.size() >= digits + 8) {
      texts.push_back(line.substr(digits + 8));
    }
  }
  return texts;
}

// Deterministic bytes of every value, newlines included.
std::string Garbage(size_t size, uint32_t seed) {
  std::string bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 23);
  }
  return bytes;
}

TEST(BadInputTest, BinaryGarbageKeepsEveryLineAndCompletes) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string source = Garbage(64 * 1024, seed);
    // Without directives every line is stored and gets a row of its own.
    ASSERT_EQ(source.find(".ORG"), std::string::npos);
    ASSERT_EQ(source.find(".SIZE"), std::string::npos);
    ASSERT_GT(std::count(source.begin(), source.end(), '\0'), 0);

    test::CTempDir dir;
    const auto run = test::Assemble(dir, source);
    ExpectCompleted(dir, run);
    EXPECT_EQ(run.m_run.m_nExit, 1);  // mnemonics made of garbage are unknown
    EXPECT_EQ(run.m_strListing.substr(0, HEADER.size()), HEADER);
    const auto expected = test::LinesAsRead(source);
    const auto rows = RowTexts(run.m_strListing);
    EXPECT_GT(expected.size(), 100u);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i], expected[i]) << "row " << i;
    }
    const std::string& out = run.m_run.m_strErr;
    const std::string tail = " warning(s); see " + run.m_strSource + ".out\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  }
}

// NUL is an ordinary character: it neither ends a line nor a token, in an
// instruction, a label, a comment or a directive value.
TEST(BadInputTest, NulBytesStayInsideTheirLine) {
  const std::string source =
      ".ORG $20\0\n"
      "start: nop ; x\0y\n"
      "a\0b:  clr\n"
      "\tjmp a\0b\n"
      "\tclr\0zzz\n"s;
  test::CTempDir dir;
  const auto run = test::Assemble(dir, source);
  ExpectCompleted(dir, run);
  // The value "$20\0" holds an invalid hexadecimal digit, so the address
  // stays 0; "clr\0zzz" is no mnemonic.
  const std::string listing =
      HEADER + ".ORG $20\0\n"s +
      " *** Error: The .ORG value \"$20\0\" is not a number.  The address is not changed.\n"s +
      Row(0, {0x5f}, "start: nop ; x\0y"s) + Row(1, {0x00}, "a\0b:  clr"s) +
      Row(2, {0x59}, "\tjmp a\0b"s) + "***Syntax Error: Unknown Mnemonic: clr\0zzz\n"s +
      Row(3, {}, "\tclr\0zzz"s) + ReportHead(2) + LabelLine(1, "start", 0) +
      LabelLine(2, "a\0b"s, 1) + "\t Backward DirectPage Reference At: 000002\n" + TRAILER;
  ExpectSameText(run.m_strListing, listing);
  EXPECT_EQ(run.m_run.m_nExit, 1);
  // On the console the NUL is spelled out, as every control byte is.
  EXPECT_EQ(run.m_run.m_strErr,
            run.m_strSource +
                ":1:6: error: The .ORG value \"$20\\x00\" is not a number.  The address is not "
                "changed.\n" +
                run.m_strSource + ":5:2: error: Unknown Mnemonic: clr\\x00zzz\n" +
                Summary(run.m_strSource, 2, 0));
  ExpectImages(run, {{0, 0x5f}, {1, 0x00}, {2, 0x59}});
}

struct CLongLineCase {
  const char* m_szName;
  std::string m_strSource;
  std::string m_strRows;
  std::string m_strErr;  // standard error, "@" standing for the source name
  int m_nExit;
  std::map<int32_t, int> m_image;
};

std::string ReplaceSourceName(std::string text, const std::string& source) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, source);
    at += source.size();
  }
  return text;
}

// Each case is a whole run of a source without labels: its rows, console and
// exit status, and the image bytes it places.
template <size_t N>
void ExpectLabelFreeRuns(const CLongLineCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_szName);
    test::CTempDir dir;
    const auto run = test::Assemble(dir, c.m_strSource);
    ExpectCompleted(dir, run);
    ExpectSameText(run.m_strListing, HEADER + c.m_strRows + ReportHead(0) + TRAILER);
    EXPECT_EQ(run.m_run.m_nExit, c.m_nExit);
    EXPECT_EQ(run.m_run.m_strErr, ReplaceSourceName(c.m_strErr, run.m_strSource));
    ExpectImages(run, c.m_image);
  }
}

// A 10 MB physical line is one line, read whole: a directive in it, far
// beyond any column a line was once cut at, makes it a directive line, and
// the next line keeps its physical number.
TEST(BadInputTest, TenMegabyteLineIsOneLineAndTheRunCompletes) {
  const size_t TEN_MB = 10 * 1024 * 1024;
  const std::string head = "\tnop ; ";
  const std::string directive =
      head + std::string(1000, 'x') + " .ORG $100 " + std::string(TEN_MB, 'x');
  const std::string comment = "; " + std::string(TEN_MB, 'y');
  const CLongLineCase cases[] = {
      {"long line with newline",
       directive + "\n\tfoo\n\tclr\n",
       directive + "\n *** Warning: The text before .ORG on this line is ignored.\n" +
           " *** Set the address to  100 (256)\n" + "***Syntax Error: Unknown Mnemonic: foo\n" +
           Row(0x100, {}, "\tfoo") + Row(0x100, {0x00}, "\tclr"),
       // ".ORG" after the tab, "nop ; ", a thousand x and a blank: column 1009.
       "@:1:1009: warning: The text before .ORG on this line is ignored.\n"
       "@:2:2: error: Unknown Mnemonic: foo\n@: 1 error(s) and 1 warning(s); see @.out\n",
       1,
       {{0x100, 0x00}}},
      {"long last line without newline",
       "\tclr\n" + comment,
       Row(0, {0x00}, "\tclr") + Row(1, {}, comment),
       "",
       0,
       {{0, 0x00}}},
      {"an instruction after a hundred thousand characters",
       std::string(100000, ' ') + "add #$1F ; far out\n",
       Row(0, {0x20, 0x1f}, std::string(100000, ' ') + "add #$1F ; far out"),
       "",
       0,
       {{0, 0x20}, {1, 0x1f}}},
  };
  ExpectLabelFreeRuns(cases);
}

// A label of 100,000 characters is a label like any other, defined and used
// by its whole name.
TEST(BadInputTest, HundredThousandCharacterLabelIsALabel) {
  const std::string huge(100000, 'L');
  const std::string other = huge + "M";
  const std::string source =
      huge + ": nop\n" + "\tjmp " + huge + "\n" + other + ":\n" + "\tjmp " + other + "\n";
  test::CTempDir dir;
  const auto run = test::Assemble(dir, source);
  ExpectCompleted(dir, run);
  // nop at 0, jmp 0 (58) at 1; the other label at 2, jmp 2 (5a) at 2.
  const std::string listing =
      HEADER + Row(0, {0x5f}, huge + ": nop") + Row(1, {0x58}, "\tjmp " + huge) +
      Row(2, {}, other + ":") + Row(2, {0x5a}, "\tjmp " + other) + ReportHead(2) +
      LabelLine(1, huge, 0) + "\t Backward DirectPage Reference At: 000001\n" +
      LabelLine(2, other, 2) + "\t Backward DirectPage Reference At: 000002\n" + TRAILER;
  ExpectSameText(run.m_strListing, listing);
  EXPECT_EQ(run.m_run.m_nExit, 0);
  EXPECT_EQ(run.m_run.m_strOut, "");
  ExpectImages(run, {{0, 0x5f}, {1, 0x58}, {2, 0x5a}});
}

// 100,000 labels, each placed by an origin of its own; four of them used
// before their definition. Every label is reported, in the order the names
// first occurred, with its address, and the four uses take the final ones.
TEST(BadInputTest, HundredThousandDistinctLabels) {
  constexpr int COUNT = 100000;
  std::string source =
      "\tldj L00001\n"
      "\tldj L04095\n"
      "\tadd #L00255\n"
      "\tjmp L00007\n";
  std::string echoes;
  std::string rows = Row(0, {0x41, 0x00}, "\tldj L00001") + Row(2, {0x4f, 0xff}, "\tldj L04095") +
                     Row(4, {0x20, 0xff}, "\tadd #L00255") + Row(6, {0x5f}, "\tjmp L00007");
  std::string report = ReportHead(COUNT) + LabelLine(1, "L00001", 1) +
                       "\t Forward LDJ Reference At: 000000\n" + LabelLine(2, "L04095", 4095) +
                       "\t Forward LDJ Reference At: 000002\n" + LabelLine(3, "L00255", 255) +
                       "\t Forward Immediate Reference At: 000004\n" + LabelLine(4, "L00007", 7) +
                       "\t Forward DirectPage Reference At: 000006\n";
  int number = 5;
  for (int i = 0; i < COUNT; ++i) {
    const std::string name = "L" + Padded(static_cast<uint32_t>(i), 10, 5);
    const std::string directive = ".ORG " + std::to_string(i);
    source += directive + "\n" + name + ":\n";
    echoes += directive + "\n" + " *** Set the address to " + Hex(i, 4, ' ') + " (" +
              std::to_string(i) + ")\n";
    rows += Row(i, {}, name + ":");
    if (i != 1 && i != 4095 && i != 255 && i != 7) {
      report += LabelLine(number++, name, i);
    }
  }
  test::CTempDir dir;
  const auto run = test::Assemble(dir, source);
  ExpectCompleted(dir, run);
  const std::string notes =
      ForwardNote(0, 0) + ForwardNote(1, 2) + ForwardNote(2, 4) + ForwardNote(3, 6);
  ExpectSameText(run.m_strListing, HEADER + echoes + notes + rows + report + TRAILER);
  EXPECT_EQ(run.m_run.m_nExit, 0);
  EXPECT_EQ(run.m_run.m_strOut, "");
  ExpectImages(run, {{0, 0x41}, {1, 0x00}, {2, 0x4f}, {3, 0xff}, {4, 0x20}, {5, 0xff}, {6, 0x5f}});
}

// Every byte value but the three that end a token or a line (tab, newline,
// blank) inside label names, and every byte value but newline in comments.
// Each label is defined, then used by ldj, which puts its address into the
// code bytes.
TEST(BadInputTest, EveryByteValueInLabelsAndComments) {
  std::vector<std::string> names;
  for (int b = 0; b < 256; ++b) {
    if (b != '\t' && b != '\n' && b != ' ') {
      names.push_back("L"s + static_cast<char>(b) + "x");
    }
  }
  std::string low;
  std::string high;
  for (int b = 0; b < 128; ++b) {
    if (b != '\n') {
      low += static_cast<char>(b);
    }
    high += static_cast<char>(b + 128);
  }
  const std::vector<std::string> comments = {"\tnop ;" + low, "\tnop ;" + high};

  std::string source;
  std::string rows;
  std::string report = ReportHead(static_cast<int>(names.size()));
  std::map<int32_t, int> image;
  int32_t address = 0;
  for (const std::string& name : names) {
    source += name + ": nop\n";
    rows += Row(address, {0x5f}, name + ": nop");
    image[address++] = 0x5f;
  }
  for (const std::string& comment : comments) {
    source += comment + "\n";
    rows += Row(address, {0x5f}, comment);
    image[address++] = 0x5f;
  }
  for (size_t k = 0; k < names.size(); ++k) {
    // The address form of a label at k below 256: low digit in the opcode,
    // the middle digit in the high half of the second byte.
    const int byte0 = 0x40 + static_cast<int>(k % 16);
    const int byte1 = static_cast<int>((k / 16) % 16) * 16;
    const std::string text = "\tldj " + names[k] + " ; use";
    source += text + "\n";
    rows += Row(address, {byte0, byte1}, text);
    report += LabelLine(static_cast<int>(k) + 1, names[k], static_cast<int32_t>(k)) +
              "\t Backward LDJ Reference At: " + Hex(address, 6) + "\n";
    image[address++] = byte0;
    image[address++] = byte1;
  }
  ASSERT_EQ(source.find(".ORG"), std::string::npos);
  ASSERT_EQ(source.find(".SIZE"), std::string::npos);

  test::CTempDir dir;
  const auto run = test::Assemble(dir, source);
  ExpectCompleted(dir, run);
  ExpectSameText(run.m_strListing, HEADER + rows + report + TRAILER);
  EXPECT_EQ(run.m_run.m_nExit, 0);
  EXPECT_EQ(run.m_run.m_strOut, "");
  ExpectImages(run, image);
}

// Carriage returns alone end no line: a file of CR-terminated lines is one
// line, carriage returns and all, but for the one at the very end.
TEST(BadInputTest, CarriageReturnOnlyLineEndsMakeOneLine) {
  const CLongLineCase cases[] = {
      {"instructions",
       "\tnop\r\tclr\r\tjmp 3\r",
       "***Syntax Error: Unknown Mnemonic: nop\r\n" + Row(0, {}, "\tnop\r\tclr\r\tjmp 3"),
       "@:1:2: error: Unknown Mnemonic: nop\\x0d\n@: 1 error(s) and 0 warning(s); see @.out\n",
       1,
       {}},
      {"comments", "; one\r; two\r; three\r", Row(0, {}, "; one\r; two\r; three"), "", 0, {}},
  };
  ExpectLabelFreeRuns(cases);
}

// The bytes of a source that could drive a terminal (an escape sequence
// in a mnemonic clears a screen) reach the console spelled out; the listing
// keeps them as they are. Tab and the bytes from 80 up are text.
TEST(BadInputTest, ControlBytesReachTheConsoleSpelledOut) {
  const CLongLineCase cases[] = {
      {"escape sequence",
       "\t\x1b[2J\x1b[H\n",
       "***Syntax Error: Unknown Mnemonic: \x1b[2J\x1b[H\n" + Row(0, {}, "\t\x1b[2J\x1b[H"),
       "@:1:2: error: Unknown Mnemonic: \\x1b[2J\\x1b[H\n@: 1 error(s) and 0 warning(s); see "
       "@.out\n",
       1,
       {}},
      {"every other control byte, delete, and what is text",
       "\tx\x01\x07\x08\x0b\x0c\x1f\x7f\x80\xff\n",
       "***Syntax Error: Unknown Mnemonic: x\x01\x07\x08\x0b\x0c\x1f\x7f\x80\xff\n" +
           Row(0, {}, "\tx\x01\x07\x08\x0b\x0c\x1f\x7f\x80\xff"),
       "@:1:2: error: Unknown Mnemonic: x\\x01\\x07\\x08\\x0b\\x0c\\x1f\\x7f\x80\xff\n@: 1 "
       "error(s) and 0 warning(s); see @.out\n",
       1,
       {}},
  };
  ExpectLabelFreeRuns(cases);
}

TEST(BadInputTest, ControlBytesOfTheSourceNameAreSpelledOut) {
  test::CTempDir dir;
  test::CWorkingDirectory cd(dir.Path());
  const std::string name = "e\x1b[2Jvil\n.asm";
  test::WriteFile(dir.File(name), "\tfoo\n");
  const test::CRunResult run = test::Run({name});
  const std::string shown = "e\\x1b[2Jvil\\x0a.asm";
  EXPECT_EQ(run.m_nExit, 1);
  EXPECT_EQ(run.m_strErr, shown + ":1:2: error: Unknown Mnemonic: foo\n" + shown +
                              ": 1 error(s) and 0 warning(s); see " + shown +
                              ".out; no images written\n");
  EXPECT_TRUE(test::FileExists(dir.File(name + ".out")));
}

// The argument is a file name whatever it looks like: blanks, a leading dash
// (after "--", which ends the options), no extension. The outputs take the
// name as typed with their suffix. The run has the temporary folder as its
// working directory, so that a name is passed exactly as a user types it.
TEST(BadInputTest, OddSourceNamesAreFileNames) {
  const char* const names[] = {"my prog.asm", " lead and trail .asm ", "-prog.asm", "-", "--help",
                               "prog"};
  for (const std::string name : names) {
    SCOPED_TRACE("name '" + name + "'");
    test::CTempDir dir;
    test::CWorkingDirectory cd(dir.Path());
    test::WriteFile(dir.File(name), "\tnop\n\tfoo\n");
    test::CAssembly run;
    // A lone "-" is no option.
    run.m_run =
        name.size() > 1 && name[0] == '-' ? test::Run({"-Z", "--", name}) : test::Run({"-Z", name});
    run.m_strListing = test::ReadFile(dir.File(name + ".out"));
    run.m_strT7 = test::ReadFile(dir.File(name + ".t7"));
    run.m_strP7 = test::ReadFile(dir.File(name + ".p7"));
    run.m_strU7 = test::ReadFile(dir.File(name + ".u7"));
    run.m_strR7 = test::ReadFile(dir.File(name + ".r7"));
    ExpectCompleted(dir, run, name);
    EXPECT_EQ(run.m_run.m_nExit, 1);
    EXPECT_EQ(run.m_strListing, HEADER + Row(0, {0x5f}, "\tnop") +
                                    "***Syntax Error: Unknown Mnemonic: foo\n" +
                                    Row(1, {}, "\tfoo") + ReportHead(0) + TRAILER);
    EXPECT_EQ(run.m_run.m_strErr,
              name + ":2:2: error: Unknown Mnemonic: foo\n" + Summary(name, 1, 0));
    ExpectImages(run, {{0, 0x5f}});
  }
}

}  // namespace
