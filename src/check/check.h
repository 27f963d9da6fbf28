// kiro-check - every problem of a timetable, with its file, line and column.
#pragma once

#include <string>

#include "platform/console.h"

// Checks "kiro.chn" and then "kiro.prg" in `folder` (a prefix ending in a
// separator) with kiro's own loaders, and writes to `out` the folder, one line
// per problem ("FILE:LINE:COLUMN: エラー: ...", errors and warnings in line
// order, each file's first max_reported_problems) and a summary, all in
// Shift_JIS. Returns 0 when kiro will read both files, warnings or not, 1 when
// it will not. A conversion that cannot be made throws.
int check_folder(const std::string& folder, output_sink& out);

// The whole program: `argv[1..]` are its arguments ([DIR], --help, --version),
// `argv[0]` what it was started by, for the folder kiro reads when no DIR is
// given. Returns the exit status: check_folder's, 0 for --help and --version,
// 2 after a usage error (its message on `err`), 1 when the report could not be
// written or the check could not be made (a conversion, memory), each with
// its message on `err`. Nothing it calls can end the process but a signal:
// this is the whole program, inside one guard, and the message of a failure
// is ready before anything can fail.
int run_check(int argc, const char* const* argv, output_sink& out, output_sink& err);
