// Problem reports - why a companion's -o file was not written, in words.
#pragma once

#include <string>

#include "platform/replace_file.h"

// Why replace_file wrote nothing, in plain Japanese (UTF-8): the system's own
// words for its failure, or the refusal (a device, a folder, a timetable's
// file, a read-only file).
std::string output_file_reason(const replace_failure& failure);
