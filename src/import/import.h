// kiro-import - one run: the options, the guide, the timetable written beside kiro.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "companion/entry.h"
#include "platform/console.h"

// Runs kiro-import with `argv[1..]`. `find_folder` gives the folder the files
// go to when none is given (a prefix ending in '/'), and `now` is the moment
// "today" is taken from, in the local time zone. Help and version go to
// `out`; messages and the summary to `err`. Returns the exit status: 0, 1
// when the guide cannot be read or the files not written (nothing is changed
// then), no folder is found, or the summary could not be written, 2 for a
// wrong command line. Another import into the same folder is waited for up to
// `lock_wait`. Whatever is thrown ends the run with a message and 1.
inline constexpr std::chrono::milliseconds default_lock_wait{30000};
int run_import(int argc, const char* const* argv, const companion_folder_finder& find_folder,
               std::time_t now, output_sink& out, output_sink& err,
               std::chrono::milliseconds lock_wait = default_lock_wait);
