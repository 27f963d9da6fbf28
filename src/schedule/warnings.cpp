// Schedule files - finding the doubtful lines of a list that loaded.
#include "schedule/warnings.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/shift_jis.h"
#include "schedule/fields.h"
#include "schedule/import_mark.h"

namespace {

// Whether the lines of a list were read to the end of their text: a list cut
// short by an error of its file or by too many records has nothing to say of
// its end marker.
bool read_to_the_end(const problem_list& problems) {
  for (const list_problem& problem : problems.items)
    if (problem.code == problem_code::too_many_records || problem.line == 0) return false;
  return true;
}

// Where the first character of a day mask that is no day mark stands, and its
// length: a letter other than the lower-case o, a zero (so like it), or any
// character beyond ASCII (a full-width ｏ, ○), which also puts every later day
// out of place. Nothing when every character is a mark or another sign.
std::optional<std::pair<std::size_t, std::size_t>> odd_day_character(std::string_view days) {
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto byte = static_cast<unsigned char>(days[i]);
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    if ((letter && byte != 'o') || byte == '0')
      return std::pair{i, std::size_t{1}};
    if (byte >= 0x80)
      return std::pair{i, sjis_char_length(days.substr(i))};
  }
  return std::nullopt;
}

// Where the first control character of a title or name stands (white space
// and NUL end the field, so it is one of the others: ESC above all). No
// Shift_JIS trail byte is one.
std::optional<std::size_t> control_in(std::string_view field) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte < 0x20 || byte == 0x7f) return i;
  }
  return std::nullopt;
}

void add_marker_warning(std::vector<list_problem>& warnings, bool has_marker,
                        const problem_list& problems) {
  if (!has_marker && read_to_the_end(problems))
    warnings.push_back({problem_code::marker_missing, 0, 0, {}, 0, {}});
}

}  // namespace

std::vector<list_problem> channel_warnings(std::string_view text,
                                           const loaded_list<channel_table>& channels) {
  std::vector<list_problem> warnings;
  // By number, from -32768 up: the line that first gave it, or 0.
  std::vector<std::size_t> first_line(std::size_t{1} << 16, 0);
  for_each_loaded_line(text, channels.lines, [&](std::size_t, std::size_t number,
                                                  std::string_view line) {
    channel_entry entry;
    channel_layout at;
    parse_channel_line(line, entry, &at);
    const std::size_t length = number_length(line.substr(at.number));
    std::size_t& first = first_line[static_cast<std::size_t>(entry.number + 32768)];
    if (first != 0) {
      list_problem problem =
          problem_at(problem_code::channel_repeated, number, line, at.number, length);
      problem.earlier_line = first;
      warnings.push_back(std::move(problem));
    } else {
      first = number;
    }
    if (const auto control = control_in(entry.name(line)))
      warnings.push_back(problem_at(problem_code::control_character, number, line,
                                    at.name + *control, 1));
    // The name is one word; a second one is never shown.
    field_scanner rest(line.substr(0, line.find('\0')).substr(at.name + entry.name_size));
    rest.space();
    // kiro-import's mark is no word of the name, and is meant to be there.
    if (!rest.rest().empty() && !is_import_mark(rest.rest())) {
      std::string_view more = rest.rest();
      while (!more.empty() && is_ascii_space(more.back())) more.remove_suffix(1);
      const std::size_t more_at = at.name + entry.name_size + rest.offset();
      warnings.push_back(
          problem_at(problem_code::name_has_more_words, number, line, more_at, more.size()));
    }
  });
  add_marker_warning(warnings, channels.has_marker, channels.problems);
  return warnings;
}

std::vector<list_problem> programme_warnings(std::string_view text,
                                             const loaded_list<programme_table>& programmes,
                                             const channel_table* channels) {
  std::vector<list_problem> warnings;
  // Each programme by all it is listed with, and the line that first gave it.
  std::unordered_map<std::string, std::size_t> seen;
  for_each_loaded_line(text, programmes.lines, [&](std::size_t, std::size_t number,
                                                    std::string_view line) {
    programme_entry p;
    programme_layout at;
    parse_programme_line(line, p, &at);
    const auto warn = [&](problem_code code, std::size_t offset, std::size_t length) {
      warnings.push_back(problem_at(code, number, line, offset, length));
    };

    if (const auto control = control_in(p.title(line)))
      warn(problem_code::control_character, p.title_at + *control, 1);
    if (channels != nullptr && channels->first_with_number && !has_channel(*channels, p.channel))
      warn(problem_code::channel_undefined, at.channel, number_length(line.substr(at.channel)));

    const std::string_view days = line.substr(at.days, at.days_length);
    if (days.size() != 7) warn(problem_code::days_not_seven, at.days, days.size());
    // An O for an o is one mistake: the letter's warning says that day is off,
    // so a mask left empty by it is not a second one.
    const auto odd = odd_day_character(days);
    if (odd) warn(problem_code::days_letter, at.days + odd->first, odd->second);
    if ((p.days & 0x7f) == 0 && !odd) warn(problem_code::days_none, at.days, days.size());

    const short values[6] = {p.start_hour, p.start_minute, p.start_second,
                             p.end_hour,   p.end_minute,   p.end_second};
    for (int i = 0; i < 6; ++i) {
      const std::size_t length = number_length(line.substr(at.times[i]));
      if (i % 3 == 0 && values[i] < 0) warn(problem_code::hour_negative, at.times[i], length);
      if (i % 3 != 0 && (values[i] < 0 || values[i] > 59))
        warn(problem_code::minute_or_second_out_of_range, at.times[i], length);
    }
    const std::size_t times_end = at.times[5] + number_length(line.substr(at.times[5]));
    if (seconds_of_day(p.end_hour, p.end_minute, p.end_second) <=
        seconds_of_day(p.start_hour, p.start_minute, p.start_second))
      warn(problem_code::end_not_after_start, at.times[0], times_end - at.times[0]);

    const auto [earlier, first] = seen.emplace(programme_key(p.title(line), p), number);
    if (!first) {
      list_problem problem = problem_at(problem_code::programme_repeated, number, line, 0, 0);
      problem.earlier_line = earlier->second;
      warnings.push_back(std::move(problem));
    }
  });
  add_marker_warning(warnings, programmes.has_marker, programmes.problems);
  return warnings;
}
