// The files of a program as the command line and the language server read
// them from the disk, each known by its device and inode.
#pragma once

#include <sys/stat.h>

#include <string>

#include "assembly/program_files.h"

namespace epromasm {

// The file at `path` read whole, with its identity ("DEV:INO", the same for
// every path that names it); or the errno value of the open or the read
// that failed (a folder is EISDIR, a file of 4 GiB or more EFBIG).
CFileContents ReadDiskFile(const std::string& path);

// The identity ("DEV:INO") of the file the status is of.
std::string DiskIdentityOf(const struct stat& status);
// The identity ReadDiskFile would give the path; empty when nothing is there.
std::string DiskIdentityOf(const std::string& path);

}  // namespace epromasm
