// End-to-end tests: the real kiro, copied into a folder of its own, with the clock frozen.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

// The listing of tests/data/channels.chn and programmes.prg on Friday at 19:30:00.
std::string friday_example() {
  // Red (41) counts down to the end of a programme on air, cyan (46) to the start of a coming one.
  // Starts after midnight belong to the next day: from 19:30:00 to 01:00:00 is 05:30:00, to
  // 00:30:00 is 05:00:00.
  return expected_banner() + sjis("現在：26/12/18(金) 19:30:00\n"
                         "ニュース                                (総合        )19:00:00-19:54:00"
                         "\x1b[41m00:24:00\x1b[0m\n"
                         "映画                                    (ソフト表示  )01:00:00-03:00:00"
                         "\x1b[46m05:30:00\x1b[0m\n"
                         "朝の番組                                (総合        )00:30:00-01:00:00"
                         "\x1b[46m05:00:00\x1b[0m\n");
}

TEST(EndToEnd, FridayEveningExampleByteForByte) {
  installed kiro;
  kiro.put_example();
  const outcome result = kiro.run();
  EXPECT_EQ(result.out, friday_example());
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Every launch has the scratch folder as its working directory, and that folder holds no data
// files, so a lookup relative to it would fail. The extra arguments must not change the listing.
TEST(EndToEnd, FindsItsFilesBesideItselfFromElsewhere) {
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
    kiro.put_example();
    launch how{c.on_path ? "kiro" : kiro.program, c.args, elsewhere.path()};
    // With a bare "kiro" as the command, the program has to work out its own folder from this PATH
    // entry.
    if (c.on_path) how.env.push_back("PATH=" + kiro.folder());
    const outcome result = run_program(how);
    EXPECT_EQ(result.out, friday_example());
    EXPECT_EQ(result.status, 0);
  }
}

TEST(EndToEnd, FailuresGiveTheBannerTheirMessageAndStatusOne) {
  for (const failure_case& c : failure_cases()) {
    SCOPED_TRACE(c.what);
    installed kiro;
    // An unset entry leaves the file out of the folder altogether, which is a different case from
    // an empty file.
    if (c.chn) kiro.put("kiro.chn", *c.chn);
    if (c.prg) kiro.put("kiro.prg", *c.prg);
    const outcome result = kiro.run();
    EXPECT_EQ(result.out, expected_banner());
    EXPECT_EQ(result.err, sjis(c.message));
    EXPECT_EQ(result.status, 1);
  }
}

TEST(EndToEnd, AFileWithoutEndMarkerEndsAtItsEnd) {
  installed kiro;
  kiro.put("kiro.chn", sjis("1 総合\r\n;END"));  // a marker without a line end
  // This file has no marker at all, so its only programme must still be listed when the data runs
  // out.
  kiro.put("kiro.prg", sjis("ニュース 1 ooooo-- 19:00:00-19:54:00\r\n"));
  const outcome result = kiro.run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, expected_banner() + sjis("現在：26/12/18(金) 19:30:00\n"
                                        "ニュース                                (総合        )"
                                        "19:00:00-19:54:00\x1b[41m00:24:00\x1b[0m\n"));
}

// Unlike the other tests, this runs the binary where it was built, with the data files lying there
// and the clock at Friday 21:15:00.
TEST(EndToEnd, SampleWeekRunsBesideTheBuiltProgram) {
  const fs::path built = fs::path(KIRO_BINARY).parent_path();
  const outcome result = run_program({KIRO_BINARY, {}, "/", "2026-12-18 21:15:00"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_bytes((built / "kiro.chn").string()), read_bytes(KIRO_SAMPLE_DIR "/kiro.chn"));
  // The listing is not compared as a whole, so the sample may change as long as it has one
  // programme on air and one still to come at that time.
  EXPECT_NE(result.out.find("\x1b[41m"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\x1b[46m"), std::string::npos) << result.out;
}

}  // namespace
