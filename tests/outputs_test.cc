// What a run leaves behind when it cannot finish as planned: a name held by
// a folder, a full disk, links at the output names, an interrupt, too little
// memory, other runs at the same time, a console that fails. The listing and
// the images are put in place together or not at all; an earlier set is
// either replaced whole or left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const char* const EXTENSIONS[] = {".out", ".t7", ".p7", ".u7", ".r7"};
const char* const IMAGE_EXTENSIONS[] = {".t7", ".p7", ".u7", ".r7"};
const std::string ERASED(2048, '\xFF');
// The signals that take a run's temporary files away before they end it.
const int INTERRUPTS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM,
                          SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

std::string FixturePath(const std::string& name) {
  return std::string(EPROMASM_SOURCE_DIR) + "/tests/e2e/" + name;
}

// The files of a run before this one, each with contents of its own.
std::map<std::string, std::string> WriteEarlierFiles(const std::string& source) {
  std::map<std::string, std::string> files;
  for (const char* extension : EXTENSIONS) {
    files[source + extension] = std::string("earlier ") + extension + "\n";
    test::WriteFile(source + extension, files[source + extension]);
  }
  return files;
}

void ExpectUnchanged(const std::map<std::string, std::string>& files) {
  for (const auto& [name, contents] : files) {
    EXPECT_EQ(test::ReadFile(name), contents) << name;
  }
}

// A name that starts with a dot is a temporary file of a run, but for the
// lock file that a folder without read permission is given.
bool IsTemporaryFile(const std::string& name) {
  return name.front() == '.' && name != ".epromasm.lock";
}

void ExpectNoTemporaryFile(const test::CTempDir& dir) {
  for (const std::string& name : test::Entries(dir.Path())) {
    EXPECT_FALSE(IsTemporaryFile(name)) << name;
  }
}

// What a SIGKILL leaves behind, taken away before the next case.
void RemoveTemporaryFiles(const test::CTempDir& dir) {
  for (const std::string& name : test::Entries(dir.Path())) {
    if (IsTemporaryFile(name)) {
      fs::remove(dir.Path() / name);
    }
  }
}

void ExpectNoImage(const std::string& source) {
  for (const char* extension : IMAGE_EXTENSIONS) {
    EXPECT_FALSE(test::FileExists(source + extension)) << extension;
  }
}

// tests/e2e/small.asm: "ldj ahead" (42 10) at 0010 and the nop (5f) at 0012.
std::string SmallImage(size_t file) {
  switch (file) {
    case 0:
      return ERASED.substr(0, 8) + "\x42\x5F" + ERASED.substr(10);
    case 1:
      return ERASED.substr(0, 8) + "\x10" + ERASED.substr(9);
    default:
      return ERASED;
  }
}

void ExpectSmallImages(const std::string& source) {
  for (size_t file = 0; file < std::size(IMAGE_EXTENSIONS); ++file) {
    EXPECT_TRUE(test::ReadFile(source + IMAGE_EXTENSIONS[file]) == SmallImage(file))
        << IMAGE_EXTENSIONS[file];
  }
}

// A run of the program with tests/shim/syscall_shim.cc preloaded.
struct CShimRun {
  bool m_bLoaded = false;  // false: the program does not load preloaded code
  test::CChildRun m_run;
};

CShimRun RunWithShim(const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& settings,
                     const test::CPrepare& prepare = {}) {
  test::CTempDir markDir;
  const std::string mark = markDir.File("loaded");
  CShimRun shim;
  shim.m_run = test::RunProgram(arguments, [&] {
    if (prepare) {
      prepare();
    }
    test::PreloadShim(settings, mark);
  });
  shim.m_bLoaded = test::FileExists(mark);
  return shim;
}

mode_t ModeOf(const std::string& name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class COutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strSource = m_dir.File("prog.asm");
    m_strSmall = test::ReadFile(FixturePath("small.asm"));
    m_strSmallListing = test::ReadFile(FixturePath("small.asm.out"));
    ASSERT_FALSE(m_strSmall.empty());
    test::WriteFile(m_strSource, m_strSmall);
  }

  test::CTempDir m_dir;
  std::string m_strSource, m_strSmall, m_strSmallListing;
};

TEST_F(COutputsTest, ACleanRunReplacesTheWholeEarlierSet) {
  WriteEarlierFiles(m_strSource);
  const test::CRunResult run = test::Run({m_strSource});
  EXPECT_EQ(run.m_nExit, 0);
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  ExpectSmallImages(m_strSource);
  ExpectNoTemporaryFile(m_dir);
}

// No image at all is left behind, neither new nor earlier; the folder in the
// way stays, and the listing, written first, is complete.
TEST_F(COutputsTest, AnImageNameHeldByAFolder) {
  WriteEarlierFiles(m_strSource);
  fs::remove(m_strSource + ".u7");
  fs::create_directory(m_strSource + ".u7");
  const test::CRunResult run = test::Run({m_strSource});
  EXPECT_EQ(run.m_nExit, 2);
  EXPECT_EQ(run.m_strOut, "Couldn't open output file: " + m_strSource + ".u7: Is a directory\n");
  EXPECT_EQ(run.m_strErr, "");
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  EXPECT_TRUE(fs::is_directory(m_strSource + ".u7"));
  for (const char* extension : {".t7", ".p7", ".r7"}) {
    EXPECT_FALSE(test::FileExists(m_strSource + extension)) << extension;
  }
  ExpectNoTemporaryFile(m_dir);
}

// A disk that fills up, made without permissions or a device of its own: a
// file size limit fails the writes beyond it as a full disk would.
test::CPrepare FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

TEST_F(COutputsTest, AnImageThatCannotBeWrittenLeavesTheListingAndNoImage) {
  WriteEarlierFiles(m_strSource);
  // The listing (416 bytes) fits; an image (2048) does not.
  const test::CChildRun run = test::RunInChild({m_strSource}, FileSizeLimit(1024));
  EXPECT_EQ(run.m_nExit, 2);
  EXPECT_EQ(run.m_strOut, "Couldn't write to file: " + m_strSource + ".t7: File too large\n");
  EXPECT_EQ(run.m_strErr, "");
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  ExpectNoImage(m_strSource);
  ExpectNoTemporaryFile(m_dir);
}

TEST_F(COutputsTest, AListingThatCannotBeWrittenLeavesTheEarlierSet) {
  std::string source = "\tfoo\n";
  for (int i = 0; i < 300; ++i) {
    source += "\tnop\n";
  }
  test::WriteFile(m_strSource, source);
  const auto earlier = WriteEarlierFiles(m_strSource);
  const test::CChildRun run = test::RunInChild({m_strSource}, FileSizeLimit(1024));
  EXPECT_EQ(run.m_nExit, 2);
  // No diagnostics, though the source has an error: the run did not complete.
  EXPECT_EQ(run.m_strOut, "Couldn't write to file: " + m_strSource + ".out: File too large\n");
  EXPECT_EQ(run.m_strErr, "");
  ExpectUnchanged(earlier);
  ExpectNoTemporaryFile(m_dir);
}

// A link at an output name is replaced by the new file; what it pointed
// at, and a hard-linked copy of an earlier image, stay as they were.
TEST_F(COutputsTest, LinksAtTheOutputNamesAreReplacedNeverWrittenThrough) {
  std::map<std::string, std::string> others;
  for (const char* extension : {".out", ".t7", ".p7", ".u7"}) {
    const std::string target = m_dir.File(std::string("target") + extension);
    others[target] = std::string("kept ") + extension;
    test::WriteFile(target, others[target]);
    fs::create_symlink(target, m_strSource + extension);
  }
  test::WriteFile(m_strSource + ".r7", "earlier r7");
  const std::string backup = m_dir.File("backup.r7");
  fs::create_hard_link(m_strSource + ".r7", backup);
  others[backup] = "earlier r7";

  const test::CRunResult run = test::Run({m_strSource});
  EXPECT_EQ(run.m_nExit, 0);
  ExpectUnchanged(others);
  for (const char* extension : EXTENSIONS) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_strSource + extension))) << extension;
  }
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  ExpectSmallImages(m_strSource);
}

// A link to a folder at an image name is a link like any other: replaced,
// and the folder it points at left alone.
TEST_F(COutputsTest, ALinkToAFolderAtAnImageName) {
  WriteEarlierFiles(m_strSource);
  const std::string folder = m_dir.File("folder");
  fs::create_directory(folder);
  test::WriteFile(folder + "/kept", "kept");
  fs::remove(m_strSource + ".u7");
  fs::create_directory_symlink(folder, m_strSource + ".u7");
  const test::CRunResult run = test::Run({m_strSource});
  EXPECT_EQ(run.m_nExit, 0);
  EXPECT_EQ(run.m_strOut, "");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_strSource + ".u7")));
  ExpectSmallImages(m_strSource);
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  EXPECT_EQ(test::ReadFile(folder + "/kept"), "kept");
}

// Signalled once a temporary file exists, the run takes its files away and
// ends as the signal ends a process; the earlier set is untouched.
TEST_F(COutputsTest, AnInterruptedRunLeavesTheEarlierSet) {
  // Long enough that the run is still at work when the signal comes.
  std::string source;
  for (int i = 0; i < 400000; ++i) {
    source += "\tadd #$1F ; a long program\n";
  }
  test::WriteFile(m_strSource, source);
  for (int signal : INTERRUPTS) {
    SCOPED_TRACE(strsignal(signal));
    const auto earlier = WriteEarlierFiles(m_strSource);
    test::CTempDir console;
    const test::CChild child = test::StartChild({m_strSource}, test::DefaultSignals, console);
    ASSERT_GT(child.m_nPid, 0);
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : test::Entries(m_dir.Path())) {
        seen = seen || name.starts_with(".prog.asm.");
      }
      std::this_thread::yield();
    }
    ASSERT_TRUE(seen) << "no temporary file appeared";
    kill(child.m_nPid, signal);
    const test::CChildRun run = test::WaitForChild(child);
    EXPECT_EQ(run.m_nSignal, signal);
    ExpectUnchanged(earlier);
    ExpectNoTemporaryFile(m_dir);
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define EPROMASM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EPROMASM_UNDER_ASAN 1
#endif
#endif

TEST_F(COutputsTest, RunningOutOfMemoryReplacesNothing) {
#ifdef EPROMASM_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a memory limit";
#else
  // Ten million blank lines need some 250 MB.
  test::WriteFile(m_strSource, std::string(10'000'000, '\n'));
  const auto earlier = WriteEarlierFiles(m_strSource);
  const test::CChildRun run = test::RunInChild({m_strSource}, [] {
    const rlim_t bytes = 128u << 20;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(run.m_nExit, 2);
  EXPECT_EQ(run.m_strErr, "epromasm: out of memory\n");
  EXPECT_EQ(run.m_strOut, "");
  ExpectUnchanged(earlier);
  ExpectNoTemporaryFile(m_dir);
#endif
}

// Twenty runs of different sources into one folder at once: what is left
// is one run's listing with the same run's images.
TEST_F(COutputsTest, RunsAtTheSameTimeLeaveOneRunsSet) {
  constexpr int RUNS = 20;
  test::CTempDir out;
  std::vector<test::CChild> children;
  std::vector<std::unique_ptr<test::CTempDir>> folders;
  for (int i = 0; i < RUNS; ++i) {
    // Run i places i + 1 nops, one a line, from address 0.
    folders.push_back(std::make_unique<test::CTempDir>());
    const std::string source = folders.back()->File("prog.asm");
    std::string text;
    for (int line = 0; line <= i; ++line) {
      text += "\tnop\n";
    }
    for (int line = 0; line < 20000; ++line) {
      text += "; filler\n";
    }
    test::WriteFile(source, text);
    children.push_back(test::StartChild({"-o", out.Path().string(), source}, {}, *folders.back()));
  }
  for (const test::CChild& child : children) {
    EXPECT_EQ(test::WaitForChild(child).m_nExit, 0);
  }
  const std::string listing = test::ReadFile(out.File("prog.asm.out"));
  size_t nops = 0;
  for (const std::string& line : test::SplitLines(listing)) {
    nops += line.ends_with(": 5f    \tnop") ? 1u : 0u;
  }
  ASSERT_GE(nops, 1u);
  ASSERT_LE(nops, static_cast<size_t>(RUNS));
  // Addresses 0, 2, 4 ... are in .t7, 1, 3, 5 ... in .p7.
  EXPECT_EQ(test::ReadFile(out.File("prog.asm.t7")),
            std::string((nops + 1) / 2, '\x5F') + ERASED.substr((nops + 1) / 2));
  EXPECT_EQ(test::ReadFile(out.File("prog.asm.p7")),
            std::string(nops / 2, '\x5F') + ERASED.substr(nops / 2));
  ExpectNoTemporaryFile(out);
}

// A console that fails: the status becomes 2 and standard error says why;
// the files of the run are in place all the same.
test::CPrepare StdoutTo(const char* device) {
  return [device] { std::freopen(device, "w", stdout); };
}

test::CPrepare StdoutToAClosedPipe() {
  return [] {
    int ends[2];
    if (pipe(ends) == 0) {
      close(ends[0]);
      dup2(ends[1], STDOUT_FILENO);
    }
  };
}

TEST_F(COutputsTest, AFailedWriteToTheConsoleEndsWithStatusTwo) {
  if (!test::FileExists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this machine";
  }
  const std::string NO_SPACE = "epromasm: write error: No space left on device\n";
  const std::string warned = m_dir.File("warned.asm");
  test::WriteFile(warned, "\tinp $1F\n");
  test::WriteFile(m_dir.File("chip.t7"), ERASED);
  test::WriteFile(m_dir.File("chip.p7"), ERASED);
  test::WriteFile(m_dir.File("chip.u7"), ERASED);
  test::WriteFile(m_dir.File("chip.r7"), ERASED);
  const struct {
    const char* m_szName;
    std::vector<std::string> m_args;
  } cases[] = {
      {"the map", {"-m", m_strSource}},
      {"the help", {"--help"}},
      {"the version", {"--version"}},
      {"the disassembly", {"-d", m_dir.File("chip")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_szName);
    const test::CChildRun run = test::RunInChild(c.m_args, StdoutTo("/dev/full"));
    EXPECT_EQ(run.m_nExit, 2);
    EXPECT_EQ(run.m_strErr, NO_SPACE);
  }
  // Diagnostics go to standard error: when that fails too, nothing can say
  // so, and the status tells alone.
  const test::CChildRun quiet =
      test::RunInChild({warned}, [] { std::freopen("/dev/full", "w", stderr); });
  EXPECT_EQ(quiet.m_nExit, 2);
  EXPECT_EQ(quiet.m_strErr, "");
  EXPECT_TRUE(test::FileExists(warned + ".t7"));
  // The outputs went in place before the console was written.
  ExpectSmallImages(m_strSource);
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
}

// The program ignores SIGPIPE, so a reader that went away is a failed write:
// status 2, but no message, as `epromasm -d chip | head` should not print one.
TEST_F(COutputsTest, AClosedPipeEndsTheRunQuietly) {
  test::WriteFile(m_dir.File("chip.t7"), ERASED);
  test::WriteFile(m_dir.File("chip.p7"), ERASED);
  test::WriteFile(m_dir.File("chip.u7"), ERASED);
  test::WriteFile(m_dir.File("chip.r7"), ERASED);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-m", m_strSource},
        std::vector<std::string>{"-d", m_dir.File("chip")}}) {
    SCOPED_TRACE(args.front());
    const test::CChildRun run = test::RunProgram(args, StdoutToAClosedPipe());
    EXPECT_EQ(run.m_nSignal, 0);
    EXPECT_EQ(run.m_nExit, 2);
    EXPECT_EQ(run.m_strErr, "");
  }
  // The run's files are in place all the same.
  ExpectSmallImages(m_strSource);
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
}

// The temporary files get their mode from the umask as they are created:
// a file system that refuses fchmod (FAT, CIFS) takes them all the same.
TEST_F(COutputsTest, AFileSystemThatRefusesFchmodTakesTheFiles) {
  const CShimRun shim =
      RunWithShim({m_strSource}, {{"SHIM_REFUSE_FCHMOD", "1"}}, [] { umask(027); });
  if (!shim.m_bLoaded) {
    GTEST_SKIP() << "the program does not load a preloaded library (a static build)";
  }
  EXPECT_EQ(shim.m_run.m_nExit, 0);
  EXPECT_EQ(shim.m_run.m_strOut, "");
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  ExpectSmallImages(m_strSource);
  for (const char* extension : EXTENSIONS) {
    EXPECT_EQ(ModeOf(m_strSource + extension), 0640u) << extension;
  }
  ExpectNoTemporaryFile(m_dir);
}

// `.NAME.XXXXXX` is 8 characters longer than NAME: past the folder's limit
// the temporary files take a short name instead.
TEST_F(COutputsTest, ANameNearTheFoldersLimit) {
  const std::string source = m_dir.File(std::string(245, 'x') + ".asm");
  test::WriteFile(source, m_strSmall);
  const test::CRunResult run = test::Run({source});
  EXPECT_EQ(run.m_nExit, 0);
  EXPECT_EQ(run.m_strOut, "");
  EXPECT_EQ(test::ReadFile(source + ".out"), m_strSmallListing);
  ExpectSmallImages(source);
  ExpectNoTemporaryFile(m_dir);
}

// The program itself, signalled by the shim as it writes its first output
// file (the listing's and an image's temporary files exist then): with the
// default actions every one of these signals takes the files away and ends
// the run; one that was ignored when the program started (nohup, a
// background job) is left ignored, and the run completes.
TEST_F(COutputsTest, ASignalWhileTheFilesAreWritten) {
  for (const bool ignored : {false, true}) {
    for (int signal : INTERRUPTS) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (ignored ? ", ignored" : ""));
      const auto earlier = WriteEarlierFiles(m_strSource);
      const CShimRun shim =
          RunWithShim({m_strSource}, {{"SHIM_SIGNAL_BEFORE_WRITE", "1:" + std::to_string(signal)}},
                      [signal, ignored] {
                        test::DefaultSignals();
                        if (ignored) {
                          std::signal(signal, SIG_IGN);
                        }
                      });
      if (!shim.m_bLoaded) {
        GTEST_SKIP() << "the program does not load a preloaded library (a static build)";
      }
      if (ignored) {
        EXPECT_EQ(shim.m_run.m_nSignal, 0);
        EXPECT_EQ(shim.m_run.m_nExit, 0);
        EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
        EXPECT_EQ(test::ReadFile(m_strSource + ".r7"), ERASED);
      } else {
        EXPECT_EQ(shim.m_run.m_nSignal, signal);
        ExpectUnchanged(earlier);
      }
      ExpectNoTemporaryFile(m_dir);
    }
  }
}

// Past the file size limit (ulimit -f) a write fails as on a full disk:
// SIGXFSZ, whose default would end the run and leave its temporary file,
// is ignored.
TEST_F(COutputsTest, TheFileSizeLimitIsAFullDisk) {
  std::string large = "\tfoo\n";
  for (int i = 0; i < 300; ++i) {
    large += "\tnop\n";
  }
  const struct {
    const char* m_szName;
    std::string m_strSource;
    const char* m_szFailed;  // the file that does not fit
  } cases[] = {
      {"the listing", large, ".out"},
      {"an image", m_strSmall, ".t7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_szName);
    test::WriteFile(m_strSource, c.m_strSource);
    const auto earlier = WriteEarlierFiles(m_strSource);
    const test::CChildRun run = test::RunProgram({m_strSource}, [] {
      test::DefaultSignals();
      const rlimit limit{1024, 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.m_nSignal, 0);
    EXPECT_EQ(run.m_nExit, 2);
    EXPECT_EQ(run.m_strOut,
              "Couldn't write to file: " + m_strSource + c.m_szFailed + ": File too large\n");
    if (std::string(c.m_szFailed) == ".out") {
      ExpectUnchanged(earlier);
    } else {
      EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
      ExpectNoImage(m_strSource);
    }
    ExpectNoTemporaryFile(m_dir);
  }
}

// A program that runs the assembler in-process has its own signal actions
// and mask again afterwards, an ignored signal and a handler of its own
// among them.
extern "C" void IgnoreSignal(int) {}

TEST_F(COutputsTest, AnInProcessRunGivesTheSignalsBack) {
  struct sigaction own {};
  own.sa_handler = IgnoreSignal;
  sigemptyset(&own.sa_mask);
  struct sigaction savedUsr1 {
  }, savedHup{};
  sigaction(SIGUSR1, &own, &savedUsr1);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &savedHup);
  sigset_t blocked, savedMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  sigprocmask(SIG_BLOCK, &blocked, &savedMask);
  sigset_t maskBefore;
  sigprocmask(SIG_SETMASK, nullptr, &maskBefore);
  std::vector<struct sigaction> before(std::size(INTERRUPTS));
  for (size_t i = 0; i < std::size(INTERRUPTS); ++i) {
    sigaction(INTERRUPTS[i], nullptr, &before[i]);
  }

  WriteEarlierFiles(m_strSource);
  const test::CRunResult run = test::Run({m_strSource});

  sigset_t maskAfter;
  sigprocmask(SIG_SETMASK, nullptr, &maskAfter);
  for (size_t i = 0; i < std::size(INTERRUPTS); ++i) {
    SCOPED_TRACE(strsignal(INTERRUPTS[i]));
    struct sigaction after {};
    sigaction(INTERRUPTS[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler);
    EXPECT_EQ(sigismember(&maskAfter, INTERRUPTS[i]), sigismember(&maskBefore, INTERRUPTS[i]));
  }
  EXPECT_EQ(run.m_nExit, 0);
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  sigaction(SIGUSR1, &savedUsr1, nullptr);
  sigaction(SIGHUP, &savedHup, nullptr);
}

// SIGKILL cannot be caught: a run killed as it puts its files in place
// (here just before each of its five renames) leaves its temporary files.
// The earlier set went before the first rename, so what is left is visibly
// incomplete: some of the new images, or none, and no listing; never a
// complete set made of two runs.
TEST_F(COutputsTest, AKillBetweenTheRenamesLeavesAnIncompleteSet) {
  for (size_t rename = 1; rename <= std::size(EXTENSIONS); ++rename) {
    SCOPED_TRACE("killed at rename " + std::to_string(rename));
    WriteEarlierFiles(m_strSource);
    const CShimRun shim = RunWithShim(
        {m_strSource},
        {{"SHIM_SIGNAL_BEFORE_RENAME", std::to_string(rename) + ":" + std::to_string(SIGKILL)}},
        test::DefaultSignals);
    if (!shim.m_bLoaded) {
      GTEST_SKIP() << "the program does not load a preloaded library (a static build)";
    }
    EXPECT_EQ(shim.m_run.m_nSignal, SIGKILL);
    for (size_t file = 0; file < std::size(IMAGE_EXTENSIONS); ++file) {
      const std::string name = m_strSource + IMAGE_EXTENSIONS[file];
      if (file + 1 < rename) {
        EXPECT_TRUE(test::ReadFile(name) == SmallImage(file)) << name;
      } else {
        EXPECT_FALSE(test::FileExists(name)) << name;
      }
    }
    EXPECT_FALSE(test::FileExists(m_strSource + ".out"));
    RemoveTemporaryFiles(m_dir);
  }
}

// With --depfile the rule goes in place before its targets: a run killed at its first rename
// leaves the earlier rule beside no targets, one killed at the second the new rule beside no
// targets; make builds again either way, and never takes an earlier rule for new targets.
TEST_F(COutputsTest, TheRuleForMakeIsPutInPlaceFirst) {
  const std::string rule = m_dir.File("prog.d");
  const std::string newRule = m_strSource + ".out " + m_strSource + ".t7 " + m_strSource + ".p7 " +
                              m_strSource + ".u7 " + m_strSource + ".r7: " + m_strSource + "\n";
  for (size_t rename = 1; rename <= 2; ++rename) {
    SCOPED_TRACE("killed at rename " + std::to_string(rename));
    WriteEarlierFiles(m_strSource);
    test::WriteFile(rule, "earlier rule\n");
    const CShimRun shim = RunWithShim(
        {"--depfile=" + rule, m_strSource},
        {{"SHIM_SIGNAL_BEFORE_RENAME", std::to_string(rename) + ":" + std::to_string(SIGKILL)}},
        test::DefaultSignals);
    if (!shim.m_bLoaded) {
      GTEST_SKIP() << "the program does not load a preloaded library (a static build)";
    }
    EXPECT_EQ(shim.m_run.m_nSignal, SIGKILL);
    EXPECT_EQ(test::ReadFile(rule), rename == 1 ? "earlier rule\n" : newRule);
    for (const char* extension : EXTENSIONS) {
      EXPECT_FALSE(test::FileExists(m_strSource + extension)) << extension;
    }
    RemoveTemporaryFiles(m_dir);
  }
  // Not killed: the whole set and the rule.
  test::WriteFile(rule, "earlier rule\n");
  const test::CChildRun run = test::RunProgram({"--depfile=" + rule, m_strSource});
  EXPECT_EQ(run.m_nExit, 0);
  EXPECT_EQ(test::ReadFile(rule), newRule);
  EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
  ExpectSmallImages(m_strSource);
  ExpectNoTemporaryFile(m_dir);
}

// A signal once the earlier files began to go is held back until the
// program exits, and goes with it: the new set is in place and the status
// says so, not the signal's.
TEST_F(COutputsTest, ASignalOnceTheSetChangesIsDiscarded) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (int rename : {1, 5}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " after rename " + std::to_string(rename));
      WriteEarlierFiles(m_strSource);
      const CShimRun shim = RunWithShim(
          {m_strSource},
          {{"SHIM_SIGNAL_AFTER_RENAME", std::to_string(rename) + ":" + std::to_string(signal)}},
          test::DefaultSignals);
      if (!shim.m_bLoaded) {
        GTEST_SKIP() << "the program does not load a preloaded library (a static build)";
      }
      EXPECT_EQ(shim.m_run.m_nSignal, 0);
      EXPECT_EQ(shim.m_run.m_nExit, 0);
      EXPECT_EQ(test::ReadFile(m_strSource + ".out"), m_strSmallListing);
      ExpectSmallImages(m_strSource);
      ExpectNoTemporaryFile(m_dir);
    }
  }
}

// The program run as nobody; false when it cannot be (the tests do not
// run as root, or nobody cannot run this build).
bool RunAsNobody(const std::vector<std::string>& arguments, test::CChildRun& run) {
  if (!test::CanRunAsNobody()) {
    return false;
  }
  run = test::RunProgram(arguments, test::AsNobody);
  return run.m_nExit != test::NOT_NOBODY && run.m_nExit != 126;
}

// In a sticky folder (mode 1777) nobody cannot remove root's earlier
// images: each is named, and nothing of the run is put beside them, the
// listing included, whether the run would have written images or not.
TEST_F(COutputsTest, EarlierImagesThatCannotBeRemoved) {
  fs::permissions(m_dir.Path(), fs::perms::all | fs::perms::sticky_bit);
  const struct {
    const char* m_szName;
    std::string m_strSource;
  } cases[] = {
      {"a clean run", m_strSmall},
      {"a run with errors", "\tfoo\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_szName);
    test::WriteFile(m_strSource, c.m_strSource);
    std::map<std::string, std::string> earlier;
    std::string messages;
    for (const char* extension : IMAGE_EXTENSIONS) {
      earlier[m_strSource + extension] = std::string("root's ") + extension;
      test::WriteFile(m_strSource + extension, earlier[m_strSource + extension]);
      messages += "Couldn't remove the earlier file " + m_strSource + extension +
                  ": Operation not permitted\n";
    }
    test::CChildRun run;
    if (!RunAsNobody({m_strSource}, run)) {
      GTEST_SKIP() << "the program cannot be run as another user here";
    }
    EXPECT_EQ(run.m_nExit, 2);
    EXPECT_EQ(run.m_strOut, messages);
    EXPECT_EQ(run.m_strErr, "");
    ExpectUnchanged(earlier);
    EXPECT_FALSE(test::FileExists(m_strSource + ".out"));
    ExpectNoTemporaryFile(m_dir);
  }
}

// Whether the process waits in flock(2), seen from outside; false once it
// has ended without waiting there.
bool WaitsInFlock(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string flock = std::to_string(SYS_flock) + " ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (test::ReadFile(proc + "/syscall").starts_with(flock)) {
      return true;
    }
    const std::string stat = test::ReadFile(proc + "/stat");
    const size_t state = stat.rfind(')');
    if (state == std::string::npos || stat.compare(state, 3, ") Z") == 0) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A folder that cannot be opened for reading (mode 0333) cannot be locked
// itself: a file in it is, made by the first run and left there, and a run
// waits for another that holds it. Without a lock, nothing is replaced.
TEST_F(COutputsTest, AFolderThatCannotBeReadIsLockedByAFileInIt) {
  test::CTempDir out;
  fs::permissions(out.Path(), fs::perms::owner_write | fs::perms::owner_exec |
                                  fs::perms::group_write | fs::perms::group_exec |
                                  fs::perms::others_write | fs::perms::others_exec);
  const std::string lock = out.File(".epromasm.lock");
  const std::string base = out.File("prog.asm");
  const std::vector<std::string> args = {"-o", out.Path().string(), m_strSource};

  test::CChildRun first;
  if (!RunAsNobody(args, first)) {
    GTEST_SKIP() << "the program cannot be run as another user here";
  }
  EXPECT_EQ(first.m_nExit, 0);
  EXPECT_TRUE(test::FileExists(lock));
  EXPECT_EQ(test::ReadFile(base + ".out"), m_strSmallListing);

  for (const char* extension : EXTENSIONS) {
    fs::remove(base + extension);
  }
  const int held = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  test::CTempDir console;
  const test::CChild waiting = test::StartProgram(args, test::AsNobody, console);
  EXPECT_TRUE(WaitsInFlock(waiting.m_nPid)) << "the run went on without the lock";
  EXPECT_FALSE(test::FileExists(base + ".out"));
  flock(held, LOCK_UN);
  close(held);
  const test::CChildRun second = test::WaitForChild(waiting);
  EXPECT_EQ(second.m_nExit, 0);
  EXPECT_EQ(test::ReadFile(base + ".out"), m_strSmallListing);
  ExpectSmallImages(base);

  const auto earlier = WriteEarlierFiles(base);
  fs::permissions(lock, fs::perms::none);
  test::CChildRun unlocked;
  ASSERT_TRUE(RunAsNobody(args, unlocked));
  EXPECT_EQ(unlocked.m_nExit, 2);
  EXPECT_EQ(unlocked.m_strOut, "Couldn't lock " + lock + ": Permission denied\n");
  ExpectUnchanged(earlier);
  ExpectNoTemporaryFile(out);
}

}  // namespace
