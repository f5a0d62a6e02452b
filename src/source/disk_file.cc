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
  if (!reader.ReadAll(contents.m_strBytes)) {
    contents.m_nError = reader.GetError();
    contents.m_strBytes.clear();
    contents.m_strIdentity.clear();
  }
  return contents;
}

}  // namespace epromasm
