// Schedule files - reading end-marked lists.
#include "schedule/list_file.h"

#include "platform/text_file.h"

list_cursor::list_cursor(std::string_view bytes) : rest(dos_text(bytes)) {}

bool read_list_line(list_cursor& file, std::string_view& line) {
  if (!next_dos_line(file.rest, line)) {
    line = {};
    return true;
  }
  return line == ";END";
}

std::size_t count_list_records(std::string_view bytes) {
  list_cursor file(bytes);
  std::string_view line;
  std::size_t count = 0;
  while (!read_list_line(file, line)) ++count;
  return count;
}

std::string read_list_file(const std::string& path, error_code open_code, error_code read_code) {
  file_bytes file = read_file(path);
  if (file.status == file_status::open_failed) fatal_error(open_code);
  if (file.status == file_status::read_failed) fatal_error(read_code);
  return std::move(file.bytes);
}
