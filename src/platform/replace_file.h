// Platform layer - a file replaced whole: a reader finds the old bytes or the new, never a part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_swap.h"

// Why replace_file wrote nothing.
struct replace_failure {
  enum class reason {
    system,      // the system's failure, in `error`
    not_regular, // a device, a FIFO, a socket
    folder,
    kept_apart,  // one of the files it was told never to write over
    read_only,   // the file has no write permission for its owner (on Windows: read-only)
  } why = reason::system;
  io_error error;
};

// Writes `bytes` to a temporary file beside the file at `path` (in the system's
// path form: bytes on Linux, UTF-8 on Windows), pushes it to the disk, and
// renames it over that file. A symbolic link at `path` is followed, so the
// file it names is the one replaced (or made) and the link stays. The new file
// has the old one's permission bits, or those of any file the user makes.
// What is not a regular file, a read-only file and any of the files in
// `kept_apart` (by whatever name) are refused. On a failure nothing is left
// behind and the file at `path` is as it was.
std::optional<replace_failure> replace_file(const std::string& path, std::string_view bytes,
                                            const std::vector<std::string>& kept_apart = {});
