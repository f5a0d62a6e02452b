#include "driver/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#ifndef EPROMASM_VERSION
#error "EPROMASM_VERSION must be defined by the build (the CMake project version)"
#endif

namespace epromasm {

namespace {

constexpr const char* OPTION_SHORT = ":hVo:W:qmd:ZI:";  // ':' first: a missing value returns ':'
// --werror has no short form of its own (-W takes a value), so its value is
// no character.
constexpr int OPTION_WERROR = 256;
// --lsp has no short form.
constexpr int OPTION_LSP = 257;
// --depfile has no short form.
constexpr int OPTION_DEPFILE = 258;

constexpr std::array<option, 12> OPTION_LONG = {{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"werror", no_argument, nullptr, OPTION_WERROR},
    {"quiet", no_argument, nullptr, 'q'},
    {"map", no_argument, nullptr, 'm'},
    {"disassemble", required_argument, nullptr, 'd'},
    {"images-on-error", no_argument, nullptr, 'Z'},
    {"lsp", no_argument, nullptr, OPTION_LSP},
    {"include-dir", required_argument, nullptr, 'I'},
    {"depfile", required_argument, nullptr, OPTION_DEPFILE},
    {nullptr, 0, nullptr, 0},
}};

// The long name of an option value, for the messages.
std::string_view LongName(int value) {
  for (const option& entry : OPTION_LONG) {
    if (entry.name != nullptr && entry.val == value) {
      return entry.name;
    }
  }
  return {};
}

bool IsOptionValue(int value) {
  return !LongName(value).empty();
}

// The messages as the GNU tools word them; `element` is the argument in
// which getopt_long found the problem.
std::string MissingValueError(int value, std::string_view element) {
  if (element.starts_with("--")) {
    return "option '--" + std::string(LongName(value)) + "' requires an argument";
  }
  return "option requires an argument -- '" + std::string(1, static_cast<char>(value)) + "'";
}

std::string BadOptionError(int value, std::string_view element) {
  if (value == 0) {
    return "unrecognized option '" + std::string(element) + "'";
  }
  // Only a long option can carry a value it does not take ("--help=x").
  if (IsOptionValue(value)) {
    return "option '--" + std::string(LongName(value)) + "' doesn't allow an argument";
  }
  return "invalid option -- '" + std::string(1, static_cast<char>(value)) + "'";
}

COptions Failure(std::string error) {
  COptions options;
  options.m_eAction = CommandAction::Fail;
  options.m_strError = std::move(error);
  return options;
}

// What the scan of the arguments found: the options given, with their values
// already in m_options, and the arguments that are no option.
struct CScan {
  COptions m_options;
  std::vector<int> m_given;             // the option values, as getopt_long returns them
  std::vector<std::string> m_operands;  // the source files
  size_t m_nArguments = 0;              // every argument but the program name
  // The arguments that hold an -I option and its value, nothing else: the
  // language server takes those.
  size_t m_nIncludeArguments = 0;
  std::string m_strError;  // what is wrong with an option; empty: nothing

  bool Has(int value) const {
    return std::find(m_given.begin(), m_given.end(), value) != m_given.end();
  }
};

// How many arguments the -I option just scanned took, when they hold
// nothing else: one ("-IDIR", "--include-dir=DIR") or two ("-I DIR"); none
// when it was grouped behind other short options ("-qI DIR"), which count
// as arguments of their own.
size_t IncludeArguments(const std::vector<char*>& argv, int next) {
  const auto last = static_cast<size_t>(next - 1);
  const bool separate = optarg == argv[last];
  const std::string_view element = argv[separate ? last - 1 : last];
  if (!element.starts_with("--") && !element.starts_with("-I")) {
    return 0;
  }
  return separate ? 2 : 1;
}

// Runs getopt_long over the arguments and keeps what each option gives. It
// stops at the first option that is wrong in itself (unknown, without its
// value, a value it does not take); how the options go together is for the
// combinations below.
CScan ScanArguments(const std::vector<std::string>& args) {
  CScan scan;
  scan.m_nArguments = args.size() - 1;
  // getopt_long permutes the pointers it is given, so it gets copies.
  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& arg : copies) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // The parser keeps its state in globals: 0 makes glibc start afresh, which
  // every in-process run needs; its own messages would go to the real
  // standard error, so they are off.
  optind = 0;
  opterr = 0;
  COptions& options = scan.m_options;
  for (;;) {
    const int value = getopt_long(argc, argv.data(), OPTION_SHORT, OPTION_LONG.data(), nullptr);
    if (value == -1) {
      break;
    }
    // The argument just scanned, where a problem is found.
    const std::string_view element =
        optind > 0 && optind <= argc ? argv[static_cast<size_t>(optind - 1)] : "";
    switch (value) {
      case 'h':
      case 'V':
      case 'q':
      case 'm':
      case 'Z':
      case OPTION_WERROR:
      case OPTION_LSP:
        break;
      case 'o':
        if (*optarg == '\0') {
          scan.m_strError = "the output directory name is empty";
          return scan;
        }
        options.m_strOutputDir = optarg;
        break;
      case 'W':
        if (std::string_view(optarg) != "error") {
          scan.m_strError =
              "unknown warning option '" + std::string(optarg) + "' (only '-W error' is known)";
          return scan;
        }
        break;
      case 'd':
        if (*optarg == '\0') {
          scan.m_strError = "the image base name is empty";
          return scan;
        }
        options.m_strImageBase = optarg;
        break;
      case 'I':
        if (*optarg == '\0') {
          scan.m_strError = "the include directory name is empty";
          return scan;
        }
        options.m_includeDirs.emplace_back(optarg);
        scan.m_nIncludeArguments += IncludeArguments(argv, optind);
        break;
      case OPTION_DEPFILE:
        if (*optarg == '\0') {
          scan.m_strError = "the dependency file name is empty";
          return scan;
        }
        options.m_strDepfile = optarg;
        break;
      case ':':
        scan.m_strError = MissingValueError(optopt, element);
        return scan;
      default:
        scan.m_strError = BadOptionError(optopt, element);
        return scan;
    }
    scan.m_given.push_back(value);
  }
  options.m_bWerror = scan.Has('W') || scan.Has(OPTION_WERROR);
  options.m_bQuiet = scan.Has('q');
  options.m_bMap = scan.Has('m');
  options.m_bImagesOnError = scan.Has('Z');
  for (int i = optind; i < argc; ++i) {
    scan.m_operands.emplace_back(argv[static_cast<size_t>(i)]);
  }
  return scan;
}

// In place of an option that cannot stand beside another.
constexpr int BESIDE_ANY_ARGUMENT = -1;  // any other argument at all
constexpr int BESIDE_A_SOURCE = -2;      // a source file

// Which options go together: an option given beside another one (or beside
// a source file, or beside anything) is a wrong command line. Rows are
// checked in this order and the first that holds is the message; a row
// about the language server holds against --help and --version too, the
// others only when neither is given (those two answer whatever else the
// line holds).
struct CCombination {
  int m_nOption;
  int m_nBeside;
  bool m_bAlone = false;  // checked beside --help and --version too
};

constexpr std::array<CCombination, 8> WRONG_COMBINATIONS = {{
    // The language server speaks on standard input and output, started by
    // an editor; it takes nothing but the folders its documents' includes
    // are looked for in.
    {OPTION_LSP, OPTION_DEPFILE, true},
    {OPTION_LSP, BESIDE_ANY_ARGUMENT, true},
    // Reading images back writes nothing but the source on standard output,
    // so the options about an assembly's files have no place beside it.
    {'d', BESIDE_A_SOURCE},
    {'d', 'o'},
    {'d', 'm'},
    {'d', 'Z'},
    {'d', 'I'},
    {'d', OPTION_DEPFILE},
}};

std::string QuotedList(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += " '" + argument + "'";
  }
  return text;
}

bool Holds(const CCombination& row, const CScan& scan) {
  if (!scan.Has(row.m_nOption)) {
    return false;
  }
  switch (row.m_nBeside) {
    case BESIDE_ANY_ARGUMENT:
      return scan.m_nArguments - scan.m_nIncludeArguments > 1;
    case BESIDE_A_SOURCE:
      return !scan.m_operands.empty();
    default:
      return scan.Has(row.m_nBeside);
  }
}

std::string CombinationError(const CCombination& row, const CScan& scan) {
  const std::string option(LongName(row.m_nOption));
  switch (row.m_nBeside) {
    case BESIDE_ANY_ARGUMENT:
      return "option '--" + option + "' cannot be used with other arguments";
    case BESIDE_A_SOURCE:
      return "--" + option + " takes no source file:" + QuotedList(scan.m_operands);
    default:
      return "option '--" + std::string(LongName(row.m_nBeside)) + "' cannot be used with '--" +
             option + "'";
  }
}

// The first row that holds, among those checked beside --help and
// --version too (`alone`) or among the others.
const CCombination* FirstWrongCombination(const CScan& scan, bool alone) {
  for (const CCombination& row : WRONG_COMBINATIONS) {
    if (row.m_bAlone == alone && Holds(row, scan)) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

COptions ParseCommandLine(const std::vector<std::string>& args) {
  if (args.size() <= 1) {
    COptions options;
    options.m_eAction = CommandAction::Usage;
    return options;
  }
  CScan scan = ScanArguments(args);
  if (!scan.m_strError.empty()) {
    return Failure(scan.m_strError);
  }
  if (const CCombination* row = FirstWrongCombination(scan, true)) {
    return Failure(CombinationError(*row, scan));
  }
  COptions options = std::move(scan.m_options);
  if (scan.Has(OPTION_LSP)) {
    options.m_eAction = CommandAction::Lsp;
    return options;
  }
  if (scan.Has('h')) {
    options.m_eAction = CommandAction::Help;
    return options;
  }
  if (scan.Has('V')) {
    options.m_eAction = CommandAction::Version;
    return options;
  }
  if (const CCombination* row = FirstWrongCombination(scan, false)) {
    return Failure(CombinationError(*row, scan));
  }
  if (scan.Has('d')) {
    options.m_eAction = CommandAction::Disassemble;
    return options;
  }
  if (scan.m_operands.empty()) {
    return Failure("no source file given");
  }
  if (scan.m_operands.size() > 1) {
    return Failure("more than one source file:" + QuotedList(scan.m_operands));
  }
  options.m_strSource = scan.m_operands[0];
  return options;
}

std::string HelpText() {
  return "Usage: epromasm [OPTION]... SOURCE\n"
         "  or:  epromasm -d BASE\n"
         "  or:  epromasm --lsp [-I DIR]...\n"
         "Assemble SOURCE into a listing (SOURCE.out) and four EPROM images\n"
         "(SOURCE.t7, SOURCE.p7, SOURCE.u7, SOURCE.r7), written beside SOURCE;\n"
         "or read four images back into a source that assembles to the same images.\n"
         "\n"
         "  -o, --output-dir=DIR     write the listing and the images into DIR\n"
         "  -W error, --werror       make warnings fail the run (exit status 1)\n"
         "  -q, --quiet              print no diagnostics and no summary\n"
         "                           on standard error\n"
         "  -m, --map                print a memory map of the images after the run\n"
         "  -Z, --images-on-error    write the images even when the assembly has errors\n"
         "                           (the exit status stays 1)\n"
         "  -I, --include-dir=DIR    look for the files of .INCLUDE and .INCBIN in DIR\n"
         "                           after the including file's folder (repeatable)\n"
         "  --depfile=FILE           write a rule for make naming every file read to FILE\n"
         "  -d, --disassemble=BASE   read BASE.t7, BASE.p7, BASE.u7 and BASE.r7 back\n"
         "                           into a source on standard output\n"
         "  --lsp                    speak the Language Server Protocol on standard\n"
         "                           input and output, for an editor\n"
         "  -h, --help               print this help and exit\n"
         "  -V, --version            print the version and exit\n"
         "\n"
         "Exit status: 0 assembled without errors (or images read back); 1 the listing\n"
         "shows errors, and no image is written unless -Z is given; 2 the run ended\n"
         "early (wrong command line, a file problem, an empty source, images that\n"
         "cannot be read back, a failed write to the console, too little memory).\n";
}

std::string VersionText() {
  return std::string("epromasm ") + EPROMASM_VERSION + "\n";
}

std::string CommandLineErrorText(const std::string& error) {
  return "epromasm: " + error + "\nTry 'epromasm --help' for more information.\n";
}

std::string UsageText(const std::vector<std::string>& args) {
  return "Usage: " + (args.empty() ? std::string("epromasm") : args[0]) + " <input filename>\n";
}

}  // namespace epromasm
