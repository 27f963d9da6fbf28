// Schedule files - reading end-marked lists.
#include "schedule/list_file.h"

#include "platform/encoding.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

namespace {

constexpr std::string_view utf8_bom = "\xef\xbb\xbf";

// The data of a list up to and including its end-marker line, or all of it
// when it has none. Nothing after the marker is read, so nothing after it
// decides how the file is read either.
std::string_view list_data(std::string_view bytes) {
  const std::string_view data = dos_text(bytes);
  list_cursor file(data);
  std::string_view line;
  while (!read_list_line(file, line)) {
  }
  return data.substr(0, data.size() - file.rest.size());
}

struct utf8_scan {
  bool valid = true;
  bool wide = false;  // holds a character of three bytes or more
};

utf8_scan scan_utf8(std::string_view text) {
  utf8_scan scan;
  char32_t code = 0;
  while (!text.empty()) {
    const std::size_t length = utf8_char(text, code);
    if (length == 0) return {false, scan.wide};
    if (length >= 3) scan.wide = true;
    text.remove_prefix(length);
  }
  return scan;
}

}  // namespace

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
  return list_file_text(std::move(file.bytes));
}

std::string list_file_text(std::string bytes) {
  std::string_view text = bytes;
  const bool bom = text.starts_with(utf8_bom);
  if (bom) text.remove_prefix(utf8_bom.size());
  const std::string_view data = list_data(text);
  const utf8_scan scan = scan_utf8(data);
  // The mark is a three-byte character too, and says UTF-8 on its own.
  if (!scan.valid || !(scan.wide || bom)) return bytes;
  return utf8_to_cp932(data);
}
