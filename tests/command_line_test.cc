// Whole runs in-process for every option and every way a run ends early: a table of argument
// vectors, each with its exit status, both console streams and every file and folder left in
// the run's folder. Each case runs in a fresh folder, as its working directory, that holds the
// same few sources and folders; a case may add more before it runs. Then a source that fails
// to be read in the middle, and what --help lists.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "test_util.h"

namespace {

const std::string LISTING_HEADER = " *** Start Of Assembly Listing ***\n";
const std::string NO_LABELS_AND_TRAILER =
    "\n***  There are 0 parsed labels ****\n\n"
    " Label Number      Label\t\t\tAddress\n"
    "----------------------------------------------\n"
    "\n *** End Of Assembly Listing ***\n";

// Every case's folder holds these; a name ending in '/' is a folder.
const std::vector<std::pair<std::string, std::string>> BASE_FILES = {
    {"prog.asm", "\tnop\n"},                          // clean
    {"warn.asm", "\tlda #$310\n"},                    // one warning
    {"bad.asm", "\tnop\n\tfoo\n"},                    // one error, one byte of code
    {"map.asm", "clr\nadd #$1F\n.ORG $1000\nnop\n"},  // code in both halves
    {"empty.asm", "\t.ORG $10\n"},                    // no instruction line
    {"out/", ""},
    {"dir.asm/", ""},
};

// The diagnostics on standard error: the mnemonic foo in column 2, the
// argument of lda in column 6.
const std::string BAD_CONSOLE =
    "bad.asm:2:2: error: Unknown Mnemonic: foo\n"
    "bad.asm: 1 error(s) and 0 warning(s); see bad.asm.out\n";
const std::string WARN_CONSOLE =
    "warn.asm:1:6: warning: The Immediate extended argument,$310does not end in 00.  The lower "
    "byte is ignored.\n"
    "warn.asm: 0 error(s) and 1 warning(s); see warn.asm.out\n";
// The same runs when their status is 1 without -Z: the images are withheld.
const std::string BAD_CONSOLE_WITHHELD =
    "bad.asm:2:2: error: Unknown Mnemonic: foo\n"
    "bad.asm: 1 error(s) and 0 warning(s); see bad.asm.out; no images written\n";
const std::string WARN_CONSOLE_WITHHELD =
    "warn.asm:1:6: warning: The Immediate extended argument,$310does not end in 00.  The lower "
    "byte is ignored.\n"
    "warn.asm: 0 error(s) and 1 warning(s); see warn.asm.out; no images written\n";

// The maps, worked out by hand. map.asm places clr (00) at 0, add #$1F (20 1f) at 1 and 2, nop
// (5f) at 0x1000. Sums: .t7 holds 00, 1f and 2046 bytes ff: 31 + 521730 = 521761, which is
// f621 modulo 65536; .p7 20 + 2047 * ff = f721; .u7 5f + 2047 * ff = f760; 2048 * ff = f800.
// The CRC-32 values are zlib's of the same 2048 bytes.
const std::string MAP_FILES_HEAD = "Memory map: EPROM size 8192, 2048 bytes in each file\n";
const std::string MAP_RUNS_HEAD = "\nRun  First  Last  Size  First line  Last line\n";
const std::string MAP_OF_MAP_ASM = MAP_FILES_HEAD +
                                   "File        Holds           Placed  Free  Sum16  CRC-32\n"
                                   "map.asm.t7  even 0000-0ffe       2  2046  f621   e45e298d\n"
                                   "map.asm.p7  odd  0001-0fff       1  2047  f721   3abbd4ad\n"
                                   "map.asm.u7  even 1000-1ffe       1  2047  f760   77f98328\n"
                                   "map.asm.r7  odd  1001-1fff       0  2048  f800   3f55d17f\n" +
                                   MAP_RUNS_HEAD +
                                   "  1  0000   0002     3           1          2\n"
                                   "  2  1000   1000     1           4          4\n";
// The same with the names in the output folder: the name column widens.
const std::string MAP_OF_MAP_ASM_IN_OUT =
    MAP_FILES_HEAD +
    "File            Holds           Placed  Free  Sum16  CRC-32\n"
    "out/map.asm.t7  even 0000-0ffe       2  2046  f621   e45e298d\n"
    "out/map.asm.p7  odd  0001-0fff       1  2047  f721   3abbd4ad\n"
    "out/map.asm.u7  even 1000-1ffe       1  2047  f760   77f98328\n"
    "out/map.asm.r7  odd  1001-1fff       0  2048  f800   3f55d17f\n" +
    MAP_RUNS_HEAD +
    "  1  0000   0002     3           1          2\n"
    "  2  1000   1000     1           4          4\n";
// bad.asm places its nop (5f) at 0 from line 1; foo has no code.
const std::string MAP_OF_BAD_ASM = MAP_FILES_HEAD +
                                   "File        Holds           Placed  Free  Sum16  CRC-32\n"
                                   "bad.asm.t7  even 0000-0ffe       1  2047  f760   77f98328\n"
                                   "bad.asm.p7  odd  0001-0fff       0  2048  f800   3f55d17f\n"
                                   "bad.asm.u7  even 1000-1ffe       0  2048  f800   3f55d17f\n"
                                   "bad.asm.r7  odd  1001-1fff       0  2048  f800   3f55d17f\n" +
                                   MAP_RUNS_HEAD +
                                   "  1  0000   0000     1           1          1\n";

std::string CommandLineError(const std::string& what) {
  return "epromasm: " + what + "\nTry 'epromasm --help' for more information.\n";
}

// The listing and the four images of a source, in `dir` ("" or "out/").
std::vector<std::string> Outputs(const std::string& source, const std::string& dir = "") {
  std::vector<std::string> names;
  for (const char* extension : {".out", ".t7", ".p7", ".u7", ".r7"}) {
    names.push_back(dir + source + extension);
  }
  return names;
}

struct CCommandCase {
  const char* m_szName;
  std::vector<std::string> m_args;
  int m_nExit;
  std::string m_strOut;
  std::string m_strErr;
  std::vector<std::string> m_created;  // files and folders the run adds to the base ones
  std::vector<std::pair<std::string, std::string>> m_setup = {};     // added before the run
  std::vector<std::pair<std::string, std::string>> m_contents = {};  // files to compare
  std::vector<std::string> m_removed = {};  // files of the setup the run takes away
};

// Images an earlier run left, which a run without images must take away.
const std::vector<std::pair<std::string, std::string>> EARLIER_BAD_IMAGES = {
    {"bad.asm.t7", "old"}, {"bad.asm.p7", "old"}, {"bad.asm.u7", "old"}, {"bad.asm.r7", "old"}};
const std::vector<std::string> BAD_IMAGES = {"bad.asm.t7", "bad.asm.p7", "bad.asm.u7",
                                             "bad.asm.r7"};

// Four images of 2048 bytes: add #$005 at 0000 (20 in .t7, 05 in .p7), nop (5f) at 0002 (the
// second byte of .t7); everything else erased.
const std::string ERASED_IMAGE(2048, '\xFF');
const std::vector<std::pair<std::string, std::string>> CHIP_IMAGES = {
    {"chip.t7", "\x20\x5F" + ERASED_IMAGE.substr(2)},
    {"chip.p7", "\x05" + ERASED_IMAGE.substr(1)},
    {"chip.u7", ERASED_IMAGE},
    {"chip.r7", ERASED_IMAGE},
};
const std::string CHIP_SOURCE =
    "; Read back from chip.t7, .p7, .u7 and .r7, 2048 bytes each:\n"
    "; a program memory of 8192 bytes. Erased cells (FF) are left out.\n"
    "        .ORG $0000\n"
    "        add #$005       ; 0000: 20 05\n"
    "        nop             ; 0002: 5F\n";

std::vector<CCommandCase> CommandCases() {
  const std::string help = epromasm::HelpText();
  const std::string version = std::string("epromasm ") + EPROMASM_VERSION + "\n";
  const std::string progListing = LISTING_HEADER + "0000: 5f    \tnop\n" + NO_LABELS_AND_TRAILER;
  return {
      // No argument at all keeps the short usage message.
      {"no argument", {}, 2, "", "Usage: epromasm <input filename>\n", {}},

      // Help and version touch no file, whatever else the line holds.
      {"-h", {"-h"}, 0, help, "", {}},
      {"--help", {"--help"}, 0, help, "", {}},
      {"--help after a source", {"prog.asm", "--help"}, 0, help, "", {}},
      {"--help with two sources", {"--help", "prog.asm", "bad.asm"}, 0, help, "", {}},
      {"-V", {"-V"}, 0, version, "", {}},
      {"--version", {"--version", "prog.asm"}, 0, version, "", {}},
      {"long option abbreviated", {"--vers"}, 0, version, "", {}},

      // A wrong command line: two lines on standard error, exit 2, no file.
      {"unknown long option",
       {"--bogus", "prog.asm"},
       2,
       "",
       CommandLineError("unrecognized option '--bogus'"),
       {}},
      {"unknown long option with a value",
       {"prog.asm", "--bogus=1"},
       2,
       "",
       CommandLineError("unrecognized option '--bogus=1'"),
       {}},
      {"unknown short option",
       {"-x", "prog.asm"},
       2,
       "",
       CommandLineError("invalid option -- 'x'"),
       {}},
      {"unknown short option in a group",
       {"-qx", "prog.asm"},
       2,
       "",
       CommandLineError("invalid option -- 'x'"),
       {}},
      {"an error wins over --help",
       {"--bogus", "--help"},
       2,
       "",
       CommandLineError("unrecognized option '--bogus'"),
       {}},
      {"-o without its value",
       {"prog.asm", "-o"},
       2,
       "",
       CommandLineError("option requires an argument -- 'o'"),
       {}},
      {"--output-dir without its value",
       {"prog.asm", "--output-dir"},
       2,
       "",
       CommandLineError("option '--output-dir' requires an argument"),
       {}},
      {"-W without its value",
       {"prog.asm", "-W"},
       2,
       "",
       CommandLineError("option requires an argument -- 'W'"),
       {}},
      {"-W with another value",
       {"-W", "all", "warn.asm"},
       2,
       "",
       CommandLineError("unknown warning option 'all' (only '-W error' is known)"),
       {}},
      {"value given to --help",
       {"--help=yes"},
       2,
       "",
       CommandLineError("option '--help' doesn't allow an argument"),
       {}},
      {"value given to --werror",
       {"--werror=yes", "warn.asm"},
       2,
       "",
       CommandLineError("option '--werror' doesn't allow an argument"),
       {}},
      {"empty output folder name",
       {"-o", "", "prog.asm"},
       2,
       "",
       CommandLineError("the output directory name is empty"),
       {}},
      {"two sources",
       {"prog.asm", "bad.asm"},
       2,
       "",
       CommandLineError("more than one source file: 'prog.asm' 'bad.asm'"),
       {}},
      {"three sources",
       {"prog.asm", "-q", "bad.asm", "map.asm"},
       2,
       "",
       CommandLineError("more than one source file: 'prog.asm' 'bad.asm' 'map.asm'"),
       {}},
      {"options but no source", {"-q", "-m"}, 2, "", CommandLineError("no source file given"), {}},
      {"-I without its value",
       {"prog.asm", "-I"},
       2,
       "",
       CommandLineError("option requires an argument -- 'I'"),
       {}},
      {"--include-dir without its value",
       {"prog.asm", "--include-dir"},
       2,
       "",
       CommandLineError("option '--include-dir' requires an argument"),
       {}},
      {"empty include folder name",
       {"--include-dir=", "prog.asm"},
       2,
       "",
       CommandLineError("the include directory name is empty"),
       {}},
      {"--depfile without its value",
       {"prog.asm", "--depfile"},
       2,
       "",
       CommandLineError("option '--depfile' requires an argument"),
       {}},
      {"empty dependency file name",
       {"--depfile", "", "prog.asm"},
       2,
       "",
       CommandLineError("the dependency file name is empty"),
       {}},

      // No option: the outputs beside the source, named after it as typed.
      {"clean source",
       {"prog.asm"},
       0,
       "",
       "",
       Outputs("prog.asm"),
       {},
       {{"prog.asm.out", progListing}}},
      // A status of 1: the listing, but no image, and none of an earlier run.
      {"source with an error", {"bad.asm"}, 1, "", BAD_CONSOLE_WITHHELD, {"bad.asm.out"}},
      {"earlier images of the name are removed",
       {"bad.asm"},
       1,
       "",
       BAD_CONSOLE_WITHHELD,
       {"bad.asm.out"},
       EARLIER_BAD_IMAGES,
       {},
       BAD_IMAGES},
      {"warnings alone leave the run clean",
       {"warn.asm"},
       0,
       "",
       WARN_CONSOLE,
       Outputs("warn.asm")},
      {"-- ends the options",
       {"--", "-dash.asm"},
       0,
       "",
       "",
       Outputs("-dash.asm"),
       {{"-dash.asm", "\tnop\n"}}},
      {"a lone dash is a source name", {"-"}, 0, "", "", Outputs("-"), {{"-", "\tnop\n"}}},

      // --werror: warnings fail the run; the summary still counts them as warnings.
      {"-W error", {"-W", "error", "warn.asm"}, 1, "", WARN_CONSOLE_WITHHELD, {"warn.asm.out"}},
      {"-Werror", {"-Werror", "warn.asm"}, 1, "", WARN_CONSOLE_WITHHELD, {"warn.asm.out"}},
      {"--werror", {"warn.asm", "--werror"}, 1, "", WARN_CONSOLE_WITHHELD, {"warn.asm.out"}},
      {"--werror on a clean source", {"--werror", "prog.asm"}, 0, "", "", Outputs("prog.asm")},
      {"--werror on errors", {"--werror", "bad.asm"}, 1, "", BAD_CONSOLE_WITHHELD, {"bad.asm.out"}},
      {"--werror with -Z",
       {"-W", "error", "-Z", "warn.asm"},
       1,
       "",
       WARN_CONSOLE,
       Outputs("warn.asm")},

      // --quiet: no diagnostics, no summary; the status is unchanged.
      {"-q", {"-q", "bad.asm"}, 1, "", "", {"bad.asm.out"}},
      {"--quiet after the source", {"bad.asm", "--quiet"}, 1, "", "", {"bad.asm.out"}},
      {"-q with -W error, grouped", {"-qW", "error", "warn.asm"}, 1, "", "", {"warn.asm.out"}},
      {"-q still tells of an early end",
       {"-q", "empty.asm"},
       2,
       "The source file is empty.\n",
       "",
       {"empty.asm.out"}},
      {"-q still tells of a missing source",
       {"-q", "nope.asm"},
       2,
       "",
       "Couldn't open nope.asm for input: No such file or directory\n",
       {}},

      // --output-dir: the outputs in the folder, named after the source's last component.
      {"-o DIR",
       {"-o", "out", "bad.asm"},
       1,
       "",
       "bad.asm:2:2: error: Unknown Mnemonic: foo\n"
       "bad.asm: 1 error(s) and 0 warning(s); see out/bad.asm.out; no images written\n",
       {"out/bad.asm.out"}},
      {"-oDIR",
       {"-oout", "prog.asm"},
       0,
       "",
       "",
       Outputs("prog.asm", "out/"),
       {},
       {{"out/prog.asm.out", progListing}}},
      {"--output-dir=DIR",
       {"--output-dir=out", "prog.asm"},
       0,
       "",
       "",
       Outputs("prog.asm", "out/")},
      {"--output-dir DIR",
       {"prog.asm", "--output-dir", "out"},
       0,
       "",
       "",
       Outputs("prog.asm", "out/")},
      {"DIR with a trailing slash",
       {"-o", "out/", "prog.asm"},
       0,
       "",
       "",
       Outputs("prog.asm", "out/")},
      {"source in a subfolder",
       {"-o", "out", "src/p.asm"},
       0,
       "",
       "",
       Outputs("p.asm", "out/"),
       {{"src/", ""}, {"src/p.asm", "\tnop\n"}}},
      {"missing DIR",
       {"-o", "missing", "prog.asm"},
       2,
       "Couldn't open output List file: missing/prog.asm.out: No such file or directory\n",
       "",
       {}},
      {"DIR that is a file",
       {"-o", "prog.asm", "bad.asm"},
       2,
       "Couldn't open output List file: prog.asm/bad.asm.out: Not a directory\n",
       "",
       {}},
      {"image in DIR that cannot be opened",
       {"-o", "out", "prog.asm"},
       2,
       "Couldn't open output file: out/prog.asm.u7: Is a directory\n",
       "",
       {"out/prog.asm.out"},
       {{"out/prog.asm.u7/", ""}}},
      {"an image that cannot be opened takes the earlier images away",
       {"-o", "out", "prog.asm"},
       2,
       "Couldn't open output file: out/prog.asm.u7: Is a directory\n",
       "",
       {"out/prog.asm.out"},
       {{"out/prog.asm.u7/", ""},
        {"out/prog.asm.t7", "old"},
        {"out/prog.asm.p7", "old"},
        {"out/prog.asm.r7", "old"}},
       {{"out/prog.asm.out", progListing}},
       {"out/prog.asm.t7", "out/prog.asm.p7", "out/prog.asm.r7"}},

      // --map: after the diagnostics of a completed run, never after an early end.
      {"-m", {"-m", "map.asm"}, 0, MAP_OF_MAP_ASM, "", Outputs("map.asm")},
      {"--map with -o",
       {"--map", "-o", "out", "map.asm"},
       0,
       MAP_OF_MAP_ASM_IN_OUT,
       "",
       Outputs("map.asm", "out/")},
      {"--map after diagnostics",
       {"-Z", "bad.asm", "--map"},
       1,
       MAP_OF_BAD_ASM,
       BAD_CONSOLE,
       Outputs("bad.asm")},
      {"--map with -q", {"-qmZ", "bad.asm"}, 1, MAP_OF_BAD_ASM, "", Outputs("bad.asm")},
      {"no map when no image is written",
       {"-m", "bad.asm"},
       1,
       "",
       BAD_CONSOLE_WITHHELD,
       {"bad.asm.out"}},
      {"no map after an empty source",
       {"-m", "empty.asm"},
       2,
       "The source file is empty.\n",
       "",
       {"empty.asm.out"}},
      {"no map after a missing DIR",
       {"-m", "-o", "missing", "map.asm"},
       2,
       "Couldn't open output List file: missing/map.asm.out: No such file or directory\n",
       "",
       {}},

      // --images-on-error: an option of the assembly; what it does to the images is the run's.
      {"-Z", {"-Z", "bad.asm"}, 1, "", BAD_CONSOLE, Outputs("bad.asm")},
      {"-Z replaces earlier images",
       {"-Z", "bad.asm"},
       1,
       "",
       BAD_CONSOLE,
       Outputs("bad.asm"),
       EARLIER_BAD_IMAGES,
       {{"bad.asm.t7", "\x5F" + ERASED_IMAGE.substr(1)}, {"bad.asm.r7", ERASED_IMAGE}}},
      {"--images-on-error after the source",
       {"bad.asm", "--images-on-error"},
       1,
       "",
       BAD_CONSOLE,
       Outputs("bad.asm")},
      {"-Z on a clean source", {"-qZ", "prog.asm"}, 0, "", "", Outputs("prog.asm")},
      {"value given to --images-on-error",
       {"--images-on-error=yes", "bad.asm"},
       2,
       "",
       CommandLineError("option '--images-on-error' doesn't allow an argument"),
       {}},

      // --depfile: the rule for make on every completed run, status 1 too; an early end
      // before the rule is renamed into place leaves an earlier one as it was (one after
      // it, an image or the listing not put in place, leaves the new rule), and one that
      // cannot be written ends the run as an image that cannot be written does.
      {"--depfile=FILE",
       {"--depfile=prog.d", "prog.asm"},
       0,
       "",
       "",
       {"prog.asm.out", "prog.asm.t7", "prog.asm.p7", "prog.asm.u7", "prog.asm.r7", "prog.d"},
       {},
       {{"prog.d", "prog.asm.out prog.asm.t7 prog.asm.p7 prog.asm.u7 prog.asm.r7: prog.asm\n"}}},
      {"--depfile FILE with -o, images withheld",
       {"--depfile", "out/bad.d", "-o", "out", "bad.asm"},
       1,
       "",
       "bad.asm:2:2: error: Unknown Mnemonic: foo\n"
       "bad.asm: 1 error(s) and 0 warning(s); see out/bad.asm.out; no images written\n",
       {"out/bad.asm.out", "out/bad.d"},
       {},
       {{"out/bad.d",
         "out/bad.asm.out out/bad.asm.t7 out/bad.asm.p7 out/bad.asm.u7 out/bad.asm.r7: "
         "bad.asm\n"}}},
      {"--depfile replaces an earlier one; names escaped for make",
       {"--depfile=a b.d", "my $#.asm"},
       0,
       "",
       "",
       Outputs("my $#.asm"),
       {{"my $#.asm", "\tnop\n"}, {"a b.d", "old\n"}},
       {{"a b.d",
         "my\\ $$\\#.asm.out my\\ $$\\#.asm.t7 my\\ $$\\#.asm.p7 my\\ $$\\#.asm.u7 "
         "my\\ $$\\#.asm.r7: my\\ $$\\#.asm\n"}}},
      {"an empty source leaves the earlier dependency file",
       {"--depfile=empty.d", "empty.asm"},
       2,
       "The source file is empty.\n",
       "",
       {"empty.asm.out"},
       {{"empty.d", "old\n"}},
       {{"empty.d", "old\n"}}},
      {"a missing source leaves the earlier dependency file",
       {"--depfile=nope.d", "nope.asm"},
       2,
       "",
       "Couldn't open nope.asm for input: No such file or directory\n",
       {},
       {{"nope.d", "old\n"}},
       {{"nope.d", "old\n"}}},
      {"a dependency file that cannot be created takes the earlier images away",
       {"--depfile=missing/prog.d", "prog.asm"},
       2,
       "Couldn't open output file: missing/prog.d: No such file or directory\n",
       "",
       {"prog.asm.out"},
       {{"prog.asm.t7", "old"},
        {"prog.asm.p7", "old"},
        {"prog.asm.u7", "old"},
        {"prog.asm.r7", "old"}},
       {{"prog.asm.out", progListing}},
       {"prog.asm.t7", "prog.asm.p7", "prog.asm.u7", "prog.asm.r7"}},
      // The source is known by its device and inode, whatever path names it again.
      {"a source that includes itself by another path",
       {"-Z", "self.asm"},
       1,
       "",
       "self.asm:1:11: error: The file \"out/../self.asm\" is already being included.\n"
       "self.asm: 1 error(s) and 0 warning(s); see self.asm.out\n",
       Outputs("self.asm"),
       {{"self.asm", "\t.INCLUDE \"out/../self.asm\"\n\tnop\n"}}},
      {"a dependency file name held by a folder",
       {"--depfile=dir.asm", "bad.asm", "-Z"},
       2,
       "Couldn't open output file: dir.asm: Is a directory\n",
       "",
       {"bad.asm.out"}},

      // --disassemble: the source on standard output, no file written; no source or option
      // about an assembly's files beside it.
      {"-d BASE", {"-d", "chip"}, 0, CHIP_SOURCE, "", {}, CHIP_IMAGES},
      {"-dBASE", {"-dchip"}, 0, CHIP_SOURCE, "", {}, CHIP_IMAGES},
      {"--disassemble=BASE", {"--disassemble=chip"}, 0, CHIP_SOURCE, "", {}, CHIP_IMAGES},
      {"--disassemble BASE with -q and -W error",
       {"-q", "--disassemble", "chip", "-W", "error"},
       0,
       CHIP_SOURCE,
       "",
       {},
       CHIP_IMAGES},
      {"-d of images that are not there",
       {"-d", "prog.asm"},
       2,
       "",
       "epromasm: prog.asm.t7: No such file or directory\n"
       "epromasm: prog.asm.p7: No such file or directory\n"
       "epromasm: prog.asm.u7: No such file or directory\n"
       "epromasm: prog.asm.r7: No such file or directory\n",
       {}},
      {"-d without its value",
       {"-d"},
       2,
       "",
       CommandLineError("option requires an argument -- 'd'"),
       {}},
      {"--disassemble without its value",
       {"--disassemble"},
       2,
       "",
       CommandLineError("option '--disassemble' requires an argument"),
       {}},
      {"-d with an empty value",
       {"-d", ""},
       2,
       "",
       CommandLineError("the image base name is empty"),
       {}},
      {"-d with a source",
       {"-d", "chip", "prog.asm"},
       2,
       "",
       CommandLineError("--disassemble takes no source file: 'prog.asm'"),
       {},
       CHIP_IMAGES},
      {"-d with -o",
       {"-o", "out", "-d", "chip"},
       2,
       "",
       CommandLineError("option '--output-dir' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"-d with --map",
       {"-d", "chip", "--map"},
       2,
       "",
       CommandLineError("option '--map' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"-d with -Z",
       {"-Z", "-d", "chip"},
       2,
       "",
       CommandLineError("option '--images-on-error' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"-d with --images-on-error and --map",
       {"-d", "chip", "--images-on-error", "--map"},
       2,
       "",
       CommandLineError("option '--map' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"-d with -I",
       {"-d", "chip", "-I", "inc"},
       2,
       "",
       CommandLineError("option '--include-dir' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"-d with --depfile",
       {"--depfile=chip.d", "-d", "chip"},
       2,
       "",
       CommandLineError("option '--depfile' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"--help wins over -d", {"-d", "chip", "--help"}, 0, help, "", {}},
      // Several wrong combinations: the first of the table's order is named, wherever
      // the options stand on the line.
      {"-d with a source, -o and --map",
       {"-m", "-o", "out", "prog.asm", "-d", "chip"},
       2,
       "",
       CommandLineError("--disassemble takes no source file: 'prog.asm'"),
       {},
       CHIP_IMAGES},
      {"-d with --map and -o",
       {"--map", "-d", "chip", "-o", "out"},
       2,
       "",
       CommandLineError("option '--output-dir' cannot be used with '--disassemble'"),
       {},
       CHIP_IMAGES},
      {"an error in an option wins over a wrong combination",
       {"-d", "chip", "prog.asm", "-W", "all"},
       2,
       "",
       CommandLineError("unknown warning option 'all' (only '-W error' is known)"),
       {},
       CHIP_IMAGES},
      {"--version wins over -d with a source",
       {"-d", "chip", "prog.asm", "-V"},
       0,
       version,
       "",
       {}},

      // --lsp: the language server stands alone; anything beside it, even --help, is a wrong
      // command line, and an option wrong in itself is named first.
      {"--lsp with a source",
       {"--lsp", "prog.asm"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp after an option",
       {"-q", "--lsp"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp with --help",
       {"--lsp", "--help"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp with --version",
       {"--version", "--lsp"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp with -d",
       {"--lsp", "-d", "chip"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {},
       CHIP_IMAGES},
      {"--lsp twice",
       {"--lsp", "--lsp"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp before --",
       {"--lsp", "--"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"value given to --lsp",
       {"--lsp=stdio"},
       2,
       "",
       CommandLineError("option '--lsp' doesn't allow an argument"),
       {}},
      {"--lsp with --depfile",
       {"--lsp", "--depfile", "prog.d"},
       2,
       "",
       CommandLineError("option '--depfile' cannot be used with '--lsp'"),
       {}},
      {"--lsp with -I and --depfile",
       {"-I", "out", "--depfile=prog.d", "--lsp"},
       2,
       "",
       CommandLineError("option '--depfile' cannot be used with '--lsp'"),
       {}},
      {"--lsp with -I and a source",
       {"--lsp", "-I", "out", "prog.asm"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp with -I grouped behind another option",
       {"--lsp", "-qI", "out"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp with -I and --help",
       {"--lsp", "-Iout", "--help"},
       2,
       "",
       CommandLineError("option '--lsp' cannot be used with other arguments"),
       {}},
      {"--lsp with an unknown option",
       {"--lsp", "--bogus"},
       2,
       "",
       CommandLineError("unrecognized option '--bogus'"),
       {}},

      // Files that cannot be opened, each with the system's reason. The source is opened first,
      // so a name typed wrong leaves no listing; one left by an earlier run stays as it was.
      {"missing source",
       {"nope.asm"},
       2,
       "",
       "Couldn't open nope.asm for input: No such file or directory\n",
       {}},
      {"missing source beside an old listing",
       {"nope.asm"},
       2,
       "",
       "Couldn't open nope.asm for input: No such file or directory\n",
       {},
       {{"nope.asm.out", "old\n"}},
       {{"nope.asm.out", "old\n"}}},
      {"missing source with a leading dash",
       {"--", "-nope.asm"},
       2,
       "",
       "Couldn't open -nope.asm for input: No such file or directory\n",
       {}},
      {"source that is a folder",
       {"dir.asm"},
       2,
       "",
       "Couldn't open dir.asm for input: Is a directory\n",
       {}},
      {"listing name that is a folder",
       {"prog.asm"},
       2,
       "Couldn't open output List file: prog.asm.out: Is a directory\n",
       "",
       {},
       {{"prog.asm.out/", ""}}},
  };
}

void Create(const std::filesystem::path& dir, const std::pair<std::string, std::string>& entry) {
  if (entry.first.ends_with('/')) {
    std::filesystem::create_directories(dir / entry.first);
  } else {
    test::WriteFile((dir / entry.first).string(), entry.second);
  }
}

// Every file and folder below `dir`, relative, folders with a '/' at the end.
std::set<std::string> EntriesBelow(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string name = std::filesystem::relative(entry.path(), dir).string();
    names.insert(entry.is_directory() ? name + "/" : name);
  }
  return names;
}

TEST(CommandLine, EveryOptionAndEarlyEnd) {
  for (const CCommandCase& testCase : CommandCases()) {
    SCOPED_TRACE(testCase.m_szName);
    test::CTempDir dir;
    std::set<std::string> expected;
    for (const auto& entry : BASE_FILES) {
      Create(dir.Path(), entry);
      expected.insert(entry.first);
    }
    for (const auto& entry : testCase.m_setup) {
      Create(dir.Path(), entry);
      expected.insert(entry.first);
    }
    expected.insert(testCase.m_created.begin(), testCase.m_created.end());
    for (const std::string& name : testCase.m_removed) {
      expected.erase(name);
    }

    test::CRunResult run;
    {
      test::CWorkingDirectory cd(dir.Path());
      run = test::Run(testCase.m_args);
    }
    EXPECT_EQ(run.m_nExit, testCase.m_nExit);
    EXPECT_EQ(run.m_strOut, testCase.m_strOut);
    EXPECT_EQ(run.m_strErr, testCase.m_strErr);
    EXPECT_EQ(EntriesBelow(dir.Path()), expected);
    for (const auto& [name, contents] : testCase.m_contents) {
      EXPECT_EQ(test::ReadFile(dir.File(name)), contents) << name;
    }
  }
}

// What --help lists, as a user reads it: the usage line, then each option on a line of its
// own with its short and long form.
TEST(CommandLine, HelpListsEveryOption) {
  const test::CRunResult run = test::Run({"--help"});
  ASSERT_EQ(run.m_nExit, 0);
  const std::vector<std::string> lines = test::SplitLines(run.m_strOut);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Usage: epromasm [OPTION]... SOURCE");
  for (const char* option :
       {"  -I, --include-dir=DIR  ", "  --depfile=FILE  ", "  -o, --output-dir=DIR  ",
        "  -W error, --werror  ", "  -q, --quiet  ", "  -m, --map  ", "  -d, --disassemble=BASE  ",
        "  -Z, --images-on-error  ", "  --lsp  ", "  -h, --help  ", "  -V, --version  "}) {
    int count = 0;
    for (const std::string& line : lines) {
      count += line.starts_with(option) ? 1 : 0;
    }
    EXPECT_EQ(count, 1) << option;
  }
}

// The options the run reads from COptions, as the command line sets them.
TEST(CommandLine, ImagesOnErrorSetsItsField) {
  struct CFieldCase {
    std::vector<std::string> m_args;
    bool m_bImagesOnError;
  };
  const CFieldCase cases[] = {
      {{"epromasm", "bad.asm"}, false},
      {{"epromasm", "-Z", "bad.asm"}, true},
      {{"epromasm", "bad.asm", "--images-on-error"}, true},
      {{"epromasm", "-qZm", "bad.asm"}, true},
      {{"epromasm", "--images", "bad.asm"}, true},
  };
  for (const CFieldCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_args[1]);
    const epromasm::COptions options = epromasm::ParseCommandLine(testCase.m_args);
    EXPECT_EQ(options.m_eAction, epromasm::CommandAction::Assemble);
    EXPECT_EQ(options.m_strSource, "bad.asm");
    EXPECT_EQ(options.m_bImagesOnError, testCase.m_bImagesOnError);
  }
}

// An option's description in --help: the text after its name, continued on the lines below
// it that are indented to the description column, joined with single blanks.
std::string HelpDescription(const std::string& option) {
  const std::vector<std::string> lines = test::SplitLines(epromasm::HelpText());
  std::string description;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("  " + option + "  ")) {
      continue;
    }
    const size_t column = lines[i].find_first_not_of(' ', option.size() + 2);
    description = lines[i].substr(column);
    const std::string indent(column, ' ');
    for (size_t next = i + 1; next < lines.size() && lines[next].starts_with(indent) &&
                              lines[next].size() > column && lines[next][column] != ' ';
         ++next) {
      description += " " + lines[next].substr(column);
    }
    break;
  }
  return description;
}

TEST(CommandLine, HelpDescribesTheNewOptions) {
  EXPECT_EQ(HelpDescription("--lsp"),
            "speak the Language Server Protocol on standard input and output, for an editor");
  EXPECT_EQ(HelpDescription("-Z, --images-on-error"),
            "write the images even when the assembly has errors (the exit status stays 1)");
  EXPECT_EQ(HelpDescription("-I, --include-dir=DIR"),
            "look for the files of .INCLUDE and .INCBIN in DIR after the including file's "
            "folder (repeatable)");
  EXPECT_EQ(HelpDescription("--depfile=FILE"),
            "write a rule for make naming every file read to FILE");
}

// The diagnostics and the summary go to standard error, and -q is about those.
TEST(CommandLine, HelpSaysWhereQuietIsQuiet) {
  EXPECT_EQ(HelpDescription("-q, --quiet"),
            "print no diagnostics and no summary on standard error");
}

TEST(CommandLine, HelpLinesFitATerminal) {
  for (const std::string& line : test::SplitLines(epromasm::HelpText())) {
    EXPECT_LT(line.size(), 80u) << line;
  }
}

// -I in every form, in order; --depfile in both.
TEST(CommandLine, IncludeFoldersAndDependencyFileSetTheirFields) {
  const epromasm::COptions options =
      epromasm::ParseCommandLine({"epromasm", "-I", "a", "--include-dir=b/", "prog.asm", "-Ic",
                                  "--include-dir", "d", "-qI", "e", "--inc=f", "--depfile", "x.d"});
  EXPECT_EQ(options.m_eAction, epromasm::CommandAction::Assemble);
  EXPECT_EQ(options.m_strSource, "prog.asm");
  EXPECT_EQ(options.m_includeDirs, (std::vector<std::string>{"a", "b/", "c", "d", "e", "f"}));
  EXPECT_EQ(options.m_strDepfile, "x.d");
  EXPECT_EQ(epromasm::ParseCommandLine({"epromasm", "--depfile=y.d", "prog.asm"}).m_strDepfile,
            "y.d");
  EXPECT_TRUE(epromasm::ParseCommandLine({"epromasm", "prog.asm"}).m_includeDirs.empty());
}

// The language server takes -I in every form, and nothing else is asked of it.
TEST(CommandLine, LspTakesIncludeFolders) {
  const epromasm::COptions options = epromasm::ParseCommandLine(
      {"epromasm", "-I", "a", "--lsp", "--include-dir=b", "-Ic", "--include-dir", "d"});
  EXPECT_EQ(options.m_eAction, epromasm::CommandAction::Lsp);
  EXPECT_EQ(options.m_strError, "");
  EXPECT_EQ(options.m_includeDirs, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// --lsp alone asks for the language server; the run is told so and nothing else.
TEST(CommandLine, LspAloneStartsTheLanguageServer) {
  for (const char* argument : {"--lsp", "--ls"}) {
    SCOPED_TRACE(argument);
    const epromasm::COptions options = epromasm::ParseCommandLine({"epromasm", argument});
    EXPECT_EQ(options.m_eAction, epromasm::CommandAction::Lsp);
    EXPECT_EQ(options.m_strSource, "");
    EXPECT_EQ(options.m_strError, "");
  }
}

// A source whose reading fails after a few bytes: standard error names it with the reason,
// the run ends with 2, and the listing keeps what it held (here the echo of the directive read
// before the failure), with no image made. The line cut short by the failure is not assembled.
TEST(CommandLine, ReadErrorInTheMiddleOfTheSource) {
  struct CReadCase {
    const char* m_szName;
    std::string m_strReadable;  // what the stream yields before it fails
    int m_nError;
    bool m_bQuiet;
    std::string m_strErr;
  };
  const CReadCase cases[] = {
      {"in the middle of a line", ".ORG $10\n\tnop\n\tcl", EIO, false,
       "Couldn't read prog.asm: Input/output error\n"},
      {"at a line end, quiet", ".ORG $10\n\tnop\n", EIO, true,
       "Couldn't read prog.asm: Input/output error\n"},
      {"the stream's own reason", ".ORG $10\n", ESTALE, false,
       "Couldn't read prog.asm: Stale file handle\n"},
  };
  for (const CReadCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szName);
    test::CTempDir dir;
    test::CWorkingDirectory cd(dir.Path());
    epromasm::COptions options;
    options.m_strSource = "prog.asm";
    options.m_bQuiet = testCase.m_bQuiet;
    std::FILE* stream = test::OpenFailingStream(testCase.m_strReadable, testCase.m_nError);
    ASSERT_NE(stream, nullptr);
    epromasm::CSourceReader reader;
    reader.Adopt(stream);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(epromasm::AssembleSource(options, reader, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), testCase.m_strErr);
    EXPECT_EQ(EntriesBelow(dir.Path()), std::set<std::string>{"prog.asm.out"});
    EXPECT_EQ(test::ReadFile("prog.asm.out"),
              LISTING_HEADER + ".ORG $10\n *** Set the address to   10 (16)\n");
  }
}

// A source of 4 GiB or more cannot be held (a line's place in it is a 32-bit
// offset): it is refused as a source that cannot be read, not assembled
// wrong. The file is sparse, so it costs no space where that is allowed.
TEST(CommandLine, ASourceOf4GiBOrMoreIsRefused) {
  test::CTempDir dir;
  test::CWorkingDirectory cd(dir.Path());
  test::WriteFile("prog.asm", "\tnop\n");
  for (const char* extension : {".t7", ".p7", ".u7", ".r7"}) {
    test::WriteFile(std::string("prog.asm") + extension, "earlier");
  }
  std::error_code error;
  std::filesystem::resize_file("prog.asm", uint64_t{1} << 32, error);
  if (error) {
    GTEST_SKIP() << "no file of 4 GiB here: " << error.message();
  }
  const test::CRunResult run = test::Run({"prog.asm"});
  EXPECT_EQ(run.m_nExit, 2);
  EXPECT_EQ(run.m_strOut, "");
  EXPECT_EQ(run.m_strErr, "Couldn't read prog.asm: File too large\n");
  EXPECT_EQ(EntriesBelow(dir.Path()), (std::set<std::string>{"prog.asm", "prog.asm.out"}));
  EXPECT_EQ(test::ReadFile("prog.asm.out"), LISTING_HEADER);
}

}  // namespace
