/*
 * Converts between file: URIs and paths on disk. Decoding checks the scheme and host, cuts off
 * query and fragment, and then resolves the escapes; encoding first makes the path absolute and
 * escapes what a URI may not hold.
 */
#include "lsp/disk_files.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "common/hex.h"
#include "source/characters.h"
#include "source/numeric.h"

namespace epromasm {

namespace {

constexpr std::string_view FILE_SCHEME = "file://";

// What a path may hold in a URI as it is (RFC 3986's unreserved characters,
// the path's '/' and a few sub-delimiters that clients leave alone).
bool StaysInUri(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~/!$&'()*+,;=:@").find(c) != std::string_view::npos;
}

}  // namespace

std::string PathOfUri(std::string_view uri) {
  if (!uri.starts_with(FILE_SCHEME)) {
    return {};
  }
  std::string_view rest = uri.substr(FILE_SCHEME.size());
  // An authority other than none or localhost names another machine.
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    return {};
  }
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") {
    return {};
  }
  rest = rest.substr(slash);
  // Cut before decoding, so an escaped %23 stays in the path as '#'.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // %41 becomes 4 * 16 + 1 = 65, 'A'. A '%' without two hex digits after it is kept as it is.
    if (rest[i] == '%' && i + 2 < rest.size() && HexDigitValue(rest[i + 1]) >= 0 &&
        HexDigitValue(rest[i + 2]) >= 0) {
      path.push_back(
          static_cast<char>(HexDigitValue(rest[i + 1]) * 16 + HexDigitValue(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return path;
}

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) {
    return path;
  }
  std::string folder;
  // getcwd allocates the buffer here, hence the free. If it fails, the path is taken from the
  // root.
  if (char* current = ::getcwd(nullptr, 0)) {
    folder = current;
    ::free(current);
  }
  // The root folder already ends in a slash.
  if (folder.empty() || folder.back() != '/') {
    folder.push_back('/');
  }
  return folder + path;
}

std::string UriOfPath(const std::string& path) {
  std::string uri(FILE_SCHEME);
  for (const char c : AbsolutePath(path)) {
    if (StaysInUri(c)) {
      uri.push_back(c);
    } else {
      char escape[3] = {'%'};
      // Works byte by byte: a space gives %20, and a two-byte UTF-8 character two escapes.
      PutHexPair(escape + 1, static_cast<uint8_t>(c), HexCase::HEX_UPPER);
      uri.append(escape, sizeof escape);
    }
  }
  return uri;
}

// Relies on a URI's scheme starting with a letter and a disk identity not doing so.
bool IsUriIdentity(std::string_view identity) {
  return !identity.empty() && IsLetter(identity.front());
}

}  // namespace epromasm
