// Platform layer - where the program lies, so its data files are found beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths are byte strings in the system's own form: on Linux the bytes of the
// file names; on Windows UTF-8, which read_file turns into a wide-character
// path, while argv0 comes as the C runtime gives it, in the ANSI code page.

// The directory part of a program path: everything up to and including its
// last directory separator, or "" when it has none. The separator is '/' on
// Linux; on Windows '\' or '/', found by Shift_JIS characters, so the trail
// byte 0x5C of ソ or 表 is no separator.
std::string_view directory_part(std::string_view path);

// The folder of the path the program was started by, as a prefix for the
// data-file names (ending in a separator). On Linux: `argv0`'s own folder when
// it has a separator (a link's folder, not its target's); for a bare name, the
// first PATH entry holding an executable file of that name, when that file is
// the running program; failing both, the folder of the running executable.
// Nothing when none of these can be found. On Windows the folder of argv0, or
// of the running module for a bare name, as the system gives it.
std::optional<std::string> data_directory(const char* argv0);

// The folder of the first executable file called `name` ("kiro"; "kiro.exe"
// on Windows) on PATH, as a prefix; an empty entry is the current folder.
// Nothing when PATH holds none.
std::optional<std::string> path_entry_holding(std::string_view name);

// The folder of the timetable a companion started as `argv0` reads. On Linux,
// started by a path, that path's folder (a link's folder, not its target's),
// as kiro reads; by a bare name, the folder of the kiro found on PATH, or else
// data_directory's. On Windows the kiro on PATH first, then data_directory's.
std::optional<std::string> timetable_directory(const char* argv0);

// A folder named on the command line, as a prefix for the data-file names: the
// argument in the system's path form (on Windows the UTF-8 that
// program_arguments gives), with a separator added unless it ends in one.
std::string folder_argument(const char* argument);
