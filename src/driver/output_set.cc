#include "driver/output_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

namespace epromasm {

namespace {

constexpr std::array<int, 3> INTERRUPTS = {SIGINT, SIGTERM, SIGHUP};

// The temporary files of the run, for the signal handler: only pointers,
// changed while the signals are blocked, so that the handler never sees a
// half-made entry and needs nothing but unlink.
std::array<const char*, COutputSet::CAPACITY> g_temporaryNames{};
std::array<struct sigaction, INTERRUPTS.size()> g_previousActions{};
bool g_bHandlersInstalled = false;

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
  for (const char* name : g_temporaryNames) {
    if (name != nullptr) {
      unlink(name);
    }
  }
  // The handler was reset on entry and the signal is not deferred: raised
  // again, it ends the process as it would have without the handler.
  raise(signal);
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : INTERRUPTS) {
    sigaddset(&set, signal);
  }
  return set;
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

void InstallHandlers() {
  if (g_bHandlersInstalled) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryFilesAndEnd;
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < INTERRUPTS.size(); ++i) {
    sigaction(INTERRUPTS[i], &action, &g_previousActions[i]);
  }
  g_bHandlersInstalled = true;
}

void RestoreHandlersWhenIdle() {
  for (const char* name : g_temporaryNames) {
    if (name != nullptr) {
      return;
    }
  }
  if (!g_bHandlersInstalled) {
    return;
  }
  for (size_t i = 0; i < INTERRUPTS.size(); ++i) {
    sigaction(INTERRUPTS[i], &g_previousActions[i], nullptr);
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

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool IsDirectory(const std::string& name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

COutputSet::~COutputSet() {
  for (size_t i = 0; i < m_nCount; ++i) {
    Discard(i);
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
  std::string pattern = FolderOf(finalName) + "/." + FileOf(finalName) + ".XXXXXX";
  const size_t index = m_nCount;
  int descriptor = -1;
  {
    CSignalsBlocked blocked;
    InstallHandlers();
    descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
      error = errno;
      RestoreHandlersWhenIdle();
      return NO_FILE;
    }
    m_entries[index] = CEntry{finalName, std::move(pattern)};
    g_temporaryNames[index] = m_entries[index].m_strTemporary.c_str();
    ++m_nCount;
  }
  if (fchmod(descriptor, NewFileMode()) != 0 || !file.OpenDescriptor(descriptor, bufferSize)) {
    error = file.GetError() != 0 ? file.GetError() : errno;
    Discard(index);
    return NO_FILE;
  }
  return index;
}

void COutputSet::Forget(size_t index) {
  CSignalsBlocked blocked;
  g_temporaryNames[index] = nullptr;
  m_entries[index].m_strTemporary.clear();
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

CReplacingFiles::CReplacingFiles(const std::string& name) {
  // Without a lock (a folder that cannot be opened for reading) the
  // renames still go ahead: each of them is atomic on its own. The lock
  // comes first, so that an interrupt while waiting for it still ends the
  // run at once.
  m_nFolder = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_nFolder >= 0) {
    flock(m_nFolder, LOCK_EX);
  }
  const sigset_t set = InterruptSet();
  m_bBlocked = sigprocmask(SIG_BLOCK, &set, &m_previousMask) == 0;
}

CReplacingFiles::~CReplacingFiles() {
  if (m_nFolder >= 0) {
    flock(m_nFolder, LOCK_UN);
    close(m_nFolder);
  }
  if (m_bBlocked) {
    sigprocmask(SIG_SETMASK, &m_previousMask, nullptr);
  }
}

void RemoveEarlierFile(const std::string& name) {
  struct stat status {};
  if (lstat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    unlink(name.c_str());
  }
}

}  // namespace epromasm
