// End-to-end tests: which folder's files the real kiro reads, however it is started.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A timetable whose one programme names the folder it lies in.
std::string timetable_named(std::string_view title) {
  return sjis_file({std::string(title) + " 1 ooooooo 19:00:00-19:54:00", ";END"});
}

void put_timetable(const std::string& folder, std::string_view title) {
  write_file(folder + "/kiro.chn", sjis_file({"1 総合", ";END"}));
  write_file(folder + "/kiro.prg", timetable_named(title));
}

// Which timetable a run listed: the title of its one programme, or its message.
std::string listed(const outcome& result) {
  for (const char* title : {"本体", "リンク", "カレント"})
    if (result.out.find(sjis(title)) != std::string::npos) return title;
  return result.status == 1 ? "error: " + result.err
                            : "nothing (status " + std::to_string(result.status) + "): " + result.err;
}

// The program in a folder of its own, and a link to it in another, each with a
// timetable, and a third folder to start from.
struct linked_setup {
  installed kiro{"program"};
  std::string links, elsewhere;
  linked_setup() : links(kiro.dir.prefix() + "links"), elsewhere(kiro.dir.prefix() + "elsewhere") {
    fs::create_directory(links);
    fs::create_directory(elsewhere);
    fs::create_symlink(kiro.program, links + "/kiro");
    put_timetable(kiro.folder(), "本体");
    put_timetable(links, "リンク");
    put_timetable(elsewhere, "カレント");
  }
};

bool can_hide_proc() {
  return ::geteuid() == 0 && !sanitized_build && fs::exists("/usr/bin/unshare");
}

TEST(Folder, ALinkReadsTheFilesBesideItHoweverItIsStarted) {
  const linked_setup setup;
  const struct {
    const char* what;
    std::string program, argv0, path;
    std::string expected;
  } cases[] = {
      {"the link by its path", setup.links + "/kiro", "", "/usr/bin:/bin", "リンク"},
      {"the link by its bare name on PATH", "kiro", "", setup.links + ":/usr/bin:/bin", "リンク"},
      {"the program by its path", setup.kiro.program, "", "/usr/bin:/bin", "本体"},
      {"the program by its bare name on PATH", "kiro", "", setup.kiro.folder() + ":/bin",
       "本体"},
      // A launcher passes the bare name of a program that is not the one on PATH.
      {"a bare name that PATH gives to another program", setup.kiro.program, "kiro",
       "/usr/bin:/bin", "本体"},
      {"a bare name for a link that PATH does not hold", setup.links + "/kiro", "kiro",
       "/usr/bin:/bin", "本体"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launch how{c.program, {}, setup.elsewhere};
    how.argv0 = c.argv0;
    how.env.push_back("PATH=" + c.path);
    EXPECT_EQ(listed(run_program(how)), c.expected);
  }
}

TEST(Folder, AnEmptyPathEntryIsTheCurrentFolder) {
  const linked_setup setup;
  launch how{"kiro", {}, setup.links};
  how.env.push_back("PATH=/nothing-here::/usr/bin");
  EXPECT_EQ(listed(run_program(how)), "リンク");
}

TEST(Folder, WithoutProcABareNameStillReadsBesideTheLink) {
  if (!can_hide_proc()) GTEST_SKIP() << "needs root and unshare to hide /proc (and no sanitizer)";
  const linked_setup setup;
  // /proc hidden by an empty file system in a mount namespace of its own.
  const auto hidden = [&](const std::string& path_entries, const std::string& start) {
    // The shell keeps one PATH of the two the launch gives, so it is set here.
    const std::string path = "PATH=" + path_entries;
    launch how{"unshare",
               {"-m", "sh", "-c", "mount -t tmpfs none /proc && export " + path + " && " + start},
               setup.elsewhere};
    return run_program(how);
  };
  EXPECT_EQ(listed(hidden(setup.links + ":/usr/bin:/bin", "exec kiro")), "リンク");
  // A bare name that PATH does not give, and no /proc: no folder, never the current one.
  const outcome lost =
      hidden("/usr/bin:/bin", "exec bash -c 'exec -a kiro " + setup.kiro.program + "'");
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.out, expected_banner());
  EXPECT_EQ(lost.err, sjis("KIRO.CHNをオープンできません。\n"));
}

}  // namespace
