// Preloaded into the program by the tests that need what a test cannot
// arrange from outside: a file system that refuses fchmod, and a signal
// sent at a known call, so that a race is taken at the same point on every
// run. Each behaviour is off unless its environment variable is set.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// "N:SIGNAL": SIGNAL is sent at the Nth call.
struct CTrigger {
  long m_nAt = 0;
  int m_nSignal = 0;
  long m_nCalls = 0;
};

CTrigger ReadTrigger(const char* variable) {
  CTrigger trigger;
  const char* value = std::getenv(variable);
  if (value != nullptr && std::sscanf(value, "%ld:%d", &trigger.m_nAt, &trigger.m_nSignal) != 2) {
    trigger.m_nAt = 0;
  }
  return trigger;
}

void Count(CTrigger& trigger) {
  if (trigger.m_nAt > 0 && ++trigger.m_nCalls == trigger.m_nAt) {
    kill(getpid(), trigger.m_nSignal);
  }
}

using CFchmod = int (*)(int, mode_t);
using CRename = int (*)(const char*, const char*);
using CWrite = ssize_t (*)(int, const void*, size_t);

CFchmod g_realFchmod = nullptr;
CRename g_realRename = nullptr;
CWrite g_realWrite = nullptr;
bool g_bRefuseFchmod = false;
CTrigger g_beforeRename, g_afterRename, g_beforeWrite;

__attribute__((constructor)) void Load() {
  g_realFchmod = reinterpret_cast<CFchmod>(dlsym(RTLD_NEXT, "fchmod"));
  g_realRename = reinterpret_cast<CRename>(dlsym(RTLD_NEXT, "rename"));
  g_realWrite = reinterpret_cast<CWrite>(dlsym(RTLD_NEXT, "write"));
  g_bRefuseFchmod = std::getenv("SHIM_REFUSE_FCHMOD") != nullptr;
  g_beforeRename = ReadTrigger("SHIM_SIGNAL_BEFORE_RENAME");
  g_afterRename = ReadTrigger("SHIM_SIGNAL_AFTER_RENAME");
  g_beforeWrite = ReadTrigger("SHIM_SIGNAL_BEFORE_WRITE");
  // Proof for the test that the program loaded the shim at all (a static
  // build would not).
  if (const char* mark = std::getenv("SHIM_LOADED_MARK")) {
    const int descriptor = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
}

}  // namespace

// As on a FAT or CIFS mount that does not keep modes.
extern "C" int fchmod(int descriptor, mode_t mode) {
  if (g_bRefuseFchmod) {
    errno = EPERM;
    return -1;
  }
  return g_realFchmod(descriptor, mode);
}

extern "C" int rename(const char* from, const char* to) {
  Count(g_beforeRename);
  const int result = g_realRename(from, to);
  const int error = errno;
  Count(g_afterRename);
  errno = error;
  return result;
}

// Only the program's own files count: standard output and error do not.
extern "C" ssize_t write(int descriptor, const void* data, size_t size) {
  if (descriptor > STDERR_FILENO) {
    Count(g_beforeWrite);
  }
  return g_realWrite(descriptor, data, size);
}
