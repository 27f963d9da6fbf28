// End-to-end tests: the real kiro, copied into a folder of its own, with the clock frozen.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support.h"

namespace fs = std::filesystem;

namespace {

// Each test copies the built kiro into a folder of its own, except the last, which runs it where
// it was built, and starts it as a child process under a frozen clock. A launch says what to run,
// and run_program forks, executes it and hands back an outcome with the exit status and the bytes
// of both output streams. The installed type sets up the folder that launches point at. Expected
// texts are built from banner and friday_example in Shift_JIS, so listings compare byte for byte.
struct outcome {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out, err;
};

// The tests fill this in by position, as in {kiro.program, {}, kiro.folder()}, so the order of the
// fields is part of its use: a field put in the middle would shift the values of the calls that go
// further.
struct launch {
  std::string program;          // what to execute; a bare name is looked up on PATH
  std::vector<std::string> args;  // after argv[0], which is `program`
  std::string cwd;
  std::string now = "2026-12-18 19:30:00";  // a Friday
  std::vector<std::string> env;  // added to the fixed environment
  int timeout_seconds = 20;
};

// Runs a program with LC_ALL=C, TZ=UTC and the clock frozen at `now`; a run
// past its time-out is killed and fails the test. getenv takes the first of
// two settings of a name, so the launch's own come first.
outcome run_program(const launch& how) {
  // Without the library the clock would run on and the expected times could not match. The outcome
  // returned then still has status -1, which neither of kiro's expected statuses, 0 and 1, equals.
  if (std::string_view(KIRO_FAKETIME_LIB).empty() || !fs::exists(KIRO_FAKETIME_LIB)) {
    ADD_FAILURE() << "libfaketime is missing: install the faketime package";
    return {};
  }
  temp_dir capture;
  // The streams go to files, not pipes, because the parent only polls while the child runs: a long
  // listing would fill an unread pipe and block the child until its time-out.
  const std::string out_path = capture.prefix() + "out", err_path = capture.prefix() + "err";
  std::vector<std::string> env = how.env;
  for (std::string fixed : {"LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin", "LD_PRELOAD=" KIRO_FAKETIME_LIB})
    env.push_back(fixed);
  // A plain date with no @ before it makes libfaketime hold the clock still. It is read as local
  // time, which TZ=UTC above fixes.
  env.push_back("FAKETIME=" + how.now);
  std::vector<std::string> args = {how.program};
  args.insert(args.end(), how.args.begin(), how.args.end());

  const pid_t child = fork();
  if (child == 0) {
    // The pointers lead into the child's own copies of args and env, which stay untouched until
    // the exec. Both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    // Status 126 means the child could not be set up, and 127 below that the program could not be
    // executed. _exit skips the exit handlers and buffered output inherited from the test program,
    // which would otherwise run or appear twice.
    if (out_fd < 0 || err_fd < 0 || null_fd < 0 || ::chdir(how.cwd.c_str()) != 0) _exit(126);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    environ = envp.data();  // execvp looks the program up on this PATH
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  outcome result;
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(how.timeout_seconds);
  // With WNOHANG a result of 0 means the child is still running, so the loop looks again every 5
  // ms until it ends or the deadline passes. The steady clock keeps the deadline clear of changes
  // to the system time. After the kill, a blocking waitpid collects the child so that no zombie
  // remains.
  while (::waitpid(child, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &wait_status, 0);
      ADD_FAILURE() << how.program << " did not finish in " << how.timeout_seconds << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by a signal, the time-out's SIGKILL included, leaves status at -1.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  result.out = read_bytes(out_path);
  result.err = read_bytes(err_path);
  return result;
}

// A folder holding a copy of the built program and, where given, the two files.
struct installed {
  temp_dir dir;
  std::string program;

  // An empty subfolder puts the program straight into the temporary folder. A nested one such as
  // "a/b" has each of its levels created first.
  explicit installed(const std::string& subfolder = "") {
    const fs::path folder = fs::path(dir.path()) / subfolder;
    fs::create_directories(folder);
    program = (folder / "kiro").string();
    fs::copy_file(KIRO_BINARY, program);
  }
  // Taken from the program's path, not from dir, so it includes the subfolder and put writes
  // beside the program.
  std::string folder() const { return fs::path(program).parent_path().string(); }
  // Binary mode and an explicit length keep CR LF pairs, Shift_JIS bytes and NULs exactly as
  // given.
  void put(const std::string& name, std::string_view bytes) const {
    std::ofstream(folder() + "/" + name, std::ios::binary).write(bytes.data(), bytes.size());
  }
  void put_fixture(const std::string& name, const std::string& fixture) const {
    put(name, read_bytes(std::string(KIRO_TEST_DATA "/") + fixture));
  }
};

// The rule is 39 full-width signs, two bytes each in Shift_JIS, so 78 bytes. It carries its own
// line end, so the last "\n" gives the blank line before the listing.
std::string banner() {
  std::string rule;
  for (int i = 0; i < 39; ++i) rule += sjis("＝");
  rule += "\n";
  return "\n" + rule + std::string(19, ' ') + sjis("テレビ番組スケジューラ KIRO.EXE Ver 0.13\n") +
         std::string(15, ' ') + sjis("Copyright (C) 1995-2026 kiro 開発チーム\n") + rule + "\n";
}

// The listing of tests/data/channels.chn and programmes.prg on Friday at 19:30:00.
std::string friday_example() {
  // The coloured time is what is left of a programme on air (41), or the wait until a later one
  // (46). At 19:30 the news ending at 19:54 has 00:24 left, and the film at 01:00 next day is
  // 05:30 away. Padding counts bytes: 総合 takes 4 and 8 blanks, ソフト表示 takes 10 and 2, both 12.
  return banner() + sjis("現在：26/12/18(金) 19:30:00\n"
                         "ニュース                                (総合        )19:00:00-19:54:00"
                         "\x1b[41m00:24:00\x1b[0m\n"
                         "映画                                    (ソフト表示  )01:00:00-03:00:00"
                         "\x1b[46m05:30:00\x1b[0m\n"
                         "朝の番組                                (総合        )00:30:00-01:00:00"
                         "\x1b[46m05:00:00\x1b[0m\n");
}

TEST(EndToEnd, FridayEveningExampleByteForByte) {
  installed kiro;
  kiro.put_fixture("kiro.chn", "channels.chn");
  kiro.put_fixture("kiro.prg", "programmes.prg");
  const outcome result = run_program({kiro.program, {}, kiro.folder()});
  EXPECT_EQ(result.out, friday_example());
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(EndToEnd, FindsItsFilesBesideItselfFromElsewhere) {
  // The working folder of these runs holds no data files, so a kiro that looked there instead of
  // beside itself would fail every case.
  temp_dir elsewhere;
  const struct {
    const char* what;
    std::string subfolder;
    bool on_path;
    std::vector<std::string> args;
  } cases[] = {
      {"by its full path", "", false, {}},
      {"found on PATH", "", true, {}},
      {"with extra arguments", "", false, {"-h", "--version", "x"}},
      {"in a folder whose name holds byte 0x5C", "tv/" + sjis("ソ表"), false, {}},
      {"under a path of more than 80 bytes", std::string(100, 'd') + "/" + std::string(60, 'e'),
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    installed kiro(c.subfolder);
    kiro.put_fixture("kiro.chn", "channels.chn");
    kiro.put_fixture("kiro.prg", "programmes.prg");
    launch how{c.on_path ? "kiro" : kiro.program, c.args, elsewhere.path()};
    // The bare name carries no folder, so kiro has to work out where it was found. This PATH
    // precedes the fixed one in the environment, so it is the one searched.
    if (c.on_path) how.env.push_back("PATH=" + kiro.folder());
    const outcome result = run_program(how);
    EXPECT_EQ(result.out, friday_example());
    EXPECT_EQ(result.status, 0);
  }
}

TEST(EndToEnd, FailuresGiveTheBannerTheirMessageAndStatusOne) {
  const std::string good_chn = sjis_file({"1 総合", ";END"});
  const std::string good_prg = sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"});
  const struct {
    const char* what;
    // With both files missing the message names KIRO.CHN, which pins that the channel list is
    // opened first. The number 40000 would fit 16 unsigned bits, so its refusal pins a signed
    // range, ending at 32767.
    std::string chn, prg;  // "-": missing
    std::string message;
  } cases[] = {
      {"channel list missing", "-", good_prg, "KIRO.CHNをオープンできません。\n"},
      {"both missing", "-", "-", "KIRO.CHNをオープンできません。\n"},
      {"programme list missing", good_chn, "-", "KIRO.DATをオープンできません。\n"},
      {"channel line without a name", sjis_file({"1 総合", "5", ";END"}), good_prg,
       "KIRO.CHNを正しく読みこめません。\n"},
      {"programme time without seconds", good_chn,
       sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}), "KIRO.DATを正しく読みこめません。\n"},
      {"channel number over 16 bits", sjis_file({"40000 総合", ";END"}), good_prg,
       "KIRO.CHNを正しく読みこめません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    installed kiro;
    if (c.chn != "-") kiro.put("kiro.chn", c.chn);
    if (c.prg != "-") kiro.put("kiro.prg", c.prg);
    const outcome result = run_program({kiro.program, {}, kiro.folder()});
    // Only the banner may reach standard output: a bad programme list must be found before the
    // first line of the listing is written.
    EXPECT_EQ(result.out, banner());
    EXPECT_EQ(result.err, sjis(c.message));
    EXPECT_EQ(result.status, 1);
  }
}

TEST(EndToEnd, AFileWithoutEndMarkerEndsAtItsEnd) {
  installed kiro;
  kiro.put("kiro.chn", sjis("1 総合\r\n;END"));  // a marker without a line end
  kiro.put("kiro.prg", sjis("ニュース 1 ooooo-- 19:00:00-19:54:00\r\n"));
  // The time and the empty environment repeat the defaults only to reach the last field, a
  // time-out of 10 seconds, which ends a run that keeps reading past the end of a file.
  const outcome result = run_program({kiro.program, {}, kiro.folder(), "2026-12-18 19:30:00", {}, 10});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, banner() + sjis("現在：26/12/18(金) 19:30:00\n"
                                        "ニュース                                (総合        )"
                                        "19:00:00-19:54:00\x1b[41m00:24:00\x1b[0m\n"));
}

TEST(EndToEnd, SampleWeekRunsBesideTheBuiltProgram) {
  const fs::path built = fs::path(KIRO_BINARY).parent_path();
  // Nothing is copied here: the sample files must already lie beside the built program, and
  // running from "/" shows that they are found there.
  const outcome result = run_program({KIRO_BINARY, {}, "/", "2026-12-18 21:15:00"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_bytes((built / "kiro.chn").string()), read_bytes(KIRO_SAMPLE_DIR "/kiro.chn"));
  // At this hour the sample week must show at least one programme on air and one still to come.
  EXPECT_NE(result.out.find("\x1b[41m"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\x1b[46m"), std::string::npos) << result.out;
}

}  // namespace
