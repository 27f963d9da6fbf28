// Tests of reading a file's bytes on POSIX systems: a file cut short once it has been read.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "schedule/list_file.h"
#include "support.h"

namespace {

// Another program empties the files (an editor saving over them) while the
// bytes read are still in use: they are the program's own and stay whole.
TEST(TextFilePosix, AFileCutShortAfterItWasReadKeepsItsBytes) {
  temp_dir dir;
  const std::string channels(1 << 16, 'A'), programmes(1 << 22, 'B');
  dir.write("kiro.chn", channels);
  dir.write("kiro.prg", programmes);
  const auto whole = [](std::string_view) { return std::string_view::npos; };
  const file_data chn = read_file_data(dir.prefix() + "kiro.chn", max_list_bytes, whole);
  const file_data prg = read_file_data(dir.prefix() + "kiro.prg", max_list_bytes, whole);
  ASSERT_EQ(chn.status, file_status::ok);
  ASSERT_EQ(prg.status, file_status::ok);
  for (const char* name : {"kiro.chn", "kiro.prg"})
    ASSERT_EQ(::truncate((dir.prefix() + name).c_str(), 0), 0);
  EXPECT_EQ(chn.bytes, channels);
  EXPECT_EQ(prg.bytes, programmes);
}

}  // namespace
