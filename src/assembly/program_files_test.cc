// Programs of several files, through a reader over a map: where each name
// is looked for, what an .INCLUDE and an .INCBIN line leave in the records,
// the messages of a name that cannot be read, the cycle, and the paths the
// diagnostics name.
#include "assembly/program_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembly/analysis.h"
#include "message_line.h"

namespace {

using namespace epromasm;

// A file of the map: its bytes, or the errno its reading fails with.
struct CMapFile {
  std::string m_strBytes;
  // A non-zero value wins over the bytes: the reader then returns the errno alone, with no
  // contents and no identity.
  int m_nError = 0;
  std::string m_strIdentity = {};  // empty: the path is the identity
};

using FileMap = std::map<std::string, CMapFile>;

// A program over a map of files; every path asked is noted.
class CMapProgram {
 public:
  // Runs the whole analysis at once, so the accessors below only look at a finished result. An
  // empty `identity` makes the source's path its identity, the same rule the map's files follow,
  // so a file can be recognised as the source by path alone.
  CMapProgram(std::string path, std::string text, FileMap files, std::vector<std::string> dirs = {},
              std::string identity = {})
      : m_pAsked(std::make_shared<std::vector<std::string>>()) {
    CProgramSource source;
    source.m_strText = std::move(text);
    source.m_strPath = path;
    source.m_strIdentity = identity.empty() ? path : identity;
    source.m_includeDirs = std::move(dirs);
    // The reader outlives this function's locals by holding its own copy of the map and a share of
    // the list. It is moved away with the source, so the shared pointer is what lets the paths it
    // notes be seen afterwards.
    source.m_reader = [files = std::move(files), asked = m_pAsked](const std::string& name) {
      // Noted before the lookup, so that places where nothing is found count as asked too.
      asked->push_back(name);
      const auto found = files.find(name);
      if (found == files.end()) {
        // ENOENT is one of the two errors the loader takes as "nothing there"; it goes on to the
        // next place and keeps no reason.
        return CFileContents{ENOENT, {}, {}};
      }
      const CMapFile& file = found->second;
      if (file.m_nError != 0) {
        return CFileContents{file.m_nError, {}, {}};
      }
      // Two spellings of one path are two files here unless the map gives them the same identity,
      // since names are compared as plain strings.
      return CFileContents{0, file.m_strBytes,
                           file.m_strIdentity.empty() ? name : file.m_strIdentity};
    };
    m_analysis = Analyse(std::move(source));
  }

  const CAnalysis& Get() const { return m_analysis; }
  // In the order asked, repeats kept. The source is handed over as text and not read through the
  // reader, so its path is not among them.
  const std::vector<std::string>& Asked() const { return *m_pAsked; }

  // Each stored line as "AAAA code|text", the code in hex pairs.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (size_t i = 0; i < m_analysis.m_lines.GetSize(); ++i) {
      // Room for the widest case: eight hex digits, the blank and the NUL make ten.
      char address[16];
      std::snprintf(address, sizeof address, "%04x ", m_analysis.m_lines.ElementAt(i).GetAddress());
      std::string row = address;
      for (const uint8_t byte : m_analysis.m_lines.GetCode(i)) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        row += pair;
      }
      // A line without code leaves nothing between the blank and the bar, as in "0001 | .INCLUDE
      // ...".
      row.append("|").append(m_analysis.GetLineText(i));
      rows.push_back(row);
    }
    return rows;
  }

  // Each diagnostic as the console names it: "PATH:LINE:COLUMN: TEXT".
  std::vector<std::string> Diagnostics() const {
    std::vector<std::string> out;
    for (const CDiagnostic& diagnostic : m_analysis.m_diagnostics) {
      out.push_back(m_analysis.PathOfVisit(diagnostic.m_nVisit) + ":" +
                    std::to_string(diagnostic.m_nSourceLine) + ":" +
                    std::to_string(diagnostic.m_nColumnStart + 1) + ": " + diagnostic.m_strText);
    }
    return out;
  }

  // The paths of the files read, the source first.
  std::vector<std::string> Files() const {
    std::vector<std::string> paths;
    for (const CProgramFile& file : m_analysis.m_files) {
      paths.push_back(file.m_strPath);
    }
    return paths;
  }

  // The line's message as the listing words it, or an empty string when the line has none. `line`
  // is an index in the stored lines, which run on across files and leave out directive lines such
  // as .ORG, so it is not a line number of a file.
  std::string Error(size_t line) const {
    const CLineMessage* message = m_analysis.m_lines.GetMessage(line);
    return message == nullptr ? std::string() : ListingMessageLine(message->m_message);
  }

 private:
  std::shared_ptr<std::vector<std::string>> m_pAsked;
  CAnalysis m_analysis;
};

TEST(ProgramFiles, NestedFilesAreAssembledWhereTheirLinesStand) {
  const CMapProgram program("src/main.asm",
                            "start: nop\n"
                            " .INCLUDE \"lib/io.asm\"\n"
                            " clr\n",
                            {{"src/lib/io.asm",
                              {"io: .BYTE 1,2\n"
                               " .INCLUDE \"ports.asm\"\n"
                               " nop\n"}},
                             {"inc/ports.asm",
                              {"PORT: .EQU 5\n"
                               " bad\n"
                               "last: clr"}}},
                            {"inc"});
  // An include line takes no room: it has the address of the first line it brings in. The nop
  // fills 0000, the two .BYTE items 0001 and 0002, so ports.asm begins at 0003. Neither .EQU nor
  // the unknown mnemonic emits a byte, which leaves 0003 for `last: clr`, and the including files
  // go on at 0004 and 0005.
  EXPECT_EQ(program.Rows(), (std::vector<std::string>{
                                "0000 5f|start: nop",
                                "0001 | .INCLUDE \"lib/io.asm\"",
                                "0001 0102|io: .BYTE 1,2",
                                "0003 | .INCLUDE \"ports.asm\"",
                                "0003 |PORT: .EQU 5",
                                "0003 | bad",
                                "0003 00|last: clr",
                                "0004 5f| nop",
                                "0005 00| clr",
                            }));
  // The folder of the file that holds the line first, then -I.
  EXPECT_EQ(program.Asked(),
            (std::vector<std::string>{"src/lib/io.asm", "src/lib/ports.asm", "inc/ports.asm"}));
  // Files are listed in the order they were first read, each by the place that gave it: ports.asm
  // was absent from src/lib, so its path is the one under inc.
  EXPECT_EQ(program.Files(),
            (std::vector<std::string>{"src/main.asm", "src/lib/io.asm", "inc/ports.asm"}));
  // The line number is the one in ports.asm, and the column is 2 because a blank comes before the
  // mnemonic.
  EXPECT_EQ(program.Diagnostics(),
            (std::vector<std::string>{"inc/ports.asm:2:2: Unknown Mnemonic: bad"}));
  const CAnalysis& analysis = program.Get();
  EXPECT_EQ(analysis.m_labels.LookupLabel("PORT"), 5);
  EXPECT_EQ(analysis.m_labels.LookupLabel("io"), 1);
  EXPECT_EQ(analysis.m_labels.LookupLabel("last"), 3);
  // Which file's visit each line is of, and each line's number in its file.
  const std::vector<uint32_t> visits = {0, 0, 1, 1, 2, 2, 2, 1, 0};
  const std::vector<int32_t> numbers = {1, 2, 1, 2, 1, 2, 3, 3, 3};
  for (size_t line = 0; line < visits.size(); ++line) {
    EXPECT_EQ(analysis.VisitOfLine(line), visits[line]) << line;
    EXPECT_EQ(analysis.m_lines.ElementAt(line).GetSourceLine(), numbers[line]) << line;
  }
  // Asserted, not expected, because the checks below index the list.
  ASSERT_EQ(analysis.m_includes.size(), 2u);
  EXPECT_EQ(analysis.m_includes[0].m_nLine, 1);
  EXPECT_EQ(analysis.m_includes[0].m_strPath, "src/lib/io.asm");
  EXPECT_EQ(analysis.m_includes[1].m_nLine, 3);
  // Visit 2 walks ports.asm. Its parent is visit 1, that of io.asm, and the line that began it is
  // include 1; following parents up to -1 is also how the loader finds a cycle.
  EXPECT_EQ(analysis.m_visits[2].m_nParent, 1);
  EXPECT_EQ(analysis.m_visits[2].m_nInclude, 1);
}

TEST(ProgramFiles, LabelsAndForwardUsesCrossFiles) {
  const CMapProgram program("main.asm",
                            " .BYTE LATE\n"
                            " .INCLUDE \"defs.asm\"\n"
                            " .BYTE EARLY,LATE\n",
                            {{"defs.asm", {"EARLY: .EQU 7\nLATE: nop\n"}}});
  // LATE is 1: the first .BYTE fills address 0, and neither the include line nor the .EQU takes
  // room before it. Both uses, one before the file that defines it and one after, must give 01.
  EXPECT_EQ(program.Rows(),
            (std::vector<std::string>{"0000 01| .BYTE LATE", "0001 | .INCLUDE \"defs.asm\"",
                                      "0001 |EARLY: .EQU 7", "0001 5f|LATE: nop",
                                      "0002 0701| .BYTE EARLY,LATE"}));
  // The forward note counts stored lines across the files.
  ASSERT_EQ(program.Get().m_notes.size(), 1u);
  EXPECT_EQ(program.Get().m_notes[0].m_nLine, 0);
  EXPECT_TRUE(program.Diagnostics().empty());
}

TEST(ProgramFiles, AFileIncludedTwiceIsAssembledTwiceAndReadOnce) {
  const CMapProgram program("main.asm",
                            " .INCLUDE \"x.asm\"\n"
                            " .INCLUDE \"x.asm\"\n",
                            {{"x.asm", {" nop\n .ORG $10\n"}}});
  // The .ORG is not a stored line, so it has no row, but the address it sets outlives the file:
  // the second include line stands at 0010, and the second nop with it.
  EXPECT_EQ(program.Rows(),
            (std::vector<std::string>{"0000 | .INCLUDE \"x.asm\"", "0000 5f| nop",
                                      "0010 | .INCLUDE \"x.asm\"", "0010 5f| nop"}));
  EXPECT_EQ(program.Files(), (std::vector<std::string>{"main.asm", "x.asm"}));
  // A place is asked once, whatever it gave.
  EXPECT_EQ(program.Asked(), std::vector<std::string>{"x.asm"});
  // One .ORG in one file gives two records, one for each time its lines were assembled. The visit
  // tells them apart, as the file and line number would be the same.
  ASSERT_EQ(program.Get().m_directives.size(), 2u);
  EXPECT_EQ(program.Get().m_directives[0].m_nVisit, 1u);
  EXPECT_EQ(program.Get().m_directives[1].m_nVisit, 2u);
}

TEST(ProgramFiles, AFileBeingIncludedIsNotIncludedAgain) {
  // The source by its identity, whatever the path; a file that includes
  // the one naming it.
  const CMapProgram program(
      "src/main.asm",
      " nop\n"
      " .INCLUDE \"a.asm\"\n",
      {{"src/a.asm", {" .INCLUDE \"b.asm\"\n .INCLUDE \"../src/main.asm\"\n"}},
       {"src/b.asm", {" .INCLUDE \"a.asm\"\n .INCBIN \"a.asm\"\n"}},
       {"src/../src/main.asm", {" nop\n", 0, "MAIN"}}},
      {}, "MAIN");
  EXPECT_EQ(program.Diagnostics(),
            (std::vector<std::string>{
                "src/b.asm:1:11: The file \"a.asm\" is already being included.",
                "src/a.asm:2:11: The file \"../src/main.asm\" is already being included.",
            }));
  // An .INCBIN of a file being included is its bytes.
  EXPECT_EQ(program.Get().m_lines.GetCode(4).size(), 46u);
  // The source was read a second time through the reader, but its known identity maps it to the
  // file already there, so there is no fourth entry.
  EXPECT_EQ(program.Files(), (std::vector<std::string>{"src/main.asm", "src/a.asm", "src/b.asm"}));
}

TEST(ProgramFiles, IncbinPlacesEveryByteOfTheFile) {
  struct CCase {
    std::string m_strBytes;
    std::vector<std::string> m_rows;
  };
  // The address of the nop shows the length that was placed: an empty file leaves it at 0000,
  // three bytes push it to 0003. The case with a zero byte gives its length, since a string made
  // from the bare literal would end at the NUL.
  const std::vector<CCase> cases = {
      {"", {"0000 |data: .INCBIN \"f.bin\"", "0000 5f| nop"}},
      {"\x01", {"0000 01|data: .INCBIN \"f.bin\"", "0001 5f| nop"}},
      {std::string("\x00\xff", 2), {"0000 00ff|data: .INCBIN \"f.bin\"", "0002 5f| nop"}},
      // A byte-order mark is bytes like any other.
      {"\xEF\xBB\xBF", {"0000 efbbbf|data: .INCBIN \"f.bin\"", "0003 5f| nop"}},
  };
  for (const CCase& c : cases) {
    const CMapProgram program("p.asm", "data: .INCBIN \"f.bin\"\n nop\n",
                              {{"f.bin", {c.m_strBytes}}});
    EXPECT_EQ(program.Rows(), c.m_rows) << c.m_strBytes.size();
    // The label names the address where the bytes begin, whatever their number, even when there
    // are none.
    EXPECT_EQ(program.Get().m_labels.LookupLabel("data"), 0);
    EXPECT_EQ(program.Files(), (std::vector<std::string>{"p.asm", "f.bin"}));
  }
}

TEST(ProgramFiles, IncludedTextEndsAsTheSourceDoes) {
  // A byte-order mark is not part of line 1; a last line without a newline
  // ends at the file's end; CRLF lines are lines.
  const CMapProgram program("p.asm", ".INCLUDE \"a.asm\"\n clr\n",
                            {{"a.asm", {"\xEF\xBB\xBFone: nop\r\ntwo: .BYTE 3"}}});
  // The row texts show what is stripped: neither the mark nor the carriage return is in the text
  // of `one: nop`. The unended last line must also stop before whatever follows it in the combined
  // text, or the value 03 and the clr after it would be lost.
  EXPECT_EQ(program.Rows(),
            (std::vector<std::string>{"0000 |.INCLUDE \"a.asm\"", "0000 5f|one: nop",
                                      "0001 03|two: .BYTE 3", "0002 00| clr"}));
}

TEST(ProgramFiles, AnIncludeLineWithALabelAndNothingToInclude) {
  const CMapProgram program("p.asm", " nop\nhere: .INCLUDE \"empty.asm\"\n clr\n",
                            {{"empty.asm", {""}}});
  EXPECT_EQ(program.Rows(),
            (std::vector<std::string>{"0000 5f| nop", "0001 |here: .INCLUDE \"empty.asm\"",
                                      "0001 00| clr"}));
  EXPECT_EQ(program.Get().m_labels.LookupLabel("here"), 1);
  EXPECT_EQ(program.Get().VisitOfLine(2), 0u);
}

TEST(ProgramFiles, ANameThatCannotBeReadIsTheLinesError) {
  struct CCase {
    std::string m_strLine;
    FileMap m_files;
    std::string m_strError;  // as the listing shows it
  };
  const std::string needs = "***Syntax Error: .INCLUDE needs a file name in double quotes.";
  // The first five arguments are not a name between one pair of quotes: no quotes, nothing between
  // them, a third quote inside, no argument, and no closing quote. The rest are well formed but no
  // place yields a file, and the message ends in the system's text for the errno.
  const std::vector<CCase> cases = {
      {" .INCLUDE lib.asm", {}, needs},
      {" .INCLUDE \"\"", {}, needs},
      {" .INCLUDE \"a\"b\"", {}, needs},
      {" .INCLUDE", {}, needs},
      {" .INCBIN \"x", {}, "***Syntax Error: .INCBIN needs a file name in double quotes."},
      {" .INCLUDE \"x.asm\"",
       {},
       "***Argument Error: Couldn't open the file \"x.asm\": No such file or directory"},
      {" .INCBIN \"x.bin\"",
       {{"x.bin", {"", EISDIR}}},
       "***Argument Error: Couldn't open the file \"x.bin\": Is a directory"},
      // The reason of the first place where something of that name is.
      {" .INCLUDE \"x.asm\"",
       {{"x.asm", {"", EACCES}}, {"inc/x.asm", {"", EISDIR}}},
       "***Argument Error: Couldn't open the file \"x.asm\": Permission denied"},
      {" .INCLUDE \"x.asm\"",
       {{"inc/x.asm", {"", EFBIG}}},
       "***Argument Error: Couldn't open the file \"x.asm\": File too large"},
  };
  for (const CCase& c : cases) {
    // With "inc" given, a relative name has two places, "x.asm" and then "inc/x.asm". Where the
    // first is absent, the error of the second is the one told; where both fail otherwise, the
    // first error stays.
    const CMapProgram program("p.asm", c.m_strLine + "\n nop\n", c.m_files, {"inc"});
    ASSERT_EQ(program.Get().m_lines.GetSize(), 2u) << c.m_strLine;
    EXPECT_EQ(program.Error(0), c.m_strError) << c.m_strLine;
    EXPECT_EQ(program.Get().m_lines.ElementAt(0).GetStatus(), LineStatus::LINE_ERROR);
    EXPECT_TRUE(program.Get().m_lines.GetCode(0).empty());
    // The failed line keeps its place in the list but takes no room, so the nop after it is still
    // at 0.
    EXPECT_EQ(program.Get().m_lines.ElementAt(1).GetAddress(), 0) << c.m_strLine;
  }
}

TEST(ProgramFiles, APlaceThatCannotBeReadIsPassedOver) {
  const CMapProgram program(
      "p.asm", " .INCLUDE \"x.asm\"\n",
      {{"x.asm", {"", EISDIR}}, {"one/x.asm", {"", EACCES}}, {"two/x.asm", {" nop\n"}}},
      {"one/", "two"});
  // One folder is given with its slash and the other without; the paths asked for have exactly one
  // either way.
  EXPECT_EQ(program.Asked(), (std::vector<std::string>{"x.asm", "one/x.asm", "two/x.asm"}));
  EXPECT_EQ(program.Rows(),
            (std::vector<std::string>{"0000 | .INCLUDE \"x.asm\"", "0000 5f| nop"}));
  // The errors met on the way are dropped once a later place can be read.
  EXPECT_EQ(program.Diagnostics(), std::vector<std::string>{});
}

TEST(ProgramFiles, AnAbsoluteNameIsLookedForAsItIs) {
  const CMapProgram program("src/p.asm", " .INCBIN \"/data/x.bin\"\n", {{"/data/x.bin", {"\x07"}}},
                            {"inc"});
  // A name that begins with '/' has one place: neither the folder src nor inc is put before it.
  EXPECT_EQ(program.Asked(), std::vector<std::string>{"/data/x.bin"});
  EXPECT_EQ(program.Rows(), std::vector<std::string>{"0000 07| .INCBIN \"/data/x.bin\""});
}

TEST(ProgramFiles, OnlyAStoredLineOfThatMnemonicIncludes) {
  // Lower case is an unknown mnemonic, a directive line stays one, a
  // comment or a label of that name includes nothing.
  const CMapProgram program("p.asm",
                            " .include \"x.asm\"\n"
                            " .INCLUDE \"x.asm\" ; .ORG\n"
                            " nop ; .INCLUDE \"x.asm\"\n",
                            {{"x.asm", {" clr\n"}}});
  // The second line is well formed, but the .ORG in its comment makes it a directive line, so the
  // loader leaves it before reading its name. The third has the name only in its comment, and its
  // mnemonic is nop.
  EXPECT_TRUE(program.Asked().empty());
  // The directive line is not stored, which leaves two rows for three lines.
  EXPECT_EQ(program.Rows(), (std::vector<std::string>{"0000 | .include \"x.asm\"",
                                                      "0000 5f| nop ; .INCLUDE \"x.asm\""}));
  EXPECT_EQ(program.Error(0), "***Syntax Error: Unknown Mnemonic: .include");
}

TEST(ProgramFiles, DiagnosticsComeInTheOrderTheLinesAreAssembled) {
  const CMapProgram program("p.asm",
                            " bad1\n"
                            " .INCLUDE \"a.asm\"\n"
                            " .ORG zz\n"
                            " bad3\n",
                            {{"a.asm", {" .SIZE 5\n bad2\n"}}});
  EXPECT_EQ(
      program.Diagnostics(),
      (std::vector<std::string>{
          "p.asm:1:2: Unknown Mnemonic: bad1",
          "a.asm:1:8: New EPROM size: 5, is not supported.  Using default size of 8192 bytes.",
          "a.asm:2:2: Unknown Mnemonic: bad2",
          "p.asm:3:7: The .ORG value \"zz\" is not a number.  The address is not changed.",
          "p.asm:4:2: Unknown Mnemonic: bad3",
      }));
}

}  // namespace
