// Schedule files - reading end-marked lists.
#include "schedule/list_file.h"

#include <cstring>

#include "platform/encoding.h"
#include "platform/shift_jis.h"
#include "platform/utf8.h"

namespace {

constexpr std::string_view utf8_bom = "\xef\xbb\xbf";

struct utf8_scan {
  bool valid = true;
  bool wide = false;  // holds a character of three bytes or more
};

utf8_scan scan_utf8(std::string_view text) {
  utf8_scan scan;
  char32_t code = 0;
  while (!text.empty()) {
    // ASCII, which most of any timetable is, a byte at a time without decoding.
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    const std::size_t length = utf8_char(text, code);
    if (length == 0) return {false, scan.wide};
    if (length >= 3) scan.wide = true;
    text.remove_prefix(length);
  }
  return scan;
}

list_problem file_problem(problem_code code) { return {code, 0, 0, {}, 0, {}}; }

}  // namespace

problem_level level_of(problem_code code) {
  return code < problem_code::marker_missing ? problem_level::error : problem_level::warning;
}

bool problem_list::has_error() const { return first_error() != nullptr || unreported > 0; }

const list_problem* problem_list::first_error() const {
  for (const list_problem& problem : items)
    if (level_of(problem.code) == problem_level::error) return &problem;
  return nullptr;
}

void report(problem_list& problems, list_problem problem) {
  if (problems.items.size() < max_reported_problems)
    problems.items.push_back(std::move(problem));
  else
    ++problems.unreported;
}

list_problem problem_at(problem_code code, std::size_t line_number, std::string_view line,
                        std::size_t offset, std::size_t length) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++column) i += sjis_char_length(line.substr(i, offset - i));
  return {code, line_number, column, std::string(line.substr(offset, length)), 0, {}};
}

std::size_t list_end_finder::operator()(std::string_view bytes) {
  if (search_from_ == 0 && bytes.starts_with(utf8_bom)) data_start_ = search_from_ = utf8_bom.size();
  // Ctrl-Z ends the data wherever it stands; only a marker line before it counts.
  const void* ctrl_z =
      std::memchr(bytes.data() + ctrl_z_from_, '\x1a', bytes.size() - ctrl_z_from_);
  const std::size_t data_end =
      ctrl_z == nullptr ? bytes.size() : static_cast<const char*>(ctrl_z) - bytes.data();
  ctrl_z_from_ = bytes.size();
  // A timetable holds few semicolons, so the search goes from one to the next
  // rather than line by line.
  while (search_from_ < data_end) {
    const void* found = std::memchr(bytes.data() + search_from_, ';', data_end - search_from_);
    if (found == nullptr) {
      search_from_ = data_end;
      break;
    }
    const std::size_t at = static_cast<const char*>(found) - bytes.data();
    const bool starts_line = at == data_start_ || bytes[at - 1] == '\n';
    const std::string_view after = bytes.substr(at, data_end - at);
    if (starts_line) {
      const std::string_view marked = after.substr(0, list_end_marker.size());
      const std::string_view line_end = after.substr(marked.size());
      if (marked == list_end_marker && line_end.starts_with("\n")) return at + marked.size() + 1;
      if (marked == list_end_marker && line_end.starts_with("\r\n")) return at + marked.size() + 2;
      // A line cut short by the bytes read so far may still be the marker:
      // look again when more come.
      const bool may_be_marker =
          list_end_marker.starts_with(marked) &&
          (line_end.empty() || (marked == list_end_marker && line_end == "\r"));
      if (may_be_marker && ctrl_z == nullptr) {
        search_from_ = at;
        break;
      }
    }
    search_from_ = at + 1;
  }
  return ctrl_z == nullptr ? std::string_view::npos : data_end;
}

std::optional<std::string> utf8_list_text(std::string_view data) {
  const bool bom = data.starts_with(utf8_bom);
  if (bom) data.remove_prefix(utf8_bom.size());
  const utf8_scan scan = scan_utf8(data);
  // The mark is a three-byte character too, and says UTF-8 on its own.
  if (!scan.valid || !(scan.wide || bom)) return std::nullopt;
  return utf8_to_cp932(data);
}

namespace {

// The text of `data`, cut at its end already, so holding no Ctrl-Z: a file
// read is cut as it is read, and looked at once.
list_text text_of_data(std::shared_ptr<const void> storage, std::string_view data,
                       bool keep_utf8 = false) {
  list_text list;
  // The same limit as for a file read, which also keeps every place in the
  // text within the 32 bits the tables keep it in.
  if (data.size() > max_list_bytes) {
    report(list.problems, file_problem(problem_code::file_too_large));
    return list;
  }
  if (std::optional<std::string> converted = utf8_list_text(data)) {
    auto text = std::make_shared<const std::string>(std::move(*converted));
    list.text = *text;
    list.storage = std::move(text);
    if (keep_utf8) {
      list.utf8 = data.starts_with(utf8_bom) ? data.substr(utf8_bom.size()) : data;
      list.utf8_storage = std::move(storage);
    }
  } else {
    list.text = data;
    list.storage = std::move(storage);
  }
  return list;
}

}  // namespace

list_text list_text_of(std::shared_ptr<const void> storage, std::string_view bytes) {
  list_end_finder find_end;
  const std::size_t end = find_end(bytes);
  return text_of_data(std::move(storage),
                      end == std::string_view::npos ? bytes : bytes.substr(0, end));
}

list_text list_text_of(std::string bytes) {
  auto storage = std::make_shared<const std::string>(std::move(bytes));
  const std::string_view view = *storage;
  return list_text_of(std::move(storage), view);
}

list_text read_list_text(const std::string& path, bool keep_utf8) {
  file_data file = read_file_data(path, max_list_bytes, list_end_finder());
  list_text list;
  switch (file.status) {
    case file_status::ok: return text_of_data(std::move(file.storage), file.bytes, keep_utf8);
    case file_status::open_failed: report(list.problems, file_problem(problem_code::file_missing)); break;
    case file_status::access_denied: report(list.problems, file_problem(problem_code::file_denied)); break;
    case file_status::read_failed: report(list.problems, file_problem(problem_code::file_unreadable)); break;
    case file_status::too_large: report(list.problems, file_problem(problem_code::file_too_large)); break;
  }
  return list;
}
