// The files of a program as the command line and the language server read
// them from the disk, each known by its device and inode.
#pragma once

#include <string>

#include "assembly/program_files.h"

namespace epromasm {

// The file at `path` read whole, with its identity ("DEV:INO", the same for
// every path that names it); or the errno value of the open or the read
// that failed (a folder is EISDIR, a file of 4 GiB or more EFBIG).
CFileContents ReadDiskFile(const std::string& path);

}  // namespace epromasm
