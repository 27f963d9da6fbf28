// Tests of a whole run through the core: banner, files beside the program, failures.
#include "run/run.h"

#include <gtest/gtest.h>

#include "run/banner.h"
#include "support.h"

namespace {

// Whole runs are made in a temporary folder with a fixed clock and sinks in memory, so status,
// output and messages can be compared byte for byte. Each test writes the list files it needs, or
// leaves one out to provoke a failure, before it calls run.
struct outcome {
  int status;
  std::string out, err;
};

outcome run_in(const temp_dir& dir, const std::tm& now) {
  string_sink out, err;
  const int status = run(dir.prefix(), fixed_clock(now), out, err);
  return {status, out.text, err.text};
}

TEST(Banner, IsTheRuleTitleAndRuleWithEmptyLines) {
  string_sink out;
  write_banner(out);
  EXPECT_EQ(out.text, expected_banner());
  // The sum, 275 bytes, checks the length independently of the text that expected_banner builds.
  EXPECT_EQ(out.text.size(), 1 + 79 + 19 + 41 + 15 + 40 + 79 + 1u);
}

TEST(Run, ListsTheFilesBesideTheProgram) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  // Friday is the fifth o of ooooo--, and 19:30:00 lies within the programme, so the countdown
  // runs to its end at 19:54:00 and shows 00:24:00.
  const outcome result = run_in(dir, friday_at(19, 30, 0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, expected_banner() +
                            sjis("現在：26/12/18(金) 19:30:00\n"
                                 "ニュース                                (総合        )"
                                 "19:00:00-19:54:00\x1b[41m00:24:00\x1b[0m\n"));
}

TEST(Run, EachFailureWritesItsMessageAfterTheBannerAndExitsOne) {
  for (const failure_case& c : failure_cases()) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    // A case without a value for a file leaves that file out of the folder, which differs from
    // writing an empty one.
    if (c.chn) dir.write("kiro.chn", *c.chn);
    if (c.prg) dir.write("kiro.prg", *c.prg);
    const outcome result = run_in(dir, friday_at(19, 30, 0));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, expected_banner());
    EXPECT_EQ(result.err, sjis(c.message));
  }
}

TEST(Run, OutputThatCannotBeWrittenIsAFailure) {
  temp_dir dir;
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  failing_sink out;
  string_sink err;
  // With no channel list yet, the file's own message is the one.
  EXPECT_EQ(run(dir.prefix(), fixed_clock(friday_at(19, 30, 0)), out, err), 1);
  EXPECT_EQ(err.text, sjis("KIRO.CHNをオープンできません。\n"));

  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  // Both runs share this sink; emptied, it shows the second run's message alone.
  err.text.clear();
  EXPECT_EQ(run(dir.prefix(), fixed_clock(friday_at(19, 30, 0)), out, err), 1);
  EXPECT_EQ(err.text, sjis("標準出力に書きこめません。\n"));
}

TEST(FatalError, EachCodeHasItsOwnFixedText) {
  // The texts carry no line end; what a run writes to err has "\n" after them.
  EXPECT_EQ(error_message(ERR_PROGRAMME_OPEN), sjis("KIRO.DATをオープンできません。"));
  EXPECT_EQ(error_message(ERR_PROGRAMME_READ), sjis("KIRO.DATを正しく読みこめません。"));
  EXPECT_EQ(error_message(ERR_CHANNEL_OPEN), sjis("KIRO.CHNをオープンできません。"));
  EXPECT_EQ(error_message(ERR_CHANNEL_READ), sjis("KIRO.CHNを正しく読みこめません。"));
  EXPECT_EQ(error_message(ERR_OUTPUT_WRITE), sjis("標準出力に書きこめません。"));
  EXPECT_EQ(failure_of([] { fatal_error(ERR_CHANNEL_READ); }), ERR_CHANNEL_READ);
}

}  // namespace
