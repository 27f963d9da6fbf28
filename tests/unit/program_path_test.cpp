// Tests of finding the data directory from the program's path.
#include "platform/program_path.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {

// The slash is kept, so a file name can be appended directly, and a bare name gives an empty
// string. A 0x5C byte inside a CP932 character must not end the directory.
TEST(ProgramPath, DirectoryPartEndsAtTheLastSlash) {
  const struct {
    std::string path;
    std::string directory;
  } cases[] = {
      {"/usr/local/bin/kiro", "/usr/local/bin/"},
      {"./kiro", "./"},
      {"/kiro", "/"},
      {"tv/kiro", "tv/"},
      {"kiro", ""},
      {"", ""},
      {"/tv/" + sjis("表") + "/kiro", "/tv/" + sjis("表") + "/"},  // 表 ends in byte 0x5C
      {"/tv/" + sjis("ソ"), "/tv/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(directory_part(c.path), c.directory);
  }
}

TEST(ProgramPath, WithoutADirectoryTheRunningExecutablesFolderIsUsed) {
  const std::string expected = running_program_folder();
  EXPECT_EQ(data_directory("kiro"), expected);
  // A null program name is handled like a bare one.
  EXPECT_EQ(data_directory(nullptr), expected);
  EXPECT_EQ(data_directory("/tv/kiro"), "/tv/");
}

}  // namespace
