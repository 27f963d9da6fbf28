// Platform layer - the files kiro-import reads: a guide, through zlib.
//
// Paths are byte strings in the system's own form (UTF-8 on Windows).
#pragma once

#include <string>

#include "platform/file_swap.h"

// A C runtime descriptor open for reading on the guide at `path`, or on a copy
// of standard input for "-", in binary mode; -1 with `error` set when it does
// not open. zlib's gzdopen takes it on every system.
int open_guide(const std::string& path, io_error& error);

// Closes what open_guide gave, where zlib did not take it over.
void close_guide(int fd);

// The error of the last failed C runtime or system call, as zlib reports one.
io_error last_system_error();
