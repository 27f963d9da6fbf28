// Problem reports - a companion's -o file, and why it was not written, in words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/replace_file.h"

// Replaces the file at `path` with `bytes` as replace_file does, never over
// the files of the timetable in `folder` (kiro.chn, kiro.prg and their ~ pair).
std::optional<replace_failure> write_output_file(const std::string& path, std::string_view bytes,
                                                 const std::string& folder);

// Why replace_file wrote nothing, in plain Japanese (UTF-8): the system's own
// words for its failure, or the refusal (a device, a folder, a timetable's
// file, a read-only file).
std::string output_file_reason(const replace_failure& failure);
