// kiro-ics - the weekly timetable as a calendar file, the program around the writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "listing/airing.h"
#include "platform/console.h"

// The whole program: `argv[1..]` are its arguments ([--alarm M] [--from DATE]
// [-o FILE] [DIR], --help, --version), `argv[0]` what it was started by, for
// the folder kiro reads when no DIR is given. The calendar goes to `out` as
// its UTF-8 bytes, or replaces FILE whole. Returns the exit status: 0 once it
// is written (and for --help, --version), 1 when kiro cannot read the
// timetable (its first problem on `err`) or the calendar cannot be written, 2
// after a usage error (its message on `err`).
int run_ics(int argc, const char* const* argv, output_sink& out, output_sink& err);
