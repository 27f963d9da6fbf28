// Platform layer - DOS text rules, and the piecewise read, shared by every system.
#include "platform/text_file.h"

#include "platform/file_pieces.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

bool next_dos_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const auto newline = rest.find('\n');
  if (newline == std::string_view::npos) {
    line = rest;
    rest = {};
    return true;
  }
  line = rest.substr(0, newline);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  rest.remove_prefix(newline + 1);
  return true;
}

namespace {

// The first piece is small, so a short file costs one small read; later pieces
// grow, so a long one costs few system calls.
constexpr std::size_t first_piece = 64 * 1024;
constexpr std::size_t largest_piece = 4 * 1024 * 1024;

}  // namespace

file_data read_pieces(const source_reader& source, std::size_t size_hint, std::size_t limit,
                      const data_end& end) {
  file_data result;
  // One byte past the limit tells a file of exactly `limit` bytes from a larger one.
  const std::size_t most = limit + 1;
  // malloc leaves the bytes as they are, so pages are touched only as the reads
  // fill them; and realloc moves a large block by remapping it, without a copy.
  std::size_t capacity = std::min(size_hint > 0 ? size_hint + 1 : first_piece, most);
  std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::malloc(capacity)),
                                                     &std::free);
  if (!buffer) {
    result.status = file_status::read_failed;
    return result;
  }
  std::size_t used = 0, piece = first_piece;
  for (;;) {
    if (used == capacity) {
      if (capacity == most) {
        result.status = file_status::too_large;
        return result;
      }
      // A pipe, or a file that grew while it was read: room for more.
      const std::size_t larger = capacity > most / 2 ? most : capacity * 2;
      char* moved = static_cast<char*>(std::realloc(buffer.get(), larger));
      if (moved == nullptr) {
        // A file larger than the memory there is cannot be read, which is that
        // file's failure, not a crash.
        result.status = file_status::read_failed;
        return result;
      }
      static_cast<void>(buffer.release());
      buffer.reset(moved);
      capacity = larger;
    }
    const long got = source(buffer.get() + used, std::min(piece, capacity - used));
    if (got < 0) {
      result.status = file_status::read_failed;
      return result;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    piece = std::min(piece * 2, largest_piece);
    const std::size_t kept = end(std::string_view(buffer.get(), used));
    if (kept != std::string_view::npos) {
      used = std::min(kept, used);
      break;
    }
  }
  if (used > limit) {
    result.status = file_status::too_large;
    return result;
  }
  result.bytes = std::string_view(buffer.get(), used);
  result.storage = std::shared_ptr<const char[]>(buffer.release(), &std::free);
  return result;
}

file_bytes read_file(const std::string& path) {
  file_bytes result;
  const file_data data = read_file_data(path, std::numeric_limits<std::size_t>::max() / 2,
                                        [](std::string_view) { return std::string_view::npos; });
  result.status = data.status == file_status::too_large ? file_status::read_failed : data.status;
  if (data.status == file_status::ok) {
    try {
      result.bytes.assign(data.bytes);
    } catch (const std::bad_alloc&) {
      result.status = file_status::read_failed;
    }
  }
  return result;
}
