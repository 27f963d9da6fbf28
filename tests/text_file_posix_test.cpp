// Tests of reading a file's bytes on POSIX systems: mapped files cut short under the program.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "check/check.h"
#include "platform/encoding.h"
#include "platform/text_file.h"
#include "schedule/list_file.h"
#include "support.h"

namespace {

// Two files mapped in turn, each read while the message given before it is
// current, then a third message; the file `cut` is emptied by another
// program, and its last byte read. Gives what the program wrote to standard
// error and its exit status, or -1 when a signal ended it.
std::pair<std::string, int> cut_under_the_program(int cut) {
  temp_dir dir;
  dir.write("kiro.chn", std::string(1 << 16, 'A'));
  dir.write("kiro.prg", std::string(1 << 20, 'B'));
  int error_pipe[2];
  if (::pipe(error_pipe) != 0) return {"", -2};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(error_pipe[1], STDERR_FILENO);
    const auto whole = [](std::string_view) { return std::string_view::npos; };
    set_lost_data_message("channels lost\n");
    const file_data channels = read_file_data(dir.prefix() + "kiro.chn", max_list_bytes, whole);
    set_lost_data_message("programmes lost\n");
    const file_data programmes = read_file_data(dir.prefix() + "kiro.prg", max_list_bytes, whole);
    set_lost_data_message("output lost\n");
    if (channels.status != file_status::ok || programmes.status != file_status::ok) ::_exit(3);
    const std::string name = cut == 0 ? "kiro.chn" : "kiro.prg";
    if (::truncate((dir.prefix() + name).c_str(), 0) != 0) ::_exit(4);
    const std::string_view bytes = cut == 0 ? channels.bytes : programmes.bytes;
    volatile char last = bytes[bytes.size() - 1];
    static_cast<void>(last);
    ::_exit(0);  // the bytes were still there: a copy, not a mapping
  }
  ::close(error_pipe[1]);
  std::string said;
  char chunk[64];
  for (ssize_t got; (got = ::read(error_pipe[0], chunk, sizeof chunk)) > 0;)
    said.append(chunk, static_cast<std::size_t>(got));
  ::close(error_pipe[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return {said, -2};
  return {said, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(TextFilePosix, AMappedFileCutShortEndsTheProgramWithItsOwnMessage) {
  const struct {
    int cut;
    std::string message;
  } cases[] = {{0, "channels lost\n"}, {1, "programmes lost\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto [said, status] = cut_under_the_program(c.cut);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, c.message);
  }
}

// kiro-check names the file it was reading: after a check, a file read next
// (as the last one was) that is cut short gives the message made for the
// last file of the check.
TEST(TextFilePosix, KiroCheckSaysWhichFileWasCutShort) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  dir.write("other", std::string(1 << 16, 'A'));
  int error_pipe[2];
  ASSERT_EQ(::pipe(error_pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(error_pipe[1], STDERR_FILENO);
    string_sink out, err;
    check_folder(dir.prefix(), out, &err);
    const file_data other = read_file_data(dir.prefix() + "other", max_list_bytes,
                                           [](std::string_view) { return std::string_view::npos; });
    if (other.status != file_status::ok || ::truncate((dir.prefix() + "other").c_str(), 0) != 0)
      ::_exit(3);
    volatile char last = other.bytes[other.bytes.size() - 1];
    static_cast<void>(last);
    ::_exit(0);
  }
  ::close(error_pipe[1]);
  std::string said;
  char chunk[256];
  for (ssize_t got; (got = ::read(error_pipe[0], chunk, sizeof chunk)) > 0;)
    said.append(chunk, static_cast<std::size_t>(got));
  ::close(error_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(cp932_to_utf8(said),
            "kiro-check: " + dir.prefix() +
                "kiro.prg: 確かめる途中でファイルが短くなりました（ほかのプログラムが書きかえています）。"
                "書き終わってから、もう一度確かめてください\n");
}

}  // namespace
