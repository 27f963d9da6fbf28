// End-to-end tests: files that cannot be a timetable, and failures that must not abort.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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
// editor saving over it): the listing goes on from what was read, whole, as
// a listing of the files before the cut.
TEST(Limits, AFileCutShortDuringTheListingChangesNothingOfIt) {
  std::string prg;
  for (int i = 0; i < 30000; ++i)
    prg += sjis("番組") + std::to_string(i) + " 1 ooooooo 00:00:00-23:59:59\r\n";
  std::string listing;
  {
    installed kiro;
    kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
    kiro.put("kiro.prg", prg + ";END\r\n");
    launch how{kiro.program, {}, kiro.folder()};
    how.env_alone = true;
    how.env = {"LC_ALL=C", "TZ=UTC"};
    for (const std::string& option : sanitizer_env()) how.env.push_back(option);
    const outcome whole = run_program(how);
    ASSERT_EQ(whole.status, 0) << whole.err;
    listing = whole.out;
  }
  for (const char* cut : {"kiro.prg", "kiro.chn"}) {
    SCOPED_TRACE(cut);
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
    EXPECT_EQ(::truncate((kiro.folder() + "/" + cut).c_str(), 0), 0);
    for (ssize_t got; (got = ::read(out_pipe[0], chunk, sizeof chunk)) > 0;)
      out.append(chunk, static_cast<std::size_t>(got));
    ::close(out_pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_bytes(err_path), "");
    // The clock is the system's here: the lines, whatever their countdowns, are all there.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(listing.begin(), listing.end(), '\n'));
  }
}

// A program's run under a memory limit, as the sweep below takes it.
struct limited_program {
  const char* name;
  const char* binary;
  std::vector<std::string> args;  // after the timetable's folder is put in for "{}"
  std::vector<int> statuses;      // of its answers and its failures
  // Its messages in UTF-8: what err holds, whole, or how it ends; or, with
  // nothing on err, how out ends (a report that says why).
  std::vector<std::string> messages, endings, out_endings = {};
};

// However little memory there is, each program ends with its answer or its
// message and one of its statuses, never an abort: the consoles and their
// conversion are set up inside the guard, and the message of a failure is
// ready before anything can fail. Each limit stops a run at another point,
// the start included, on the sample week and on the largest timetable, with
// and without a conversion for the terminal. Below the limit at which the
// system can start the program it does not run at all (127, or a fault in
// the loader, before the program has said anything); just above it the C++
// runtime cannot set up its exception pool and ends "without an active
// exception", which is the runtime's floor, not the program's.
void sweep_memory_limits(const limited_program& p) {
  if (sanitized_build) GTEST_SKIP() << "a sanitized program needs address space beyond any limit";
  const worst_case_files largest = make_worst_case();
  const struct {
    const char* name;
    std::string channels, programmes;
  } timetables[] = {{"sample", read_bytes(KIRO_SAMPLE_DIR "/kiro.chn"),
                     read_bytes(KIRO_SAMPLE_DIR "/kiro.prg")},
                    {"largest", largest.channels, largest.programmes}};
  for (const auto& t : timetables) {
    for (const char* locale : {"C", "C.UTF-8"}) {
      installed kiro;
      if (std::string_view(p.name) != "kiro")
        fs::copy_file(p.binary, kiro.folder() + "/" + p.name);
      kiro.put("kiro.chn", t.channels);
      kiro.put("kiro.prg", t.programmes);
      fs::copy_file(KIRO_TEST_DATA "/import/week.xml", kiro.folder() + "/week.xml");
      std::vector<std::string> args;
      for (const std::string& arg : p.args) args.push_back(arg == "{}" ? kiro.folder() : arg);
      int answers = 0, failures = 0, runtime_floor = 0;
      bool started = false;
      for (std::size_t kib = 1024; kib <= 12 * 1024; kib += 256) {
        SCOPED_TRACE(std::string(p.name) + " " + t.name + " " + locale + " " +
                     std::to_string(kib) + " KiB");
        launch how{kiro.folder() + "/" + p.name, args, kiro.folder()};
        how.env = {std::string("LC_ALL=") + locale, "TZ=UTC"};
        how.env_alone = true;
        how.memory_limit = kib * 1024;
        const outcome result = run_program(how);
        const bool loader = (result.status == 127 || result.signal == SIGSEGV) &&
                            result.out.empty() &&
                            result.err.find("terminate") == std::string::npos;
        if (!started && loader) continue;  // the system could not start it
        started = true;
        if (result.signal == SIGABRT &&
            result.err == "terminate called without an active exception\n") {
          ++runtime_floor;
          continue;
        }
        ASSERT_EQ(result.signal, 0) << result.err;
        ASSERT_NE(std::find(p.statuses.begin(), p.statuses.end(), result.status),
                  p.statuses.end())
            << "status " << result.status << "\n" << result.err;
        if (result.status == 0) {
          ++answers;
          continue;
        }
        // One message, in the terminal's set, or as Shift_JIS when even the
        // conversion could not be had.
        ++failures;
        bool known = false;
        for (const std::string& ending : p.out_endings)
          known = known || (result.err.empty() && (result.out.ends_with(sjis(ending)) ||
                                                   result.out.ends_with(ending)));
        for (const std::string& message : p.messages)
          known = known || result.err == sjis(message) || result.err == message;
        for (const std::string& ending : p.endings)
          known = known || result.err.ends_with(sjis(ending)) || result.err.ends_with(ending);
        EXPECT_TRUE(known) << result.err;
      }
      EXPECT_GT(failures, 0) << t.name << " " << locale;
      EXPECT_LE(runtime_floor, 4) << t.name << " " << locale;
      if (std::string_view(t.name) == "sample") {
        EXPECT_GT(answers, 0) << locale;
      }
    }
  }
}

// kiro and kiro-check report the file a loader had no memory for as its read error.
TEST(Limits, NoMemoryAnywhereIsKirosMessage) {
  sweep_memory_limits({"kiro", KIRO_BINARY, {}, {0, 1}, {
      "KIRO.CHNを正しく読みこめません。\n", "KIRO.DATを正しく読みこめません。\n",
      "標準出力に書きこめません。\n"}, {}});
}

TEST(Limits, NoMemoryAnywhereIsKiroChecksMessage) {
  sweep_memory_limits({"kiro-check", KIRO_CHECK_BINARY, {"{}"}, {0, 1}, {
      "kiro-check: 文字コードを変換できないか、メモリが足りないため、確かめられません。\n"}, {},
      {"kiro はこの時間割を読めません。\n"}});
}

// The others may meet no memory while a file is read: that is its first
// problem, as kiro-check words it.
const std::string cannot_read_file =
    "ファイルを読む途中で失敗しました（読みこみの誤りか、メモリが足りません）\n";

#ifdef KIRO_NEXT_BINARY
TEST(Limits, NoMemoryAnywhereIsKiroNextsMessage) {
  sweep_memory_limits({"kiro-next", KIRO_NEXT_BINARY, {"{}"}, {0, 2}, {
      "kiro-next: 文字コードを変換できないか、メモリが足りないため、番組を調べられません。\n"}, {
      cannot_read_file + "kiro-next: kiro はこの時間割を読めません。kiro-check ですべての問題を確かめられます\n"}});
}

#endif

TEST(Limits, NoMemoryAnywhereIsKiroIcssMessage) {
  sweep_memory_limits({"kiro-ics", KIRO_ICS_BINARY, {"{}"}, {0, 1}, {
      "kiro-ics: 文字コードを変換できないか、メモリが足りないため、書き出せません。\n"}, {
      cannot_read_file + "kiro-ics: kiro はこの時間割を読めないので、書き出しません（kiro-check "
      "ですべての問題を確かめられます）\n"}});
}

TEST(Limits, NoMemoryAnywhereIsKiroWeeksMessage) {
  sweep_memory_limits({"kiro-week", KIRO_WEEK_BINARY, {"{}"}, {0, 1}, {
      "kiro-week: 文字コードを変換できないか、メモリが足りないため、書き出せません。\n"}, {
      cannot_read_file + "kiro-week: kiro はこの時間割を読めないので、書き出しません（kiro-check "
      "ですべての問題を確かめられます）\n"}});
}

#ifdef KIRO_IMPORT_BINARY
// kiro-import writes its summary to err, so an answer is status 0.
TEST(Limits, NoMemoryAnywhereIsKiroImportsMessage) {
  sweep_memory_limits({"kiro-import", KIRO_IMPORT_BINARY, {"--from", "2026-12-14", "week.xml", "{}"},
      {0, 1}, {"kiro-import: メモリが足りないか、文字コードを変換できないため、続けられません。"
               "kiro.chn と kiro.prg は変えていません。\n"},
      {"何も書いていません。\n", "何も変えていません。\n"}});
}
#endif

}  // namespace
