/*
 * Builds the text of a make rule, with each name escaped on its way in, and tells whether a file
 * on disk already holds given bytes.
 */
#include "driver/dependency_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace epromasm {

std::string EscapeForMake(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    switch (c) {
      case '$':
        escaped += "$$";
        break;
      case '#':
        escaped += "\\#";
        break;
      case ' ':
        escaped += "\\ ";
        break;
      default:
        escaped += c;
        break;
    }
  }
  return escaped;
}

std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& files) {
  std::string rule;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) {
      rule.push_back(' ');
    }
    rule.append(EscapeForMake(targets[i]));
  }
  rule.push_back(':');
  for (const std::string& file : files) {
    rule.push_back(' ');
    rule.append(EscapeForMake(file));
  }
  rule.push_back('\n');
  // For files "p.asm" and "a.asm" this adds a blank line and "a.asm:"; with one file or none it
  // adds nothing.
  for (size_t i = 1; i < files.size(); ++i) {
    rule.push_back('\n');
    rule.append(EscapeForMake(files[i])).append(":\n");
  }
  return rule;
}

bool FileHolds(const std::string& name, std::string_view bytes) {
  // Not blocked by a FIFO of that name, which is no regular file.
  const int descriptor = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  struct stat status {};
  // Type and size come first, so a file of another length is turned down without being read.
  bool same = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<uint64_t>(status.st_size) == bytes.size();
  // One byte more than the rule shows that the file ends where it does.
  std::string held(same ? bytes.size() + 1 : 0, '\0');
  size_t used = 0;
  // Reading goes on only while `used` is at most bytes.size(), so `held` has at least one byte
  // free and a read of 0 means end of file, not a full buffer. For 13 bytes the buffer is 14: a
  // read of 13, then one of 0, leads to the comparison, while a 14th byte ends the loop with
  // false.
  while (same) {
    const ssize_t got = read(descriptor, held.data() + used, held.size() - used);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      same = got == 0 && used == bytes.size() && std::string_view(held.data(), used) == bytes;
      break;
    }
    used += static_cast<size_t>(got);
    same = used <= bytes.size();
  }
  close(descriptor);
  return same;
}

}  // namespace epromasm
