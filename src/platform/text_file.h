// Platform layer - a data file's bytes, and the DOS text rules every system reads them by.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class file_status { ok, open_failed, access_denied, read_failed, too_large };

struct file_bytes {
  file_status status = file_status::ok;
  std::string bytes;
};

// Reads the whole file at `path` (file-name bytes on Linux, UTF-8 on Windows)
// in one go. A name that does not open, or that names a directory, gives
// open_failed, and a file the user may not read access_denied; an error part way through, or a file too large to hold in
// memory, read_failed.
file_bytes read_file(const std::string& path);

// Whether `path` names a regular file (through a link): one that reading takes
// no longer than its size, as a device or a named pipe may not.
bool is_regular_file(const std::string& path);

// Bytes read into memory that was not zero-filled first. `bytes` views them;
// `storage` keeps them alive, and whatever points into them may share it.
struct file_data {
  file_status status = file_status::ok;
  std::shared_ptr<const char[]> storage;
  std::string_view bytes;
};

// Says, after each piece read, where the data that matters ends: given all the
// bytes so far, the length to keep, or npos to read on. It may keep state, so
// that each call looks only at the bytes it has not seen.
using data_end = std::function<std::size_t(std::string_view bytes_so_far)>;

// Reads the file at `path` a piece at a time until `end` finds the end of its
// data or the file ends; nothing after that end is read. More than `limit`
// bytes before an end gives too_large, having read little more than `limit`.
// The other failures are those of read_file. The bytes are the program's
// own: what becomes of the file afterwards changes nothing of them.
file_data read_file_data(const std::string& path, std::size_t limit, const data_end& end);

// Takes the next line off the front of `rest` into `line`. LF ends a line, and a
// CR just before it belongs to the line end too; a last line needs no LF. A CR
// anywhere else is an ordinary byte. Returns false when `rest` is empty.
bool next_dos_line(std::string_view& rest, std::string_view& line);
