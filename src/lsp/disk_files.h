// The files a program names, as the language server finds them on disk,
// and the file: URIs that name them.
#pragma once

#include <string>
#include <string_view>

#include "assembly/program_files.h"
#include "source/disk_file.h"

namespace epromasm {

// The identity ReadDiskFile (source/disk_file.h) would give the path; empty
// when nothing is there.
std::string DiskIdentityOf(const std::string& path);

// The path of a file: URI (its %XX escapes decoded); empty for any other
// URI, which names no file on disk.
std::string PathOfUri(std::string_view uri);

// The file: URI of a path; a relative one is taken from the current folder.
std::string UriOfPath(const std::string& path);

// The path from the current folder's; an absolute one as it is.
std::string AbsolutePath(const std::string& path);

// Whether an identity is a document's URI (a reader of open documents
// gives them so), not a file's place on disk.
bool IsUriIdentity(std::string_view identity);

}  // namespace epromasm
