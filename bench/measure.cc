// measure: runs a command and reports its wall-clock time and its peak resident set size.
//
// Usage: measure [-o FILE] PROGRAM [ARG...]
// With -o the command's standard output and standard error go to FILE. Prints one line on
// standard output: "<seconds> <peak RSS in KiB> <exit status>"; a command killed by a signal
// reports 128 + the signal number.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double Seconds(const timespec& start, const timespec& end) {
  return static_cast<double>(end.tv_sec - start.tv_sec) +
         static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  int nArg = 1;
  const char* szOutput = nullptr;
  if (nArg + 1 < argc && std::strcmp(argv[nArg], "-o") == 0) {
    szOutput = argv[nArg + 1];
    nArg += 2;
  }
  if (nArg >= argc) {
    std::fprintf(stderr, "Usage: %s [-o FILE] PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  int nOutputFd = -1;
  if (szOutput != nullptr) {
    nOutputFd = open(szOutput, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nOutputFd < 0) {
      std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], szOutput, std::strerror(errno));
      return 2;
    }
  }
  std::fflush(stdout);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t nChild = fork();
  if (nChild < 0) {
    std::fprintf(stderr, "%s: fork: %s\n", argv[0], std::strerror(errno));
    return 2;
  }
  if (nChild == 0) {
    if (nOutputFd >= 0) {
      dup2(nOutputFd, STDOUT_FILENO);
      dup2(nOutputFd, STDERR_FILENO);
    }
    execvp(argv[nArg], argv + nArg);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[nArg], std::strerror(errno));
    _exit(127);
  }
  int nWaitStatus = 0;
  rusage usage{};
  pid_t nDone;
  do {
    nDone = wait4(nChild, &nWaitStatus, 0, &usage);
  } while (nDone < 0 && errno == EINTR);
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (nDone < 0) {
    std::fprintf(stderr, "%s: wait4: %s\n", argv[0], std::strerror(errno));
    return 2;
  }
  if (nOutputFd >= 0) {
    close(nOutputFd);
  }
  int nStatus = WIFEXITED(nWaitStatus)     ? WEXITSTATUS(nWaitStatus)
                : WIFSIGNALED(nWaitStatus) ? 128 + WTERMSIG(nWaitStatus)
                                           : 255;
  // On Linux ru_maxrss is in KiB.
  std::printf("%.6f %ld %d\n", Seconds(start, end), usage.ru_maxrss, nStatus);
  return 0;
}
