// Tests of finding the data directory on Windows: backslashes, Shift_JIS
// folder names and the running module's path.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/program_path.h"
#include "support.h"

namespace {

TEST(ProgramPathWindows, DirectoryPartEndsAtTheLastBackslashOrSlash) {
  const struct {
    std::string path;
    std::string directory;
  } cases[] = {
      {"C:\\TV\\KIRO.EXE", "C:\\TV\\"},
      {"A:\\KIRO.EXE", "A:\\"},
      {"C:\\tv/kiro.exe", "C:\\tv/"},
      {"\\\\server\\share\\kiro.exe", "\\\\server\\share\\"},
      {".\\kiro", ".\\"},
      {"kiro.exe", ""},
      {"C:kiro.exe", ""},
      // The trail byte 0x5C of ソ and 表 is part of its character.
      {"C:\\tv\\" + sjis("ソ") + "\\kiro.exe", "C:\\tv\\" + sjis("ソ") + "\\"},
      {"C:\\tv\\" + sjis("ソ"), "C:\\tv\\"},
      {"C:\\" + sjis("番組表") + "\\" + sjis("表"), "C:\\" + sjis("番組表") + "\\"},
      {sjis("ｱ") + "\\kiro", sjis("ｱ") + "\\"},  // half-width katakana is one byte
      {"C:\\tv\\\x83", "C:\\tv\\"},              // a lead byte at the very end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    EXPECT_EQ(directory_part(c.path), c.directory);
  }
}

TEST(ProgramPathWindows, AnAnsiArgv0BecomesAUtf8Prefix) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese ANSI code page 932";
  EXPECT_EQ(data_directory(("C:\\tv\\" + sjis("ソ表") + "\\kiro.exe").c_str()), "C:\\tv\\ソ表\\");
  EXPECT_EQ(data_directory("C:\\TV\\KIRO.EXE"), "C:\\TV\\");
}

TEST(ProgramPathWindows, WithoutADirectoryTheModulesFolderIsUsed) {
  const std::string folder = running_program_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(data_directory("kiro.exe"), folder);
  EXPECT_TRUE(std::filesystem::exists(file_system_path(folder + "kiro_tests.exe")));
}

}  // namespace
