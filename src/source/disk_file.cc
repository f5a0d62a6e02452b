#include "source/disk_file.h"

#include "source/source_reader.h"

namespace epromasm {

CFileContents ReadDiskFile(const std::string& path) {
  CFileContents contents;
  CSourceReader reader;
  if (!reader.Open(path)) {
    contents.m_nError = reader.GetError();
    return contents;
  }
  contents.m_strIdentity = reader.GetIdentity();
  // A file a program names is appended to the main text: no room of its
  // own for more.
  if (!reader.ReadAll(contents.m_strBytes, TextRoom::ROOM_EXACT)) {
    contents.m_nError = reader.GetError();
    contents.m_strBytes.clear();
    contents.m_strIdentity.clear();
  }
  return contents;
}

std::string DiskIdentityOf(const struct stat& status) {
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

std::string DiskIdentityOf(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) {
    return {};
  }
  return DiskIdentityOf(status);
}

}  // namespace epromasm
