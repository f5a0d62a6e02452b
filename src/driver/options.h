// The command line: GNU-style options and one source file.
#pragma once

#include <string>
#include <vector>

namespace epromasm {

// What the command line asks the run to do.
enum class CommandAction {
  Assemble,     // assemble m_strSource with the options below
  Disassemble,  // read the images of m_strImageBase back into a source
  Help,         // print the help text on standard output
  Version,      // print the version on standard output
  Lsp,          // the language server on standard input and output
  Usage,        // no argument at all: the short usage message on standard error
  Fail,         // a wrong command line: m_strError says what is wrong
};

struct COptions {
  CommandAction m_eAction = CommandAction::Assemble;
  std::string m_strSource;
  // Where the listing and the images go; empty: beside the source, named
  // after the source as typed.
  std::string m_strOutputDir;
  bool m_bWerror = false;  // warnings make the exit status 1
  bool m_bQuiet = false;   // no diagnostics and no summary on the console
  bool m_bMap = false;     // the memory map on standard output after the run
  // Write the images even when the assembly has errors (or warnings under
  // m_bWerror); the exit status stays 1.
  bool m_bImagesOnError = false;
  // -I DIR, in order: where .INCLUDE and .INCBIN names are looked for after
  // the including file's folder (assembling and --lsp).
  std::vector<std::string> m_includeDirs;
  // --depfile: where the rule for make and ninja goes; empty: none.
  std::string m_strDepfile;
  // For CommandAction::Disassemble: the images are BASE.t7 to BASE.r7.
  std::string m_strImageBase;
  // For CommandAction::Fail: what is wrong, without the program name.
  std::string m_strError;
};

// args[0] is the program name. Errors are reported in the result, never
// printed.
COptions ParseCommandLine(const std::vector<std::string>& args);

// The texts of the console: the help (one line per option), the version
// line, the two lines of a wrong command line and the usage message.
std::string HelpText();
std::string VersionText();
std::string CommandLineErrorText(const std::string& error);
std::string UsageText(const std::vector<std::string>& args);

}  // namespace epromasm
