// Platform layer - where the program lies, so its data files are found beside it.
#pragma once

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

// The prefix for the data-file names: the directory part of `argv0`. When that
// is empty (a program found on PATH, or no argv0 at all), the directory of the
// executable that is running; on Windows that too when the executable's path
// has no exact form in the ANSI code page, which argv0 cannot carry.
std::string data_directory(const char* argv0);
