// End-to-end tests: files that cannot be a timetable, and failures that must not abort.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e_support.h"
#include "platform/text_file.h"
#include "schedule/list_file.h"

namespace fs = std::filesystem;

namespace {

const std::string prg_read = "KIRO.DATを正しく読みこめません。\n";

std::string news_file() { return sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}); }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Limits, AFileWithoutEndIsItsReadErrorPromptly) {
  installed kiro;
  kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  // Endless NUL bytes: no line ever ends, and the file never does.
  fs::create_symlink("/dev/zero", kiro.folder() + "/kiro.prg");
  const auto start = std::chrono::steady_clock::now();
  const outcome result = kiro.run();
  EXPECT_LT(seconds_since(start), sanitized_build ? 10.0 : 2.0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, expected_banner());
  EXPECT_EQ(result.err, sjis(prg_read));
}

TEST(Limits, ReadingStopsAtTheMarkerOfAPipeThatStaysOpen) {
  installed kiro;
  kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  const std::string fifo = kiro.folder() + "/kiro.prg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer gives the list once, then holds the pipe open well past the run.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string bytes = news_file() + "junk that is never read\r\n";
    if (::write(fd, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write to the pipe failed";
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  const outcome result = kiro.run();
  EXPECT_LT(seconds_since(start), 3.0);
  writer.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find(sjis("ニュース")), std::string::npos);
}

TEST(Limits, NoMemoryForTheConversionIsTheFilesReadError) {
  if (sanitized_build) GTEST_SKIP() << "a sanitized program needs address space beyond any limit";
  installed kiro;
  kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  // About 200 MB of UTF-8 kana: read whole, then converted, beyond the limit below.
  {
    std::ofstream prg(kiro.folder() + "/kiro.prg", std::ios::binary);
    std::string title;
    for (int i = 0; i < 120000; ++i) title += "あ";
    const std::string line = title + " 1 ooooooo 19:00:00-19:54:00\r\n";
    for (int i = 0; i < 580; ++i) prg.write(line.data(), static_cast<std::streamsize>(line.size()));
    prg << ";END\r\n";
  }
  launch how{kiro.program, {}, kiro.folder()};
  how.memory_limit = std::size_t{500000} * 1024;
  const outcome result = run_program(how);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, expected_banner());
  EXPECT_EQ(result.err, sjis(prg_read));
}

TEST(Limits, NoConverterForAUtf8FileIsItsReadError) {
  const std::string gconv = "/usr/lib/x86_64-linux-gnu/gconv";
  if (::geteuid() != 0 || !fs::exists(gconv) || !fs::exists("/usr/bin/unshare"))
    GTEST_SKIP() << "needs root, unshare and " << gconv;
  installed kiro;
  kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  kiro.put("kiro.prg", "ニュース 1 ooooo-- 19:00:00-19:54:00\r\n;END\r\n");  // UTF-8
  const std::string empty = kiro.dir.prefix() + "empty";
  fs::create_directory(empty);
  // The system's converters hidden by an empty folder, in a mount namespace of its own.
  launch how{"unshare",
             {"-m", "sh", "-c", "mount --bind " + empty + " " + gconv + " && exec ./kiro"},
             kiro.folder()};
  const outcome result = run_program(how);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, expected_banner());
  EXPECT_EQ(result.err, sjis(prg_read));
}

TEST(Limits, AMappedFileCutShortUnderTheProgramEndsItWithItsMessage) {
  temp_dir dir;
  dir.write("kiro.prg", std::string(1 << 20, 'A'));
  int error_pipe[2];
  ASSERT_EQ(::pipe(error_pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(error_pipe[1], STDERR_FILENO);
    const file_data data = read_file_data(dir.prefix() + "kiro.prg", max_list_bytes,
                                          [](std::string_view) { return std::string_view::npos; });
    if (data.status != file_status::ok || data.bytes.size() != (1u << 20)) ::_exit(3);
    set_lost_data_message("lost\n");
    // Another program empties the file while its bytes are still to be read.
    if (::truncate((dir.prefix() + "kiro.prg").c_str(), 0) != 0) ::_exit(4);
    volatile char last = data.bytes[data.bytes.size() - 1];
    static_cast<void>(last);
    ::_exit(0);  // the bytes were still there: a copy, not a mapping
  }
  ::close(error_pipe[1]);
  char said[64] = {};
  const ssize_t got = ::read(error_pipe[0], said, sizeof said - 1);
  ::close(error_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(std::string(said, got > 0 ? static_cast<std::size_t>(got) : 0), "lost\n");
}

}  // namespace
