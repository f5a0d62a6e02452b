// Shared helpers for tests that drive whole runs on files in a temporary folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A fresh private folder, removed with everything in it when the object dies.
class CTempDir {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// Makes `dir` the working directory while the object lives.
class CWorkingDirectory {
 public:
  explicit CWorkingDirectory(const std::filesystem::path& dir);
  ~CWorkingDirectory();
  CWorkingDirectory(const CWorkingDirectory&) = delete;
  CWorkingDirectory& operator=(const CWorkingDirectory&) = delete;

 private:
  std::filesystem::path m_previous;
};

// A stream that yields `bytes` and then fails every further read with the
// errno value `error`; closing it frees it.
std::FILE* OpenFailingStream(const std::string& bytes, int error);

// Whole file contents as bytes; empty when the file cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The outcome of one in-process run.
struct CRunResult {
  int m_nExit = -1;
  std::string m_strOut;  // standard output
  std::string m_strErr;  // standard error
};

// Runs the assembler with these arguments (the program name is added in front).
CRunResult Run(const std::vector<std::string>& arguments);

// Writes `source` to <dir>/<name>, assembles it with `options`, and reads
// back the listing and the four images. The options are -Z unless given:
// the images of a program with errors are what most tests look at.
struct CAssembly {
  CRunResult m_run;
  std::string m_strSource;   // path of the source file
  std::string m_strListing;  // contents of <source>.out
  std::string m_strT7, m_strP7, m_strU7, m_strR7;
};
CAssembly Assemble(const CTempDir& dir, const std::string& source,
                   const std::string& name = "prog.asm",
                   const std::vector<std::string>& options = {"-Z"});

// A run in a process of its own, so that it can be limited, interrupted, or
// given a console that fails. `prepare` runs in the child first; the run
// there writes to the child's standard output and error, which are files
// read back here unless `prepare` points them elsewhere.
struct CChildRun {
  int m_nExit = -1;   // the exit status, or -1 when a signal ended the child
  int m_nSignal = 0;  // the signal that ended it, or 0
  std::string m_strOut;
  std::string m_strErr;
};
using CPrepare = std::function<void()>;
// In-process: RunAssembler on std::cout and std::cerr.
CChildRun RunInChild(const std::vector<std::string>& arguments, const CPrepare& prepare = {});
// The installed program itself, so that what main does is part of the run.
CChildRun RunProgram(const std::vector<std::string>& arguments, const CPrepare& prepare = {});
// Starts RunInChild's child without waiting; WaitForChild collects it.
struct CChild {
  int m_nPid = -1;
  std::string m_strOutFile;
  std::string m_strErrFile;
};
CChild StartChild(const std::vector<std::string>& arguments, const CPrepare& prepare,
                  const CTempDir& consoleDir);
CChildRun WaitForChild(const CChild& child);
// The same for the installed program.
CChild StartProgram(const std::vector<std::string>& arguments, const CPrepare& prepare,
                    const CTempDir& consoleDir);

// For a prepare: the signals that end a run get their default actions and
// are unblocked, whatever the test runner inherited (a background job of a
// shell without job control starts with SIGINT and SIGQUIT ignored); no
// core file is written.
void DefaultSignals();
// For a prepare before the program starts: tests/shim/syscall_shim.cc is
// preloaded with these settings of its environment; `mark` is a file it
// creates when it is loaded.
void PreloadShim(const std::vector<std::pair<std::string, std::string>>& settings,
                 const std::string& mark);
// Whether a prepare can make the child another user (nobody): the tests run
// as root. AsNobody makes it so (as setpriv --reuid=nobody --regid=nogroup
// --clear-groups does), or ends the child with status 124.
bool CanRunAsNobody();
void AsNobody();
inline constexpr int NOT_NOBODY = 124;

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir);

// The lines a source is read as, stated plainly: split at newlines; a
// carriage return directly before a newline or at the end of the text goes;
// a line is kept whole, however long; no line after a final newline.
std::vector<std::string> LinesAsRead(const std::string& source);

// Lines of a text without their newlines (a last line without one is kept).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace test
