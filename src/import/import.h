// kiro-import - one run: the options, the guide, the timetable written beside kiro.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/console.h"

// Runs kiro-import with `args` (after the program's name). `default_folder`
// is where the files go when no folder is given (a prefix ending in '/'), and
// `now` is the moment "today" is taken from, in the local time zone. Help
// and version go to `out`; messages and the summary to `err`. Returns the
// exit status: 0, 1 when the guide cannot be read or the files not written
// (nothing is changed then), 2 for a wrong command line.
int run_import(const std::vector<std::string>& args, const std::string& default_folder,
               std::time_t now, output_sink& out, output_sink& err);
