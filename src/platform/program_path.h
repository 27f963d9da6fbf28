// Platform layer - where the program lies, so its data files are found beside it.
#pragma once

#include <string>
#include <string_view>

// The directory part of a program path: everything up to and including its
// last directory separator, or "" when it has none.
std::string_view directory_part(std::string_view path);

// The prefix for the data-file names: the directory part of `argv0`. When that
// is empty (a program found on PATH, or no argv0 at all), the directory of the
// executable that is running.
std::string data_directory(const char* argv0);
