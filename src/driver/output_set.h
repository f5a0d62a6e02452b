// The files a run leaves behind, written beside their final names and put
// in place together at the end: a run that is interrupted, or fails half
// way, leaves every earlier file as it was (one killed by SIGKILL as the
// files are put in place, an incomplete set), and a link at an output name
// is replaced, never written through.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string>

#include "driver/output_file.h"

namespace epromasm {

class COutputSet {
 public:
  static constexpr size_t CAPACITY = 6;  // the listing, the four images and the rule for make
  static constexpr size_t NO_FILE = CAPACITY;

  // The temporary names of one set, in the list of every live set's that
  // the signal handler walks.
  struct CTemporaryNames {
    std::array<const char*, CAPACITY> m_names{};
    CTemporaryNames* m_pPrevious = nullptr;
    CTemporaryNames* m_pNext = nullptr;
  };

  // While a set has files, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM,
  // SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM and SIGPROF remove them and then do
  // what they did before (end the process with the signal's usual status,
  // as a rule); those that were ignored are left ignored.
  COutputSet();
  COutputSet(const COutputSet&) = delete;
  COutputSet& operator=(const COutputSet&) = delete;
  // Removes every file not put in place.
  ~COutputSet();

  // Creates `.NAME.XXXXXX` in the folder of `finalName` (`.epromasm.XXXXXX`
  // where that name would be too long for the folder), with the mode a new
  // file gets (0666 less the umask), and opens `file` on it. NO_FILE when it
  // cannot be created (`error` tells why: a directory at the final name is
  // EISDIR; a link to one is not a directory).
  size_t Create(const std::string& finalName, COutputFile& file, size_t bufferSize, int& error);
  // Renames the file to its final name; false with `error` when it cannot.
  bool PutInPlace(size_t index, int& error);
  // Removes the file; its final name is not touched.
  void Discard(size_t index);

 private:
  struct CEntry {
    std::string m_strFinal;
    std::string m_strTemporary;  // empty once put in place or removed
  };
  void Forget(size_t index);

  std::array<CEntry, CAPACITY> m_entries;
  CTemporaryNames m_names;  // each entry's temporary name, until it is forgotten
  size_t m_nCount = 0;
};

// While it lives, the folder of `name` is locked against other runs (an
// exclusive flock on the folder, or, where the folder cannot be opened for
// reading, on `.epromasm.lock` in it, created if missing), and the signals
// that end a run wait: the set of files is being replaced. Without a lock
// nothing may be replaced.
class CReplacingFiles {
 public:
  explicit CReplacingFiles(const std::string& name);
  CReplacingFiles(const CReplacingFiles&) = delete;
  CReplacingFiles& operator=(const CReplacingFiles&) = delete;
  ~CReplacingFiles();

  // False when no lock could be had: GetLockName is the folder or the file
  // that could not be locked, GetError says why.
  bool IsLocked() const { return m_nLock >= 0; }
  const std::string& GetLockName() const { return m_strLockName; }
  int GetError() const { return m_nError; }

 private:
  int m_nLock = -1;
  std::string m_strLockName;
  int m_nError = 0;
  bool m_bBlocked = false;
  sigset_t m_previousMask{};
};

// For a process that exits when the run ends (the command line): the
// signals that CReplacingFiles blocks stay blocked after it, until the
// exit, so that one that comes once the set began to change is discarded
// and the status tells what is on disk. A process that goes on after the
// run has its mask back instead.
void KeepSignalsBlockedOnceReplacing();

// Removes an earlier file of the name, unless it is a directory (which is
// left where it stands). False, with `error`, when the file is there and
// cannot be removed; no file there is not a failure.
bool RemoveEarlierFile(const std::string& name, int& error);

}  // namespace epromasm
