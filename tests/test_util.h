// Shared helpers for tests that drive whole runs on files in a temporary folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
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

// Writes `source` to <dir>/<name>, assembles it, and reads back the listing
// and the four images.
struct CAssembly {
  CRunResult m_run;
  std::string m_strSource;   // path of the source file
  std::string m_strListing;  // contents of <source>.out
  std::string m_strT7, m_strP7, m_strU7, m_strR7;
};
CAssembly Assemble(const CTempDir& dir, const std::string& source,
                   const std::string& name = "prog.asm");

// Lines of a text without their newlines (a last line without one is kept).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace test
