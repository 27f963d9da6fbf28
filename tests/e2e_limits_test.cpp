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
#include <vector>

#include "e2e_support.h"
#include "worst_case.h"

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

// A data file cut short by another program while the listing is written (an
// editor saving over it): the listing still reads titles and names from both
// files, and the message is that of the file whose bytes went.
TEST(Limits, AFileCutShortDuringTheListingGivesThatFilesMessage) {
  std::string prg;
  for (int i = 0; i < 30000; ++i)
    prg += sjis("番組") + std::to_string(i) + " 1 ooooooo 00:00:00-23:59:59\r\n";
  const struct {
    const char* cut;
    std::string message;
  } cases[] = {
      {"kiro.prg", "KIRO.DATを正しく読みこめません。\n"},
      {"kiro.chn", "KIRO.CHNを正しく読みこめません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    installed kiro;
    kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
    kiro.put("kiro.prg", prg + ";END\r\n");
    temp_dir capture;
    const std::string err_path = capture.prefix() + "err";
    int out_pipe[2];
    ASSERT_EQ(::pipe(out_pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err_fd < 0 || ::chdir(kiro.folder().c_str()) != 0) ::_exit(126);
      ::dup2(out_pipe[1], STDOUT_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      ::close(out_pipe[0]);
      std::vector<std::string> env = {"LC_ALL=C", "TZ=UTC"};
      for (const std::string& option : sanitizer_env()) env.push_back(option);
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      char* argv[] = {kiro.program.data(), nullptr};
      ::execve(kiro.program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::close(out_pipe[1]);
    // Once the listing has begun, the program waits on the full pipe with
    // most of its lines still to come; then the file is cut short.
    std::string out;
    char chunk[4096];
    while (out.find("\x1b[0m\n") == std::string::npos) {
      const ssize_t got = ::read(out_pipe[0], chunk, sizeof chunk);
      if (got <= 0) break;
      out.append(chunk, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(::truncate((kiro.folder() + "/" + c.cut).c_str(), 0), 0);
    for (ssize_t got; (got = ::read(out_pipe[0], chunk, sizeof chunk)) > 0;)
      out.append(chunk, static_cast<std::size_t>(got));
    ::close(out_pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_bytes(err_path), sjis(c.message));
    EXPECT_EQ(out.compare(0, expected_banner().size(), expected_banner()), 0);
    EXPECT_LT(out.size(), 30000u * 80);  // the listing stopped short
  }
}

// However little memory there is, a run ends in a listing or one message and
// status 1, never an abort: the consoles and their conversion are set up
// inside the guard, and the message of a failure is ready before anything can
// fail. Each limit stops the run at another point, the start included.
TEST(Limits, NoMemoryAnywhereIsAMessageAndStatusOne) {
  if (sanitized_build) GTEST_SKIP() << "a sanitized program needs address space beyond any limit";
  const std::vector<std::string> kiro_messages = {
      "KIRO.CHNを正しく読みこめません。\n", "KIRO.DATを正しく読みこめません。\n",
      "標準出力に書きこめません。\n"};
  const std::vector<std::string> check_messages = {
      "kiro-check: 文字コードを変換できないか、メモリが足りないため、確かめられません。\n"};
  installed kiro;
  fs::copy_file(KIRO_CHECK_BINARY, kiro.folder() + "/kiro-check");
  const worst_case_files files = make_worst_case();
  kiro.put("kiro.chn", files.channels);
  kiro.put("kiro.prg", files.programmes);
  const struct {
    const char* program;
    const std::vector<std::string>* messages;
  } programs[] = {{"kiro", &kiro_messages}, {"kiro-check", &check_messages}};
  for (const auto& p : programs) {
    for (const char* locale : {"C", "C.UTF-8"}) {
      int failures = 0, listings = 0;
      for (std::size_t kib = 1024; kib <= 24 * 1024; kib += 512) {
        SCOPED_TRACE(std::string(p.program) + " " + locale + " " + std::to_string(kib) + " KiB");
        launch how{kiro.folder() + "/" + p.program, {}, kiro.folder()};
        how.env = {std::string("LC_ALL=") + locale, "TZ=UTC"};
        how.env_alone = true;
        how.memory_limit = kib * 1024;
        const outcome result = run_program(how);
        if (result.status == 127 && result.out.empty()) continue;  // the system could not start it
        ASSERT_TRUE(result.status == 0 || result.status == 1)
            << "status " << result.status << "\n" << result.err;
        if (result.status == 0) {
          ++listings;
          continue;
        }
        ++failures;
        // One message, in the terminal's set, or as Shift_JIS when even the
        // conversion could not be had.
        bool known = false;
        for (const std::string& message : *p.messages)
          known = known || result.err == sjis(message) || result.err == message;
        // kiro-check may still report a file it had no memory to read.
        const std::string unreadable = "kiro はこの時間割を読めません。\n";
        known = known || (result.err.empty() && (result.out.ends_with(sjis(unreadable)) ||
                                                 result.out.ends_with(unreadable)));
        EXPECT_TRUE(known) << result.err;
      }
      EXPECT_GT(failures, 0) << p.program << " " << locale;
      EXPECT_GT(listings, 0) << p.program << " " << locale;
    }
  }
}

}  // namespace
