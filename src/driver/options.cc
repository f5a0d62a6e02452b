#include "driver/options.h"

#include <getopt.h>

#include <array>
#include <string_view>
#include <utility>

#ifndef EPROMASM_VERSION
#error "EPROMASM_VERSION must be defined by the build (the CMake project version)"
#endif

namespace epromasm {

namespace {

constexpr const char* OPTION_SHORT = ":hVo:W:qmd:";  // ':' first: a missing value returns ':'
// --werror has no short form of its own (-W takes a value), so its value is
// no character.
constexpr int OPTION_WERROR = 256;

constexpr std::array<option, 8> OPTION_LONG = {{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"werror", no_argument, nullptr, OPTION_WERROR},
    {"quiet", no_argument, nullptr, 'q'},
    {"map", no_argument, nullptr, 'm'},
    {"disassemble", required_argument, nullptr, 'd'},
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

// Reading images back writes nothing but the source on standard output, so
// the options about an assembly's files have no place beside it.
COptions DisassembleOptions(COptions options, const std::vector<char*>& argv, int first, int argc) {
  if (first < argc) {
    std::string error = "--disassemble takes no source file:";
    for (int i = first; i < argc; ++i) {
      error += " '" + std::string(argv[static_cast<size_t>(i)]) + "'";
    }
    return Failure(error);
  }
  if (!options.m_strOutputDir.empty()) {
    return Failure("option '--output-dir' cannot be used with '--disassemble'");
  }
  if (options.m_bMap) {
    return Failure("option '--map' cannot be used with '--disassemble'");
  }
  options.m_eAction = CommandAction::Disassemble;
  return options;
}

}  // namespace

COptions ParseCommandLine(const std::vector<std::string>& args) {
  COptions options;
  if (args.size() <= 1) {
    options.m_eAction = CommandAction::Usage;
    return options;
  }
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
  bool help = false;
  bool version = false;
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
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case 'o':
        if (*optarg == '\0') {
          return Failure("the output directory name is empty");
        }
        options.m_strOutputDir = optarg;
        break;
      case 'W':
        if (std::string_view(optarg) != "error") {
          return Failure("unknown warning option '" + std::string(optarg) +
                         "' (only '-W error' is known)");
        }
        options.m_bWerror = true;
        break;
      case OPTION_WERROR:
        options.m_bWerror = true;
        break;
      case 'q':
        options.m_bQuiet = true;
        break;
      case 'm':
        options.m_bMap = true;
        break;
      case 'd':
        if (*optarg == '\0') {
          return Failure("the image base name is empty");
        }
        options.m_strImageBase = optarg;
        break;
      case ':':
        return Failure(MissingValueError(optopt, element));
      default:
        return Failure(BadOptionError(optopt, element));
    }
  }
  // Help and version answer whatever else the line holds.
  if (help) {
    options.m_eAction = CommandAction::Help;
    return options;
  }
  if (version) {
    options.m_eAction = CommandAction::Version;
    return options;
  }
  const int sources = argc - optind;
  if (!options.m_strImageBase.empty()) {
    return DisassembleOptions(options, argv, optind, argc);
  }
  if (sources == 0) {
    return Failure("no source file given");
  }
  if (sources > 1) {
    std::string error = "more than one source file:";
    for (int i = optind; i < argc; ++i) {
      error += " '" + std::string(argv[static_cast<size_t>(i)]) + "'";
    }
    return Failure(error);
  }
  options.m_strSource = argv[static_cast<size_t>(optind)];
  return options;
}

std::string HelpText() {
  return "Usage: epromasm [OPTION]... SOURCE\n"
         "  or:  epromasm -d BASE\n"
         "Assemble SOURCE into a listing (SOURCE.out) and four EPROM images\n"
         "(SOURCE.t7, SOURCE.p7, SOURCE.u7, SOURCE.r7), written beside SOURCE;\n"
         "or read four images back into a source that assembles to the same images.\n"
         "\n"
         "  -o, --output-dir=DIR     write the listing and the images into DIR\n"
         "  -W error, --werror       make warnings fail the run (exit status 1)\n"
         "  -q, --quiet              print no diagnostics and no summary\n"
         "  -m, --map                print a memory map of the images after the run\n"
         "  -d, --disassemble=BASE   read BASE.t7, BASE.p7, BASE.u7 and BASE.r7 back\n"
         "                           into a source on standard output\n"
         "  -h, --help               print this help and exit\n"
         "  -V, --version            print the version and exit\n"
         "\n"
         "Exit status: 0 assembled without errors (or images read back), 1 the listing\n"
         "shows errors, 2 the run ended early (wrong command line, a file problem, an\n"
         "empty source, images that cannot be read back).\n";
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
