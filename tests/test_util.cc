/*
 * Drives the assembler from tests in two ways: inside the test process with its output captured in
 * strings, or in a forked child whose console goes to two files. For child runs, Start forks,
 * RunChild redirects, prepares and runs, and WaitForChild reaps the process before it reads those
 * files back. The console folder must therefore outlive the child. The helpers that change
 * signals, environment or user act on the calling process, so they belong in a prepare callback.
 * The rest creates temporary folders and reads, writes and splits files.
 */
#include "test_util.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "driver/run.h"

namespace test {

CTempDir::CTempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("epromasm-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false for a folder that already exists, so a name in use is never
    // adopted; the loop draws another number.
    if (std::filesystem::create_directory(candidate, error)) {
      m_path = candidate;
      return;
    }
  }
}

CTempDir::~CTempDir() {
  std::error_code error;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(m_path, error);
}

// The old directory is saved in the initializer, before the change. When dir is a CTempDir's
// folder, declare this object after it, so that the process leaves the folder before it is
// removed.
CWorkingDirectory::CWorkingDirectory(const std::filesystem::path& dir)
    : m_previous(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CWorkingDirectory::~CWorkingDirectory() {
  std::filesystem::current_path(m_previous);
}

namespace {

struct CFailingStream {
  std::string m_strBytes;
  size_t m_nPos = 0;
  int m_nError = 0;
};

ssize_t ReadFailing(void* cookie, char* buffer, size_t size) {
  auto* stream = static_cast<CFailingStream*>(cookie);
  const size_t left = stream->m_strBytes.size() - stream->m_nPos;
  // The error comes only once the bytes are used up: 10 bytes read with a size of 4096 give 10,
  // then -1. Returning 0 here would mean a normal end of file instead.
  if (left == 0) {
    errno = stream->m_nError;
    return -1;
  }
  const size_t count = std::min(size, left);
  std::memcpy(buffer, stream->m_strBytes.data() + stream->m_nPos, count);
  stream->m_nPos += count;
  return static_cast<ssize_t>(count);
}

int CloseFailing(void* cookie) {
  delete static_cast<CFailingStream*>(cookie);
  return 0;
}

}  // namespace

std::FILE* OpenFailingStream(const std::string& bytes, int error) {
  auto* stream = new CFailingStream{bytes, 0, error};
  cookie_io_functions_t functions{};
  functions.read = ReadFailing;
  functions.close = CloseFailing;
  std::FILE* file = fopencookie(stream, "r", functions);
  // After a successful open, CloseFailing frees the state at fclose. Without a stream no close
  // will come, so it is freed here.
  if (file == nullptr) {
    delete stream;
  }
  return file;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for folders too; an error while looking counts as absent.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

CRunResult Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> args{"epromasm"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::ostringstream out, err;
  CRunResult result;
  result.m_nExit = epromasm::RunAssembler(args, out, err);
  result.m_strOut = out.str();
  result.m_strErr = err.str();
  return result;
}

// The source path goes after the options. Outputs are found by appending to the full name, so
// prog.asm gives prog.asm.t7, and one that was not written reads as empty.
CAssembly Assemble(const CTempDir& dir, const std::string& source, const std::string& name,
                   const std::vector<std::string>& options) {
  CAssembly assembly;
  assembly.m_strSource = dir.File(name);
  WriteFile(assembly.m_strSource, source);
  std::vector<std::string> arguments = options;
  arguments.push_back(assembly.m_strSource);
  assembly.m_run = Run(arguments);
  assembly.m_strListing = ReadFile(assembly.m_strSource + ".out");
  assembly.m_strT7 = ReadFile(assembly.m_strSource + ".t7");
  assembly.m_strP7 = ReadFile(assembly.m_strSource + ".p7");
  assembly.m_strU7 = ReadFile(assembly.m_strSource + ".u7");
  assembly.m_strR7 = ReadFile(assembly.m_strSource + ".r7");
  return assembly;
}

namespace {

[[noreturn]] void RunChild(const std::vector<std::string>& arguments, const CPrepare& prepare,
                           const std::string& outFile, const std::string& errFile, bool program) {
  // Redirecting comes before prepare, so the console files are opened before it changes limits or
  // the user, and prepare can still point the streams elsewhere. Status 125 means the redirection
  // failed.
  if (std::freopen(outFile.c_str(), "w", stdout) == nullptr ||
      std::freopen(errFile.c_str(), "w", stderr) == nullptr) {
    _exit(125);
  }
  if (prepare) {
    prepare();
  }
  if (program) {
    std::vector<std::string> args{EPROMASM_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
      // These pointers lead into the strings of args, which must stay unchanged until execv. The
      // list ends with a null pointer, as execv requires.
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execv(EPROMASM_BINARY, argv.data());
    // Reached only when execv fails, since success replaces this process.
    _exit(126);
  }
  std::vector<std::string> args{"epromasm"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const int status = epromasm::RunAssembler(args, std::cout, std::cerr);
  // _exit flushes no streams, so output still buffered would be lost without these two calls.
  std::cout.flush();
  std::cerr.flush();
  // Not exit: the test framework's own handlers are the parent's.
  _exit(status);
}

CChild Start(const std::vector<std::string>& arguments, const CPrepare& prepare,
             const CTempDir& consoleDir, bool program) {
  CChild child;
  child.m_strOutFile = consoleDir.File("child.out");
  child.m_strErrFile = consoleDir.File("child.err");
  // Fork copies unwritten stdio buffers; without this flush, the child could write the parent's
  // pending output a second time.
  std::fflush(nullptr);
  child.m_nPid = fork();
  if (child.m_nPid == 0) {
    RunChild(arguments, prepare, child.m_strOutFile, child.m_strErrFile, program);
  }
  return child;
}

}  // namespace

CChild StartChild(const std::vector<std::string>& arguments, const CPrepare& prepare,
                  const CTempDir& consoleDir) {
  return Start(arguments, prepare, consoleDir, false);
}

CChild StartProgram(const std::vector<std::string>& arguments, const CPrepare& prepare,
                    const CTempDir& consoleDir) {
  return Start(arguments, prepare, consoleDir, true);
}

void DefaultSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                     SIGVTALRM, SIGPROF, SIGXFSZ}) {
    std::signal(signal, SIG_DFL);
    sigaddset(&set, signal);
  }
  // Ignored signals and the signal mask survive execv, so this also matters for a child that
  // starts the program. Signals outside the list keep their state.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

void PreloadShim(const std::vector<std::pair<std::string, std::string>>& settings,
                 const std::string& mark) {
  // The dynamic loader reads this when a program starts, so it takes effect at execv and not in
  // the process that sets it.
  setenv("LD_PRELOAD", EPROMASM_TEST_SHIM, 1);
  setenv("SHIM_LOADED_MARK", mark.c_str(), 1);
  // A sanitized program wants its runtime loaded first; the shim has none.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Existing options are kept: "a=1" becomes "a=1:verify_asan_link_order=0", and an unset variable
  // gives the last part alone.
  const std::string options = std::string(asan != nullptr ? asan : "") +
                              (asan != nullptr ? ":" : "") + "verify_asan_link_order=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  for (const auto& [name, value] : settings) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

bool CanRunAsNobody() {
  return geteuid() == 0 && getpwnam("nobody") != nullptr;
}

void AsNobody() {
  const passwd* user = getpwnam("nobody");
  const group* nogroup = getgrnam("nogroup");
  if (nogroup == nullptr) {
    nogroup = getgrnam("nobody");
  }
  // The order matters: groups and group id are changed while the process is still root, because
  // giving up the user id first would remove the right to do so. Setting the real, effective and
  // saved ids together leaves no way back.
  if (user == nullptr || nogroup == nullptr || setgroups(0, nullptr) != 0 ||
      setresgid(nogroup->gr_gid, nogroup->gr_gid, nogroup->gr_gid) != 0 ||
      setresuid(user->pw_uid, user->pw_uid, user->pw_uid) != 0) {
    _exit(NOT_NOBODY);
  }
}

CChildRun WaitForChild(const CChild& child) {
  CChildRun run;
  int status = 0;
  // A failed fork or wait returns the default result, with exit -1 and signal 0, so it differs
  // from a child ended by a signal.
  if (child.m_nPid < 0 || waitpid(child.m_nPid, &status, 0) != child.m_nPid) {
    return run;
  }
  if (WIFEXITED(status)) {
    run.m_nExit = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.m_nSignal = WTERMSIG(status);
  }
  run.m_strOut = ReadFile(child.m_strOutFile);
  run.m_strErr = ReadFile(child.m_strErrFile);
  return run;
}

CChildRun RunInChild(const std::vector<std::string>& arguments, const CPrepare& prepare) {
  // The folder lives until WaitForChild has returned, by which time both files have been read.
  CTempDir console;
  return WaitForChild(Start(arguments, prepare, console, false));
}

CChildRun RunProgram(const std::vector<std::string>& arguments, const CPrepare& prepare) {
  CTempDir console;
  return WaitForChild(Start(arguments, prepare, console, true));
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> LinesAsRead(const std::string& source) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) {
      end = source.size();
    }
    std::string line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
    // Without a final newline, end is the text's size, so start passes it and the loop stops.
    // "a\r\nb" gives "a" and "b"; "a\n" gives only "a".
    start = end + 1;
  }
  return lines;
}

// Unlike LinesAsRead, this keeps carriage returns: "a\r\nb" gives "a\r" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace test
