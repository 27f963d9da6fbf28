// kiro-week - the week as an HTML page, the program around the writer.
#pragma once

#include "platform/local_time.h"
#include "platform/console.h"

// The whole program: `argv[1..]` are its arguments ([--from DATE] [-o FILE]
// [DIR], --help, --version), `argv[0]` what it was started by, for the folder
// kiro reads when no DIR is given. The clock is read once: today, for the
// week's first day unless --from gives it, and the moment the page shows.
// The page goes to `out` as its UTF-8 bytes, or replaces FILE whole. Returns
// the exit status: 0 once it is written (and for --help, --version), 1 when
// kiro cannot read the timetable (its first problem on `err`, as kiro-check
// words it) or the page cannot be written, 2 after a usage error (its message
// on `err`).
int run_week(int argc, const char* const* argv, const local_clock& clock, output_sink& out,
             output_sink& err);
