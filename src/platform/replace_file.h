// Platform layer - a file replaced whole: a reader finds the old bytes or the new, never a part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes `bytes` to a temporary file in the folder of `path` (in the system's
// path form: bytes on Linux, UTF-8 on Windows), pushes it to the disk, and
// renames it to `path`, replacing any file there. On a failure nothing is left
// behind and the file at `path` is as it was; the result is then the system's
// reason.
std::optional<std::string> replace_file(const std::string& path, std::string_view bytes);
