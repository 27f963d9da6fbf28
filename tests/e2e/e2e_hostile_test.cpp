// End-to-end tests: hostile data files on the real kiro, each ending in a listing or one message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <thread>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

// What lies where a data file should be.
struct data_file {
  // Only plain uses bytes; the other two kinds leave them empty and place() never looks at them.
  enum kind_t { plain, directory, dangling_link };
  std::string bytes;
  kind_t kind = plain;
};

// These two constants have names so that a row of the case table below can use them directly in
// its chn or prg column.
const data_file a_directory{"", data_file::directory};
const data_file a_dangling_link{"", data_file::dangling_link};

// A plain file goes through put(), while the other kinds are made straight in the program's folder
// under the data file's name. The link's target is relative, so it is looked up in that same
// folder, where no test puts a file called nothing-here.
void place(const installed& kiro, const std::string& name, const data_file& file) {
  const std::string path = kiro.folder() + "/" + name;
  switch (file.kind) {
    case data_file::plain: kiro.put(name, file.bytes); break;
    case data_file::directory: fs::create_directory(path); break;
    case data_file::dangling_link: fs::create_symlink("nothing-here", path); break;
  }
}

// The same bytes on every machine: mt19937's sequence is fixed by the standard.
std::string random_bytes(std::size_t size, unsigned seed) {
  // The generator is used without a distribution, because the standard leaves a distribution's
  // results to each library. One draw gives one byte, its low eight bits, so a size and a seed
  // always name the same file.
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

std::string repeated_lines(std::string_view line, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.append(line).append("\r\n");
  return bytes;
}

// The NUL is built by count because a literal "\0" taken as a C string would end at once and add
// nothing.
std::string nul(std::string_view before, std::string_view after) {
  return sjis(before) + std::string(1, '\0') + sjis(after);
}

// The tests here set no clock of their own, so the expected text relies on the moment a launch has
// by default. The other times below are worked out from this one and must change with it.
const std::string header = sjis("現在：26/12/18(金) 19:30:00\n");
const std::string news_pad(32, ' ');  // ニュース is 8 bytes of the 40
// At 19:30:00 the programme is on the air, so the countdown runs to its end: 19:54:00 less
// 19:30:00 is 00:24:00, on the red background (41).
const std::string news_times = "19:00:00-19:54:00\x1b[41m00:24:00\x1b[0m\n";
// The channel field is 12 bytes wide: 総合 takes 4 and 8 spaces fill it, just as Undefined takes 9
// and 3 spaces.
const std::string news_general = sjis("ニュース") + news_pad + sjis("(総合        )") + news_times;
// The same line when the channel list read by the program has no number 1.
const std::string news_undefined = sjis("ニュース") + news_pad + "(Undefined   )" + news_times;

TEST(Hostile, EachFileEndsInAListingOrItsMessageWithoutHanging) {
  const data_file good_chn{sjis_file({"1 総合", "3 教育", ";END"})};
  const data_file good_prg{sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"})};
  const std::string mebibyte(1 << 20, 'A');
  const std::string chn_read = "KIRO.CHNを正しく読みこめません。\n";
  const std::string chn_open = "KIRO.CHNをオープンできません。\n";
  // The messages for kiro.prg say KIRO.DAT, and the comparison is byte for byte, so the two names
  // must stay different here.
  const std::string prg_read = "KIRO.DATを正しく読みこめません。\n";
  const std::string prg_open = "KIRO.DATをオープンできません。\n";
  // In each row either listing or message is empty. An empty message also stands for status 0, so
  // a new row that expects success must leave it empty.
  const struct {
    const char* what;
    data_file chn, prg;
    std::string listing;  // after the banner, when the run succeeds
    std::string message;  // the one message of a failure (UTF-8 here)
  } cases[] = {
      {"zero-byte channel list: no channels", {""}, good_prg, header + news_undefined, ""},
      {"zero-byte programme list: nothing to list", good_chn, {""}, header, ""},
      {"NUL after a channel name ends its text", {nul("1 総合", " 3 教育") + "\r\n;END\r\n"},
       good_prg, header + news_general, ""},
      {"NUL inside a time cuts the record short", good_chn,
       {nul("ニュース 1 ooooo-- 19:00", ":00-19:54:00") + "\r\n;END\r\n"}, "", prg_read},
      {"1 MiB title: cut to 40 bytes", good_chn,
       {mebibyte + sjis(" 1 ooooo-- 19:00:00-19:54:00\r\n;END\r\n")},
       header + std::string(40, 'A') + sjis("(総合        )") + news_times, ""},
      {"1 MiB comment after a channel name", {sjis("1 総合 ") + mebibyte + "\r\n;END\r\n"},
       good_prg, header + news_general, ""},
      {"1 MiB line of no record", {mebibyte + "\r\n;END\r\n"}, good_prg, "", chn_read},
      {"random binary channel list", {random_bytes(65536, 4)}, good_prg, "", chn_read},
      {"random binary programme list", good_chn, {random_bytes(65536, 4)}, "", prg_read},
      // A CR alone is no line end: the whole file is one line, its first record.
      {"only CR line ends", {sjis("1 総合\r3 教育\r;END\r")},
       {sjis("ニュース 1 ooooo-- 19:00:00-19:54:00\r映画 3 ----o-- 25:00:00-27:00:00\r;END\r")},
       header + news_general, ""},
      {"Ctrl-Z first in the channel list", {"\x1a" + good_chn.bytes}, good_prg,
       header + news_undefined, ""},
      {"Ctrl-Z first in the programme list", good_chn, {"\x1a" + good_prg.bytes}, header, ""},
      {"directory for the channel list", a_directory, good_prg, "", chn_open},
      {"directory for the programme list", good_chn, a_directory, "", prg_open},
      {"dangling link for the channel list", a_dangling_link, good_prg, "", chn_open},
      {"dangling link for the programme list", good_chn, a_dangling_link, "", prg_open},
      {"twenty-digit channel number", {sjis_file({"12345678901234567890 総合", ";END"})},
       good_prg, "", chn_read},
      {"twenty-digit hour", good_chn,
       {sjis_file({"ニュース 1 ooooo-- 19:00:00-12345678901234567890:54:00", ";END"})}, "",
       prg_read},
      {"twenty digits of a small number", {sjis_file({"00000000000000000001 総合", ";END"})},
       {sjis_file({"ニュース 00000000000000000001 ooooo-- 19:00:00-19:54:00", ";END"})},
       header + news_general, ""},
      {"40,000 channel lines", {repeated_lines("1 x", 40000) + ";END\r\n"}, good_prg, "",
       chn_read},
      {"40,000 programme lines", good_chn,
       {repeated_lines("a 1 ------- 00:00:00-00:00:01", 40000) + ";END\r\n"}, "", prg_read},
      {"40,000 lines after the marker", {good_chn.bytes + repeated_lines("junk", 40000)},
       good_prg, header + news_general, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each row, so that no file, directory or link of the row before is still
    // there.
    installed kiro;
    place(kiro, "kiro.chn", c.chn);
    place(kiro, "kiro.prg", c.prg);
    launch how{kiro.program, {}, kiro.folder()};
    how.timeout_seconds = 30;
    const outcome result = run_program(how);
    // The banner is expected on failures too, with nothing after it, since listing is empty in
    // those rows.
    EXPECT_EQ(result.out, expected_banner() + c.listing);
    EXPECT_EQ(result.err, sjis(c.message));
    EXPECT_EQ(result.status, c.message.empty() ? 0 : 1);
  }
}

// Feeds `bytes` once into the named pipe at `path` when a reader opens it, or
// gives up at `deadline`.
void feed_once(const std::string& path, std::string bytes,
               std::chrono::steady_clock::time_point deadline) {
  int fd = -1;
  // Opening a pipe for writing with O_NONBLOCK fails with ENXIO while nobody has it open for
  // reading. Polling on that keeps the thread from blocking for good when the program never opens
  // the file; a plain open would wait and the join would hang.
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::fcntl(fd, F_SETFL, 0);
  // A view of the by-value parameter, which lives until the function returns. A write may take
  // only part of it, so the loop drops what was taken and goes on with the rest.
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t done = ::write(fd, rest.data(), rest.size());
    if (done <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(done));
  }
  ::close(fd);
}

// A named pipe yields its bytes once: a loader that opened or rewound its file
// for the second pass would wait for a writer that never comes, or read nothing.
TEST(Hostile, FilesThatCanBeReadOnlyOnceGiveTheirWholeListing) {
  installed kiro;
  // Both pipes are made before any thread starts: a failed ASSERT_EQ returns from the test, and
  // destroying a thread not yet joined would end the whole test process.
  for (const char* name : {"kiro.chn", "kiro.prg"})
    ASSERT_EQ(::mkfifo((kiro.folder() + "/" + name).c_str(), 0600), 0) << name;
  // Longer than the 10 seconds given to the run, so the feeders do not give up while the program
  // may still open its files.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // One thread for each pipe, so the test does not depend on the order in which the program opens
  // them.
  std::thread channels(feed_once, kiro.folder() + "/kiro.chn",
                       sjis_file({"1 総合", "3 教育", ";END"}), deadline);
  std::thread programmes(feed_once, kiro.folder() + "/kiro.prg",
                         sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00",
                                    "映画 3 ----o-- 25:00:00-27:00:00", ";END"}),
                         deadline);
  launch how{kiro.program, {}, kiro.folder()};
  how.timeout_seconds = 10;
  const outcome result = run_program(how);
  channels.join();
  programmes.join();
  // The film is still to come, so its countdown runs to its start: 25:00:00 less 19:30:00 is
  // 05:30:00, on the cyan background (46). Hours past 24 are shown on the clock, 25:00:00-27:00:00
  // as 01:00:00-03:00:00.
  EXPECT_EQ(result.out, expected_banner() + header + news_general +
                            sjis("映画                                    (教育        )"
                                 "01:00:00-03:00:00\x1b[46m05:30:00\x1b[0m\n"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// A file larger than the memory the program may have is its file's read
// error, not an abort. The file is sparse, so it costs no disk.
TEST(Hostile, AFileTooLargeForMemoryIsItsReadError) {
  if (sanitized_build) GTEST_SKIP() << "ASan reserves far more address space than the limit";
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"kiro.chn", "KIRO.CHNを正しく読みこめません。\n"},
      {"kiro.prg", "KIRO.DATを正しく読みこめません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    installed kiro;
    // Both files start out valid, so the size given to one of them next is the only cause of the
    // failure.
    kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
    kiro.put("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
    // Growing the file keeps its text and adds zero bytes up to 1 GiB, four times the 256 MiB
    // limit below. The limit has to stay under this size for the case to mean anything.
    fs::resize_file(kiro.folder() + "/" + c.name, std::uintmax_t{1} << 30);
    launch how{kiro.program, {}, kiro.folder()};
    how.memory_limit = std::size_t{256} << 20;
    const outcome result = run_program(how);
    EXPECT_EQ(result.out, expected_banner());
    EXPECT_EQ(result.err, sjis(c.message));
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
