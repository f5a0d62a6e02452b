#include "disassembler/image_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/messages.h"

namespace epromasm {

namespace {

// Opens an image file and reads it.
bool ReadImageFile(const std::string& name, std::vector<uint8_t>& bytes,
                   std::vector<std::string>& problems) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    problems.push_back(ImageFileMessage(name, std::strerror(errno)));
    return false;
  }
  return ReadImageStream(file, name, bytes, problems);
}

// -d given the name of one of the files ("rnd.t7", as a shell completes
// it) rather than their base: the base meant, when that file is there and
// the name with its extension doubled is not; empty otherwise.
std::string MeantBase(const std::string& base) {
  for (const std::string_view extension : IMAGE_FILE_EXTENSIONS) {
    if (!base.ends_with(extension) || base.size() == extension.size()) {
      continue;
    }
    std::error_code error;
    if (std::filesystem::exists(base, error) &&
        !std::filesystem::exists(base + std::string(extension), error)) {
      return base.substr(0, base.size() - extension.size());
    }
  }
  return {};
}

}  // namespace

// Reads a whole image file, but never more than one byte past the larger
// size: that is enough to tell that it is too large, even for a device.
bool ReadImageStream(std::FILE* file, const std::string& name, std::vector<uint8_t>& bytes,
                     std::vector<std::string>& problems) {
  struct stat status {};
  const bool regular = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
  bytes.resize(IMAGE_FILE_LARGE + 1);
  // errno as the read leaves it, not as fstat or an earlier file did; a
  // stream can fail without saying why, and the message still needs a reason.
  errno = 0;
  const size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
  const int readError = std::ferror(file) == 0 ? 0 : errno != 0 ? errno : EIO;
  std::fclose(file);
  if (readError != 0) {
    problems.push_back(ImageFileMessage(name, std::strerror(readError)));
    return false;
  }
  bytes.resize(count);
  if (count != IMAGE_FILE_SMALL && count != IMAGE_FILE_LARGE) {
    // Past the larger size only a regular file can tell how large it is.
    const bool cut = count > IMAGE_FILE_LARGE;
    const uint64_t size = !cut      ? count
                          : regular ? static_cast<uint64_t>(status.st_size)
                                    : IMAGE_FILE_LARGE;
    problems.push_back(ImageFileMessage(name, ImageSizeReason(size, !cut || regular)));
    return false;
  }
  return true;
}

CImageSet ReadImageSet(const std::string& base) {
  CImageSet set;
  std::array<std::vector<uint8_t>, IMAGE_FILE_EXTENSIONS.size()> files;
  std::array<std::string, IMAGE_FILE_EXTENSIONS.size()> names;
  // The first file read whole and of an image's size: the others are
  // compared with it, whatever is wrong with the files before it.
  const std::string* firstName = nullptr;
  size_t firstSize = 0;
  for (size_t file = 0; file < files.size(); ++file) {
    names[file] = base + std::string(IMAGE_FILE_EXTENSIONS[file]);
    if (!ReadImageFile(names[file], files[file], set.m_problems)) {
      continue;
    }
    const size_t size = files[file].size();
    if (firstName == nullptr) {
      firstName = &names[file];
      firstSize = size;
    } else if (size != firstSize) {
      set.m_problems.push_back(
          ImageFileMessage(names[file], ImageSizesDifferReason(size, *firstName, firstSize)));
    }
  }
  if (!set.m_problems.empty()) {
    const std::string meant = MeantBase(base);
    if (!meant.empty()) {
      set.m_problems.front() += MeantBaseHint(meant);
    }
    return set;
  }
  set.m_nFileSize = files[0].size();
  set.m_byMemory.resize(files.size() * set.m_nFileSize);
  for (size_t file = 0; file < files.size(); ++file) {
    for (size_t offset = 0; offset < set.m_nFileSize; ++offset) {
      set.m_byMemory[MemoryAddress(file, offset, set.m_nFileSize)] = files[file][offset];
    }
  }
  return set;
}

}  // namespace epromasm
