/*
 * Reads a whole file into memory along with an identity made of its device and inode numbers, or
 * hands back just the reader's error.
 */
#include "driver/disk_reader.h"

#include <sys/stat.h>

#include "source/source_reader.h"

namespace epromasm {

std::string FileIdentity(int descriptor) {
  struct stat status {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    return {};
  }
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

CFileContents ReadDiskFile(const std::string& path) {
  CFileContents contents;
  CSourceReader reader;
  if (!reader.Open(path)) {
    contents.m_nError = reader.GetError();
    return contents;
  }
  // Taken from the open descriptor, not the path, so it names the file being read even if the path
  // is replaced meanwhile.
  contents.m_strIdentity = FileIdentity(reader.GetDescriptor());
  if (!reader.ReadAll(contents.m_strBytes)) {
    contents.m_nError = reader.GetError();
    contents.m_strBytes.clear();
    contents.m_strIdentity.clear();
  }
  return contents;
}

}  // namespace epromasm
