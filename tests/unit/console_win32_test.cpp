// Tests of standard output and standard error on Windows, into files and pipes.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "support.h"

namespace {

// Puts `handle` in the place of a standard handle while it lives.
class standard_handle {
 public:
  standard_handle(DWORD which, HANDLE handle) : which_(which), saved_(GetStdHandle(which)) {
    SetStdHandle(which, handle);
  }
  ~standard_handle() { SetStdHandle(which_, saved_); }
  standard_handle(const standard_handle&) = delete;
  standard_handle& operator=(const standard_handle&) = delete;

 private:
  DWORD which_;
  HANDLE saved_;
};

// A listing line as the program writes it, with bytes no code page would keep.
const std::string line = sjis("映画 (ソフト表示)") + "\x1b[46m05:30:00\x1b[0m\x80\xff\r\n";

TEST(ConsoleWindows, IntoAFileTheBytesGoOutUnchanged) {
  temp_dir dir;
  const std::string name = dir.prefix() + "out";
  const HANDLE file = CreateFileW(file_system_path(name).wstring().c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string long_text(200 * 1024, 'x');  // past the buffer, written straight through
  {
    standard_handle out_handle(STD_OUTPUT_HANDLE, file);
    console_stream out(console_channel::out);
    out.write(line);
    out.write(long_text);
    out.write(line);
    EXPECT_TRUE(out.flush());
  }
  CloseHandle(file);
  EXPECT_EQ(read_bytes(name), line + long_text + line);
}

TEST(ConsoleWindows, IntoAPipeTheBytesGoOutUnchanged) {
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 1 << 16));
  {
    standard_handle err_handle(STD_ERROR_HANDLE, writer);
    console_stream err(console_channel::err);
    err.write(line);
    EXPECT_TRUE(err.flush());
  }
  CloseHandle(writer);
  std::string got;
  char chunk[4096];
  DWORD count = 0;
  while (ReadFile(reader, chunk, sizeof chunk, &count, nullptr) && count > 0)
    got.append(chunk, count);
  CloseHandle(reader);
  EXPECT_EQ(got, line);
}

TEST(ConsoleWindows, AFailedWriteMakesFlushFail) {
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  CloseHandle(reader);  // nobody reads: every write fails
  {
    standard_handle out_handle(STD_OUTPUT_HANDLE, writer);
    console_stream out(console_channel::out);
    out.write(line);
    EXPECT_FALSE(out.flush());
    out.write(line);
    EXPECT_FALSE(out.flush());
  }
  CloseHandle(writer);
}

}  // namespace
