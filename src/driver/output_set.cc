#include "driver/output_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <vector>

namespace epromasm {

namespace {

// Every signal that ends a process and can be caught, beside the faults
// (SIGSEGV, SIGABRT ...), which are left to end it as they do.
constexpr std::array<int, 10> INTERRUPTS = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM,
                                            SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// The temporary files of every set alive, for the signal handler: a list
// of the sets' names, only pointers, changed while the signals are blocked,
// so that the handler never sees a half-made entry and needs nothing but
// unlink.
COutputSet::CTemporaryNames* g_pFirstSet = nullptr;
size_t g_nTemporaryFiles = 0;
// The action each handler replaced; a signal ignored when the handlers
// were installed got none.
std::array<struct sigaction, INTERRUPTS.size()> g_previousActions{};
std::array<bool, INTERRUPTS.size()> g_bReplaced{};
bool g_bHandlersInstalled = false;

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : INTERRUPTS) {
    sigaddset(&set, signal);
  }
  return set;
}

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
  for (const COutputSet::CTemporaryNames* set = g_pFirstSet; set != nullptr; set = set->m_pNext) {
    for (const char* name : set->m_names) {
      if (name != nullptr) {
        unlink(name);
      }
    }
  }
  // With the action it replaced put back, the signal raised again does
  // what it would have done without the handler: it ends the process, or
  // reaches the handler of a program that runs the assembler in-process.
  for (size_t i = 0; i < INTERRUPTS.size(); ++i) {
    if (INTERRUPTS[i] == signal && g_bReplaced[i]) {
      sigaction(signal, &g_previousActions[i], nullptr);
      g_bReplaced[i] = false;
    }
  }
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Changes to the registry are made with the signals blocked.
class CSignalsBlocked {
 public:
  CSignalsBlocked() {
    const sigset_t set = InterruptSet();
    sigprocmask(SIG_BLOCK, &set, &m_previous);
  }
  ~CSignalsBlocked() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
  CSignalsBlocked(const CSignalsBlocked&) = delete;
  CSignalsBlocked& operator=(const CSignalsBlocked&) = delete;

 private:
  sigset_t m_previous{};
};

// Called with the signals blocked. A signal ignored here stays ignored: a
// run under nohup, or in the background of a shell, goes on as the shell
// meant it to.
void InstallHandlers() {
  if (g_bHandlersInstalled) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryFilesAndEnd;
  // The handler is not entered again, for this signal or another, until
  // the files are gone.
  action.sa_mask = InterruptSet();
  for (size_t i = 0; i < INTERRUPTS.size(); ++i) {
    struct sigaction& previous = g_previousActions[i];
    g_bReplaced[i] = sigaction(INTERRUPTS[i], nullptr, &previous) == 0 &&
                     ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_IGN) &&
                     sigaction(INTERRUPTS[i], &action, nullptr) == 0;
  }
  g_bHandlersInstalled = true;
}

void RestoreHandlersWhenIdle() {
  if (g_nTemporaryFiles > 0 || !g_bHandlersInstalled) {
    return;
  }
  for (size_t i = 0; i < INTERRUPTS.size(); ++i) {
    if (g_bReplaced[i]) {
      sigaction(INTERRUPTS[i], &g_previousActions[i], nullptr);
      g_bReplaced[i] = false;
    }
  }
  g_bHandlersInstalled = false;
}

// The folder a file name is in, and the name in it: the name is split at
// its last '/' (by hand: the general path type costs a run more than all
// of its other file names together).
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? std::string("/") : name.substr(0, slash);
}

std::string FileOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// What a temporary name adds to the final one: "." before, ".XXXXXX" after.
constexpr size_t TEMPORARY_EXTRA = 8;
constexpr size_t RANDOM_LETTERS = 6;
constexpr int CREATE_ATTEMPTS = 100;

// `.NAME.XXXXXX` beside the final name; where that would pass the folder's
// limit on a name's length, `.epromasm.XXXXXX`.
std::string TemporaryPattern(const std::string& finalName) {
  const std::string folder = FolderOf(finalName);
  const std::string file = FileOf(finalName);
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t longest = limit > 0 ? static_cast<size_t>(limit) : size_t{NAME_MAX};
  const std::string stem = file.size() + TEMPORARY_EXTRA <= longest ? file : "epromasm";
  return folder + "/." + stem + "." + std::string(RANDOM_LETTERS, 'X');
}

// The last letters of the pattern, as mkstemp chooses them: from the
// kernel's random source, or, where it has none, from the clock and a
// counter.
void ChooseLetters(std::string& name) {
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t s_nCounter = 0;
  std::array<unsigned char, RANDOM_LETTERS> bytes{};
  if (getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    uint64_t value =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<uint64_t>(getpid()) << 40) ^ (++s_nCounter * 0x9E3779B97F4A7C15u);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(value);
      value >>= 8;
    }
  }
  for (size_t i = 0; i < RANDOM_LETTERS; ++i) {
    name[name.size() - RANDOM_LETTERS + i] = LETTERS[bytes[i] % (sizeof LETTERS - 1)];
  }
}

// The mode comes from the umask, as for any new file: no fchmod, which
// some file systems refuse, and no umask call, which would change the
// process's.
int CreateTemporary(std::string& name) {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    ChooseLetters(name);
    const int descriptor = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  return -1;
}

// The name itself, not what a link there points at: a link to a folder is
// replaced as every link is.
bool IsDirectory(const std::string& name) {
  struct stat status {};
  return lstat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

COutputSet::COutputSet() {
  CSignalsBlocked blocked;
  m_names.m_pNext = g_pFirstSet;
  if (g_pFirstSet != nullptr) {
    g_pFirstSet->m_pPrevious = &m_names;
  }
  g_pFirstSet = &m_names;
}

COutputSet::~COutputSet() {
  for (size_t i = 0; i < m_nCount; ++i) {
    Discard(i);
  }
  CSignalsBlocked blocked;
  if (m_names.m_pPrevious != nullptr) {
    m_names.m_pPrevious->m_pNext = m_names.m_pNext;
  } else {
    g_pFirstSet = m_names.m_pNext;
  }
  if (m_names.m_pNext != nullptr) {
    m_names.m_pNext->m_pPrevious = m_names.m_pPrevious;
  }
}

size_t COutputSet::Create(const std::string& finalName, COutputFile& file, size_t bufferSize,
                          int& error) {
  if (m_nCount == CAPACITY) {
    error = EMFILE;
    return NO_FILE;
  }
  // The rename would fail only at the end, after all the work.
  if (IsDirectory(finalName)) {
    error = EISDIR;
    return NO_FILE;
  }
  std::string name = TemporaryPattern(finalName);
  const size_t index = m_nCount;
  int descriptor = -1;
  {
    CSignalsBlocked blocked;
    InstallHandlers();
    descriptor = CreateTemporary(name);
    if (descriptor < 0) {
      error = errno;
      RestoreHandlersWhenIdle();
      return NO_FILE;
    }
    m_entries[index] = CEntry{finalName, std::move(name)};
    m_names.m_names[index] = m_entries[index].m_strTemporary.c_str();
    ++m_nCount;
    ++g_nTemporaryFiles;
  }
  // OpenDescriptor closes the descriptor when it cannot take it.
  if (!file.OpenDescriptor(descriptor, bufferSize)) {
    error = file.GetError();
    Discard(index);
    return NO_FILE;
  }
  return index;
}

void COutputSet::Forget(size_t index) {
  CSignalsBlocked blocked;
  m_names.m_names[index] = nullptr;
  m_entries[index].m_strTemporary.clear();
  --g_nTemporaryFiles;
  RestoreHandlersWhenIdle();
}

bool COutputSet::PutInPlace(size_t index, int& error) {
  CEntry& entry = m_entries[index];
  if (entry.m_strTemporary.empty()) {
    error = ENOENT;
    return false;
  }
  if (std::rename(entry.m_strTemporary.c_str(), entry.m_strFinal.c_str()) != 0) {
    error = errno;
    return false;
  }
  Forget(index);
  return true;
}

void COutputSet::Discard(size_t index) {
  CEntry& entry = m_entries[index];
  if (entry.m_strTemporary.empty()) {
    return;
  }
  unlink(entry.m_strTemporary.c_str());
  Forget(index);
}

namespace {

constexpr const char* LOCK_FILE = ".epromasm.lock";

// Set once, by a process that ends with the run.
bool g_bKeepBlocked = false;

// The lock file beside `name`, named as `name` is (a name without a folder
// gets one without a folder).
std::string LockFileName(const std::string& name) {
  const size_t slash = name.rfind('/');
  return (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + LOCK_FILE;
}

}  // namespace

void KeepSignalsBlockedOnceReplacing() {
  g_bKeepBlocked = true;
}

CReplacingFiles::CReplacingFiles(const std::string& name) : m_strLockName(FolderOf(name)) {
  // The folder itself is locked where it can be opened; where it cannot
  // (read permission denied), a file in it, made by the first run that
  // needs it and left there for the next. The lock comes before the
  // signals are blocked, so that an interrupt while waiting for it still
  // ends the run at once.
  m_nLock = open(m_strLockName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_nLock < 0) {
    m_strLockName = LockFileName(name);
    m_nLock = open(m_strLockName.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  int locked = m_nLock >= 0 ? flock(m_nLock, LOCK_EX) : -1;
  while (locked != 0 && m_nLock >= 0 && errno == EINTR) {
    locked = flock(m_nLock, LOCK_EX);
  }
  if (locked != 0) {
    m_nError = errno;
    if (m_nLock >= 0) {
      close(m_nLock);
      m_nLock = -1;
    }
    return;
  }
  const sigset_t set = InterruptSet();
  m_bBlocked = sigprocmask(SIG_BLOCK, &set, &m_previousMask) == 0;
}

CReplacingFiles::~CReplacingFiles() {
  if (m_nLock >= 0) {
    flock(m_nLock, LOCK_UN);
    close(m_nLock);
  }
  // A signal that came once the set began to change is left pending, and
  // goes with the process when it exits.
  if (m_bBlocked && !g_bKeepBlocked) {
    sigprocmask(SIG_SETMASK, &m_previousMask, nullptr);
  }
}

bool RemoveEarlierFile(const std::string& name, int& error) {
  struct stat status {};
  if (lstat(name.c_str(), &status) != 0) {
    error = errno;
    return errno == ENOENT;
  }
  if (S_ISDIR(status.st_mode) || unlink(name.c_str()) == 0 || errno == ENOENT) {
    return true;
  }
  error = errno;
  return false;
}

}  // namespace epromasm
