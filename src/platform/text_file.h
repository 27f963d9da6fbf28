// Platform layer - a data file's bytes, and the DOS text rules every system reads them by.
#pragma once

#include <string>
#include <string_view>

enum class file_status { ok, open_failed, read_failed };

struct file_bytes {
  file_status status = file_status::ok;
  std::string bytes;
};

// Reads the whole file at `path` (file-name bytes on Linux, UTF-8 on Windows)
// in one go. A name that does not open, or that names a directory, gives
// open_failed; an error part way through, or a file too large to hold in
// memory, read_failed.
file_bytes read_file(const std::string& path);

// The data of a DOS text file: the bytes before the first Ctrl-Z (0x1A).
std::string_view dos_text(std::string_view bytes);

// Takes the next line off the front of `rest` into `line`. LF ends a line, and a
// CR just before it belongs to the line end too; a last line needs no LF. A CR
// anywhere else is an ordinary byte. Returns false when `rest` is empty.
bool next_dos_line(std::string_view& rest, std::string_view& line);
