// What the whole-run fuzz targets share: a failure that stops the fuzzer
// with its reason, the lines of a text, a private folder for the files of a run, and reading and
// writing whole files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The lines of a text the program wrote, without their newlines.
inline std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// `fuzzer` names the target in the message and in its folder.
[[noreturn]] inline void Fail(const char* fuzzer, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", fuzzer, what.c_str());
  std::abort();
}

inline std::string& WorkDirName() {
  static std::string dir;
  return dir;
}

inline void RemoveWorkDir() {
  std::error_code error;
  std::filesystem::remove_all(WorkDirName(), error);
}

// Made once per process and removed at its end; a crash leaves it behind
// for inspection.
inline const std::string& WorkDir(const char* fuzzer) {
  std::string& dir = WorkDirName();
  if (dir.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/epromasm-" + fuzzer + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      Fail(fuzzer, "cannot create a temporary folder from " + pattern);
    }
    dir = pattern;
    std::atexit(RemoveWorkDir);
  }
  return dir;
}

// False when the file cannot be opened.
inline bool ReadFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  bytes.clear();
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, count);
  }
  std::fclose(file);
  return true;
}

inline bool WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace fuzz
