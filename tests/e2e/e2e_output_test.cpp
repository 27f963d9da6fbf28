// End-to-end tests: the real kiro when its standard output or standard error cannot be written.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// Each case sends the two output streams to a normal capture, a full device or a closed
// descriptor, then checks the captured bytes and the exit status. Losing standard output gives
// status 1 even when the message about it is lost too.
TEST(Output, ALostListingIsAFailureWithItsOwnMessage) {
  using stream = launch::stream;
  // Only the last case expects this text. At 19:30:00 a programme ending at 19:54:00 has 00:24:00
  // left, shown on red because it is on air.
  const std::string listing =
      expected_banner() + sjis("現在：26/12/18(金) 19:30:00\n"
                               "ニュース                                (総合        )"
                               "19:00:00-19:54:00\x1b[41m00:24:00\x1b[0m\n");
  const struct {
    const char* what;
    bool channels_present;
    stream out_to, err_to;
    std::string out, err;  // as captured; nothing where the stream is not captured
    int status;
  } cases[] = {
      {"output full", true, stream::full, stream::capture, "", "標準出力に書きこめません。\n", 1},
      {"output closed", true, stream::closed, stream::capture, "", "標準出力に書きこめません。\n",
       1},
      // One message only: the file's, which says more than the lost banner.
      {"output full and a file missing", false, stream::full, stream::capture, "",
       "KIRO.CHNをオープンできません。\n", 1},
      {"error output full and a file missing", false, stream::capture, stream::full,
       expected_banner(), "", 1},
      {"error output closed and a file missing", false, stream::capture, stream::closed,
       expected_banner(), "", 1},
      {"both full", true, stream::full, stream::full, "", "", 1},
      {"both closed and a file missing", false, stream::closed, stream::closed, "", "", 1},
      {"error output full, nothing to report", true, stream::capture, stream::full, listing, "",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    installed kiro;
    // Leaving out this file alone makes the run fail on opening it; the programme file below is
    // present in every case.
    if (c.channels_present) kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
    kiro.put("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
    launch how{kiro.program, {}, kiro.folder()};
    how.out_to = c.out_to;
    how.err_to = c.err_to;
    const outcome result = run_program(how);
    EXPECT_EQ(result.out, c.out);
    // The expected messages are written in UTF-8 and converted here, whereas c.out already holds
    // the bytes the program writes.
    EXPECT_EQ(result.err, sjis(c.err));
    EXPECT_EQ(result.status, c.status);
  }
}

}  // namespace
