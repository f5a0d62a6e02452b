// Files read from the disk for .INCLUDE and .INCBIN: bytes whole, one
// identity for every path to a file, and the system's reason otherwise.
#include "source/disk_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

using epromasm::CFileContents;
using epromasm::ReadDiskFile;

TEST(DiskReader, ReadsEveryByteAndKnowsAFileByEveryPath) {
  test::CTempDir dir;
  const std::string bytes("\xEF\xBB\xBF\tnop\r\n\0\xFF", 10);
  test::WriteFile(dir.File("a.asm"), bytes);
  std::filesystem::create_directory(dir.Path() / "sub");
  std::filesystem::create_hard_link(dir.Path() / "a.asm", dir.Path() / "sub/hard.asm");
  std::filesystem::create_symlink("../a.asm", dir.Path() / "sub/soft.asm");
  test::WriteFile(dir.File("b.asm"), bytes);

  const CFileContents a = ReadDiskFile(dir.File("a.asm"));
  EXPECT_EQ(a.m_nError, 0);
  EXPECT_EQ(a.m_strBytes, bytes);
  EXPECT_FALSE(a.m_strIdentity.empty());
  EXPECT_EQ(ReadDiskFile(dir.File("sub/hard.asm")).m_strIdentity, a.m_strIdentity);
  EXPECT_EQ(ReadDiskFile(dir.File("sub/soft.asm")).m_strIdentity, a.m_strIdentity);
  EXPECT_EQ(ReadDiskFile(dir.File("sub/../a.asm")).m_strIdentity, a.m_strIdentity);
  // The same bytes in another file are another file.
  EXPECT_NE(ReadDiskFile(dir.File("b.asm")).m_strIdentity, a.m_strIdentity);

  test::WriteFile(dir.File("empty.bin"), "");
  const CFileContents empty = ReadDiskFile(dir.File("empty.bin"));
  EXPECT_EQ(empty.m_nError, 0);
  EXPECT_EQ(empty.m_strBytes, "");
  EXPECT_FALSE(empty.m_strIdentity.empty());
}

// The identity is the file's device and inode, as the system tells them.
TEST(DiskReader, TheIdentityIsTheDeviceAndInode) {
  test::CTempDir dir;
  test::WriteFile(dir.File("a.asm"), "\tnop\n");
  struct stat status {};
  ASSERT_EQ(stat(dir.File("a.asm").c_str(), &status), 0);
  EXPECT_EQ(ReadDiskFile(dir.File("a.asm")).m_strIdentity,
            std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino));
}

TEST(DiskReader, WhatCannotBeReadGivesTheReason) {
  test::CTempDir dir;
  test::WriteFile(dir.File("file"), "x");
  std::filesystem::create_directory(dir.Path() / "folder");
  struct CCase {
    const char* m_szPath;
    int m_nError;
  };
  const CCase cases[] = {
      {"missing.asm", ENOENT},
      {"folder", EISDIR},
      {"file/below.asm", ENOTDIR},
  };
  for (const CCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szPath);
    const CFileContents contents = ReadDiskFile(dir.File(testCase.m_szPath));
    EXPECT_EQ(contents.m_nError, testCase.m_nError);
    EXPECT_EQ(contents.m_strBytes, "");
  }
}

// A file of 4 GiB cannot be held among the program's files (sparse: it
// costs no space where that is allowed).
TEST(DiskReader, AFileOf4GiBIsTooLarge) {
  test::CTempDir dir;
  test::WriteFile(dir.File("big.bin"), "x");
  std::error_code error;
  std::filesystem::resize_file(dir.File("big.bin"), uint64_t{1} << 32, error);
  if (error) {
    GTEST_SKIP() << "no file of 4 GiB here: " << error.message();
  }
  const CFileContents contents = ReadDiskFile(dir.File("big.bin"));
  EXPECT_EQ(contents.m_nError, EFBIG);
  EXPECT_EQ(contents.m_strBytes, "");
}

}  // namespace
