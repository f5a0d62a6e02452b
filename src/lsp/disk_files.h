// The file: URIs that name the files of a program, and the paths they
// stand for (source/disk_file.h reads the files).
#pragma once

#include <string>
#include <string_view>

namespace epromasm {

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
