// bound: the least that a run of the assembler has to ask of the system: read the source
// with one read(), then write four images and a listing with one write() each, of the sizes
// the assembler writes them. The benchmark runs it beside the real-sized program's bound
// (bound_static.c), in place and with --rename, for what temporary files and renames cost.
// It is built with the assembler's compiler options and interprocedural optimisation, and
// links the same libraries.
//
// What it writes depends on the input, so that none of it can be left out: the listing is
// the source's text over and over to the given size, the images are the erased value FF
// with every byte of the source folded in by exclusive or.
//
// The files are SOURCE.t7, SOURCE.p7, SOURCE.u7, SOURCE.r7 and SOURCE.out, in this order,
// each created (or truncated) in place. With --rename each goes to a temporary file
// .NAME.XXXXXX in the same folder instead (mkstemp, then fchmod to 0666 less the umask);
// then an exclusive flock on the folder, and the five are renamed into place, the images
// first and the listing last.
//
// Usage: bound [--rename] SOURCE LISTING_BYTES IMAGE_BYTES
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* BOUND_EXTENSIONS[] = {".t7", ".p7", ".u7", ".r7", ".out"};
constexpr int BOUND_FILES = 5;
constexpr int BOUND_LISTING = 4;  // the listing's index in BOUND_EXTENSIONS

int Fail(const char* szWhat, const std::string& strName) {
  std::fprintf(stderr, "bound: %s %s: %s\n", szWhat, strName.c_str(), std::strerror(errno));
  return 2;
}

bool ParseSize(const char* szText, size_t& nSize) {
  char* pEnd = nullptr;
  errno = 0;
  const unsigned long long nValue = std::strtoull(szText, &pEnd, 10);
  if (*szText == '\0' || *pEnd != '\0' || errno != 0 || nValue > (1ull << 40)) {
    return false;
  }
  nSize = static_cast<size_t>(nValue);
  return true;
}

bool WriteAll(int nFd, const char* pData, size_t nSize) {
  return write(nFd, pData, nSize) == static_cast<ssize_t>(nSize);
}

}  // namespace

int main(int argc, char** argv) {
  int nArg = 1;
  bool bRename = false;
  if (nArg < argc && std::strcmp(argv[nArg], "--rename") == 0) {
    bRename = true;
    ++nArg;
  }
  size_t nListing = 0;
  size_t nImage = 0;
  if (argc - nArg != 3 || !ParseSize(argv[nArg + 1], nListing) ||
      !ParseSize(argv[nArg + 2], nImage)) {
    std::fprintf(stderr, "Usage: %s [--rename] SOURCE LISTING_BYTES IMAGE_BYTES\n", argv[0]);
    return 2;
  }
  const std::string strSource = argv[nArg];

  // The source, in one read().
  const int nIn = open(strSource.c_str(), O_RDONLY | O_CLOEXEC);
  if (nIn < 0) {
    return Fail("cannot open", strSource);
  }
  struct stat status {};
  if (fstat(nIn, &status) != 0) {
    return Fail("cannot stat", strSource);
  }
  const auto nSource = static_cast<size_t>(status.st_size);
  std::unique_ptr<char[]> pSource(new char[nSource + 1]);
  if (read(nIn, pSource.get(), nSource + 1) != static_cast<ssize_t>(nSource)) {
    return Fail("cannot read", strSource);
  }
  close(nIn);

  // The listing: the source's text repeated to the listing's size.
  std::unique_ptr<char[]> pListing(new char[nListing]);
  for (size_t nDone = 0; nDone < nListing && nSource > 0;) {
    const size_t nChunk = nListing - nDone < nSource ? nListing - nDone : nSource;
    std::memcpy(pListing.get() + nDone, pSource.get(), nChunk);
    nDone += nChunk;
  }
  // The images, one after the other: FF with the source folded in.
  const size_t nMemory = 4 * nImage;
  std::unique_ptr<unsigned char[]> pMemory(new unsigned char[nMemory]);
  std::memset(pMemory.get(), 0xFF, nMemory);
  for (size_t nDone = 0; nDone < nSource && nMemory > 0; nDone += nMemory) {
    const size_t nChunk = nSource - nDone < nMemory ? nSource - nDone : nMemory;
    const auto* pFrom = reinterpret_cast<const unsigned char*>(pSource.get()) + nDone;
    for (size_t n = 0; n < nChunk; ++n) {
      pMemory[n] ^= pFrom[n];
    }
  }

  const char* pData[BOUND_FILES];
  size_t nSize[BOUND_FILES];
  for (int n = 0; n < 4; ++n) {
    pData[n] = reinterpret_cast<const char*>(pMemory.get()) + static_cast<size_t>(n) * nImage;
    nSize[n] = nImage;
  }
  pData[BOUND_LISTING] = pListing.get();
  nSize[BOUND_LISTING] = nListing;

  if (!bRename) {
    for (int n = 0; n < BOUND_FILES; ++n) {
      const std::string strName = strSource + BOUND_EXTENSIONS[n];
      const int nFd = open(strName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (nFd < 0) {
        return Fail("cannot create", strName);
      }
      if (!WriteAll(nFd, pData[n], nSize[n])) {
        return Fail("cannot write", strName);
      }
      if (close(nFd) != 0) {
        return Fail("cannot close", strName);
      }
    }
    return 0;
  }

  // Temporary files beside the outputs, then renamed into place under the folder's lock.
  const size_t nSlash = strSource.rfind('/');
  const std::string strFolder = nSlash == std::string::npos ? std::string(".")
                                : nSlash == 0               ? std::string("/")
                                                            : strSource.substr(0, nSlash);
  const std::string strBase =
      nSlash == std::string::npos ? strSource : strSource.substr(nSlash + 1);
  const mode_t nMask = umask(0);
  umask(nMask);
  std::string strTemp[BOUND_FILES];
  for (int n = 0; n < BOUND_FILES; ++n) {
    strTemp[n] = strFolder + "/." + strBase + BOUND_EXTENSIONS[n] + ".XXXXXX";
    const int nFd = mkstemp(strTemp[n].data());
    if (nFd < 0) {
      return Fail("cannot create", strTemp[n]);
    }
    if (fchmod(nFd, 0666 & ~nMask) != 0) {
      return Fail("cannot set the mode of", strTemp[n]);
    }
    if (!WriteAll(nFd, pData[n], nSize[n])) {
      return Fail("cannot write", strTemp[n]);
    }
    if (close(nFd) != 0) {
      return Fail("cannot close", strTemp[n]);
    }
  }
  const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (nFolder < 0) {
    return Fail("cannot open", strFolder);
  }
  if (flock(nFolder, LOCK_EX) != 0) {
    return Fail("cannot lock", strFolder);
  }
  for (int n = 0; n < BOUND_FILES; ++n) {  // the listing, last in the list, goes last
    const std::string strName = strSource + BOUND_EXTENSIONS[n];
    if (rename(strTemp[n].c_str(), strName.c_str()) != 0) {
      return Fail("cannot rename to", strName);
    }
  }
  close(nFolder);
  return 0;
}
