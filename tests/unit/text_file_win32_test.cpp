// Tests of reading a file's bytes on Windows by a wide-character path.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/text_file.h"
#include "support.h"

namespace {

// The \\?\ form of a UTF-8 path, which the system takes at any length.
std::wstring long_form(const std::string& path) {
  std::wstring wide = file_system_path(path).wstring();
  for (auto& c : wide)
    if (c == L'/') c = L'\\';
  return L"\\\\?\\" + wide;
}

TEST(ReadFileWindows, AFolderNameOutsideTheAnsiCodePageOpens) {
  temp_dir dir;
  const std::string folder = dir.prefix() + "é한😀";  // none of these is in CP932
  ASSERT_TRUE(std::filesystem::create_directory(file_system_path(folder)));
  const std::string bytes = "1 " + sjis("総合") + "\r\n;END\r\n";
  dir.write("é한😀/kiro.chn", bytes);
  const file_bytes file = read_file(folder + "/kiro.chn");
  EXPECT_EQ(file.status, file_status::ok);
  EXPECT_EQ(file.bytes, bytes);
}

TEST(ReadFileWindows, APathPastMaxPathOpens) {
  temp_dir dir;
  std::string path = dir.path();
  std::vector<std::wstring> made;
  // Each turn adds 61 characters, which takes the path well past the 260 of MAX_PATH while every
  // added name stays under the limit of 255 for one component. Parents are made before their
  // children.
  while (path.size() < 400) {
    path += "\\" + std::string(60, 'd');
    made.push_back(long_form(path));
    ASSERT_TRUE(CreateDirectoryW(made.back().c_str(), nullptr));
  }
  const std::wstring file_name = long_form(path + "\\kiro.prg");
  const HANDLE file = CreateFileW(file_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // Six bytes are the text without its terminating zero.
  WriteFile(file, ";END\r\n", 6, &written, nullptr);
  CloseHandle(file);

  // read_file gets the plain path, with no prefix and with a forward slash; coping with its length
  // is left to the code under test.
  const file_bytes result = read_file(path + "/kiro.prg");
  EXPECT_EQ(result.status, file_status::ok);
  EXPECT_EQ(result.bytes, ";END\r\n");

  DeleteFileW(file_name.c_str());
  // RemoveDirectoryW takes only empty folders, so the file goes first and then the folders from
  // the innermost outwards.
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
    RemoveDirectoryW(folder->c_str());
}

TEST(ReadFileWindows, APathThatIsNotUtf8DoesNotOpen) {
  // 0x83 is a continuation byte in UTF-8 and cannot begin a character, so this Shift_JIS name has
  // no valid conversion.
  EXPECT_EQ(read_file("C:\\tv\\\x83\x5c\\kiro.chn").status, file_status::open_failed);
}

}  // namespace
