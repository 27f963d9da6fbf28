// Platform layer - the piecewise read that each system's read_file_data runs on.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/text_file.h"

// Reads up to `size` bytes of an open file into `into`: the count read, 0 at
// its end, or -1 on an error.
using source_reader = std::function<long(char* into, std::size_t size)>;

// read_file_data's loop over an open file, given its size when it is known (0
// when not, as for a pipe).
file_data read_pieces(const source_reader& source, std::size_t size_hint, std::size_t limit,
                      const data_end& end);
