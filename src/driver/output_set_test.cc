// The output set's temporary files: their names, and the signal handler's
// list of them while several sets are alive at once.
#include "driver/output_set.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "driver/output_file.h"
#include "test_util.h"

namespace {

using epromasm::COutputFile;
using epromasm::COutputSet;

// In a child of its own, so that the signal ends only it: `body` gets the
// folder, and the child ends as the signal it raises ends it.
int SignalledChild(const test::CTempDir& dir, void (*body)(const test::CTempDir&)) {
  const pid_t pid = fork();
  if (pid == 0) {
    test::DefaultSignals();
    body(dir);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

bool Create(COutputSet& set, const std::string& name, COutputFile& file) {
  int error = 0;
  return set.Create(name, file, 64, error) != COutputSet::NO_FILE;
}

TEST(OutputSet, EachSetAliveKeepsItsOwnFilesForTheSignal) {
  const struct {
    const char* m_szName;
    void (*m_body)(const test::CTempDir&);
  } cases[] = {
      {"two sets alive",
       [](const test::CTempDir& dir) {
         COutputSet first, second;
         COutputFile a, b, c;
         if (Create(first, dir.File("a"), a) && Create(second, dir.File("b"), b) &&
             Create(second, dir.File("c"), c)) {
           raise(SIGTERM);
         }
       }},
      {"the second set gone before the signal",
       [](const test::CTempDir& dir) {
         COutputSet first;
         COutputFile a, b;
         bool created = Create(first, dir.File("a"), a);
         {
           COutputSet second;
           created = created && Create(second, dir.File("b"), b);
         }
         if (created) {
           raise(SIGTERM);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_szName);
    test::CTempDir dir;
    EXPECT_EQ(SignalledChild(dir, c.m_body), SIGTERM);
    EXPECT_EQ(test::Entries(dir.Path()), std::vector<std::string>{});
  }
}

// A program that runs the assembler in-process with a handler of its own:
// the files go, and then the signal reaches that handler (here it ends the
// child with a status of its own).
constexpr int OWN_HANDLER_STATUS = 42;

TEST(OutputSet, TheSignalReachesTheActionItsHandlerReplaced) {
  test::CTempDir dir;
  const pid_t pid = fork();
  if (pid == 0) {
    test::DefaultSignals();
    std::signal(SIGUSR1, [](int) { _exit(OWN_HANDLER_STATUS); });
    COutputSet set;
    COutputFile file;
    if (Create(set, dir.File("a"), file)) {
      raise(SIGUSR1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), OWN_HANDLER_STATUS);
  EXPECT_EQ(test::Entries(dir.Path()), std::vector<std::string>{});
}

TEST(OutputSet, TheTemporaryNameIsBesideTheFinalOne) {
  test::CTempDir dir;
  COutputSet set;
  COutputFile file;
  int error = 0;
  for (const std::string& name : {std::string("prog.asm.out"), std::string(250, 'y')}) {
    SCOPED_TRACE(name.size());
    const size_t index = set.Create(dir.File(name), file, 64, error);
    ASSERT_NE(index, COutputSet::NO_FILE) << error;
    const std::vector<std::string> entries = test::Entries(dir.Path());
    ASSERT_EQ(entries.size(), 1u);
    const std::string prefix = name.size() + 8 > 255 ? ".epromasm." : "." + name + ".";
    EXPECT_TRUE(entries[0].starts_with(prefix)) << entries[0];
    EXPECT_EQ(entries[0].size(), prefix.size() + 6);
    EXPECT_TRUE(file.Close());
    set.Discard(index);
  }
}

}  // namespace
