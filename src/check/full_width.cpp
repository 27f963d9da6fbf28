// kiro-check - finding the full-width forms typed where a timetable needs ASCII.
#include "check/full_width.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "report/full_width.h"
#include "schedule/channels.h"
#include "schedule/fields.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"

namespace {

constexpr unsigned full_width_space = 0x8140;  // 　

bool is_full_width_digit(unsigned code) { return code >= 0x824f && code <= 0x8258; }

// A problem of one line, found in bytes of the line.
struct finding {
  problem_code code;
  std::size_t offset, length;
  std::optional<list_problem::day_reading> days = std::nullopt;
};

// The bytes from the first to the last character of line[begin, end) that
// `wanted` takes, or nothing. With `only`, nothing as well when a character
// beyond ASCII there is not one it takes.
template <class Wanted>
std::optional<finding> span_of(problem_code code, std::string_view line, std::size_t begin,
                               std::size_t end, Wanted wanted, bool only = false) {
  std::optional<finding> span;
  for (std::size_t at = begin, length = 0; at < end; at += length) {
    const unsigned code_at = sjis_char_at(line.substr(at), length);
    if (wanted(code_at)) {
      if (!span) span = finding{code, at, 0};
      span->length = at + length - span->offset;
    } else if (only && code_at >= 0x80) {
      return std::nullopt;
    }
  }
  return span;
}

// A part of a line with each full-width form made ASCII, and for each byte of
// it the byte of the line it came from (one more for its end).
struct ascii_text {
  std::string text;
  std::vector<std::size_t> from;
};

ascii_text made_ascii(std::string_view line, std::size_t begin) {
  ascii_text made;
  for (std::size_t at = begin, length = 0; at < line.size(); at += length) {
    const unsigned code = sjis_char_at(line.substr(at), length);
    const char ascii = code >= 0x80 ? ascii_of_full_width(code) : '\0';
    for (std::size_t k = 0; k < (ascii != '\0' ? 1 : length); ++k) {
      made.text += ascii != '\0' ? ascii : line[at + k];
      made.from.push_back(at + k);
    }
  }
  made.from.push_back(line.size());
  return made;
}

// Spaces around a hyphen between two numbers taken out, as guides write
// 19:00:00 ～ 19:54:00.
void join_spaced_hyphens(ascii_text& made) {
  std::string& text = made.text;
  const auto is_gap = [](char c) { return c == ' ' || c == '\t'; };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-') continue;
    std::size_t before = i, after = i + 1;
    while (before > 0 && is_gap(text[before - 1])) --before;
    while (after < text.size() && is_gap(text[after])) ++after;
    if ((before == i && after == i + 1) || before == 0 || !is_digit(text[before - 1]) ||
        after == text.size() || !is_digit(text[after]))
      continue;
    text.erase(i + 1, after - i - 1);
    made.from.erase(made.from.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    made.from.begin() + static_cast<std::ptrdiff_t>(after));
    text.erase(before, i - before);
    made.from.erase(made.from.begin() + static_cast<std::ptrdiff_t>(before),
                    made.from.begin() + static_cast<std::ptrdiff_t>(i));
    i = before;
  }
}

const auto is_space = [](unsigned code) { return code == full_width_space; };
const auto is_form = [](unsigned code) { return code >= 0x80 && ascii_of_full_width(code) != 0; };
// What has no place in the times: a form typed for ASCII, or a space.
const auto is_off_in_times = [](unsigned code) {
  return is_form(code) || code == ' ' || code == '\t';
};
const auto is_day_mark = [](unsigned code) { return day_mark_of_full_width(code) != 0; };

void add(std::vector<finding>& findings, const std::optional<finding>& found) {
  if (found) findings.push_back(*found);
}

// The end marker as a line that is not quite it: with spaces around it, in
// lower case or full width, wholly or in part (;END　, ；ｅｎｄ).
std::optional<finding> spoiled_marker(std::string_view line) {
  std::string text = made_ascii(line, 0).text;
  while (!text.empty() && is_ascii_space(text.back())) text.pop_back();
  const std::size_t start = text.find_first_not_of(" \t\v\f\r");
  if (start == std::string::npos) return std::nullopt;
  text.erase(0, start);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (text != list_end_marker) return std::nullopt;
  return finding{problem_code::marker_spoiled, 0, line.size()};
}

// A field the whole of which is found once any part of it is: a number or
// times is quoted and typed again whole.
std::optional<finding> whole(std::optional<finding> found, std::size_t begin, std::size_t end) {
  if (found) *found = finding{found->code, begin, end - begin};
  return found;
}

// What kiro makes of the days token line[token, end), whose marks (past any
// 　 before them) start at `marks`: the weekdays it lists, and those meant.
list_problem::day_reading reading_of_days(std::string_view line, std::size_t token,
                                          std::size_t marks, std::size_t end) {
  const auto weekdays = [](std::string_view days) {
    return static_cast<unsigned char>(parse_day_mask(days) & 0x7f);
  };
  return {weekdays(line.substr(token, end - token)),
          weekdays(half_width_of(line.substr(marks, end - marks), true))};
}

// The days' findings of a line with its reading: told once, on the last.
void add_days(std::vector<finding>& findings, std::optional<finding> space,
              std::optional<finding> marks, list_problem::day_reading reading) {
  if (marks) marks->days = reading;
  else if (space) space->days = reading;
  add(findings, space);
  add(findings, marks);
}

// A programme line the loader rejected: the first place after the title's
// start where a separator (ASCII white space, or 　) lets the rest read, with
// its full-width forms made ASCII.
std::vector<finding> rejected_programme_line(std::string_view line) {
  if (const auto marker = spoiled_marker(line)) return {*marker};
  field_scanner strict(line);
  strict.space();
  const std::size_t title_start = strict.offset();
  std::string_view title;
  if (!strict.token(title)) return {};
  const std::size_t title_end = strict.offset();
  std::vector<std::size_t> separators;
  for (std::size_t at = title_start, length = 0; at < title_end; at += length)
    if (sjis_char_at(line.substr(at), length) == full_width_space && at != title_start)
      separators.push_back(at);
  if (title_end < line.size()) separators.push_back(title_end);
  for (std::size_t tried = 0; tried < 2 * separators.size(); ++tried) {
    const std::size_t at = separators[tried / 2];
    ascii_text rest = made_ascii(line, at);
    // First as typed, then with the times' hyphen joined to them.
    if (tried % 2 == 1) join_spaced_hyphens(rest);
    const std::string candidate = "x" + rest.text;
    programme_entry entry;
    programme_layout layout;
    if (parse_programme_line(candidate, entry, &layout)) continue;
    // The candidate's bytes after its "x" are rest's.
    const auto back = [&](std::size_t offset) { return rest.from[offset - 1]; };
    const std::size_t channel = back(layout.channel);
    const std::size_t channel_end =
        back(layout.channel + number_length(std::string_view(candidate).substr(layout.channel)));
    const std::size_t days = back(layout.days), days_end = back(layout.days + layout.days_length);
    const std::size_t times = back(layout.times[0]);
    const std::size_t times_end =
        back(layout.times[5] + number_length(std::string_view(candidate).substr(layout.times[5])));
    std::vector<finding> findings;
    add(findings, span_of(problem_code::full_width_space_after_title, line, at, channel, is_space));
    add(findings, whole(span_of(problem_code::full_width_number, line, channel, channel_end, is_form),
                        channel, channel_end));
    std::size_t token = channel_end;
    while (token < days && is_ascii_space(line[token])) ++token;
    add_days(findings,
             span_of(problem_code::full_width_space_before_days, line, channel_end, days, is_space),
             span_of(problem_code::full_width_days, line, days, days_end, is_day_mark, true),
             reading_of_days(line, token, days, days_end));
    add(findings,
        span_of(problem_code::full_width_space_before_times, line, days_end, times, is_space));
    add(findings, whole(span_of(problem_code::full_width_time, line, times, times_end,
                                is_off_in_times),
                        times, times_end));
    return findings;
  }
  return {};
}

// A channel line the loader rejected: its number read with its full-width
// forms made ASCII.
std::vector<finding> rejected_channel_line(std::string_view line) {
  if (const auto marker = spoiled_marker(line)) return {*marker};
  field_scanner strict(line);
  strict.space();
  const ascii_text rest = made_ascii(line, strict.offset());
  channel_entry entry;
  channel_layout layout;
  if (parse_channel_line(rest.text, entry, &layout)) return {};
  const std::size_t number = rest.from[layout.number];
  const std::size_t number_end =
      rest.from[layout.number + number_length(std::string_view(rest.text).substr(layout.number))];
  std::vector<finding> findings;
  add(findings, span_of(problem_code::full_width_space_at_start, line, 0, number, is_space));
  add(findings, whole(span_of(problem_code::full_width_number, line, number, number_end, is_form),
                      number, number_end));
  add(findings, span_of(problem_code::full_width_space_before_name, line, number_end,
                        rest.from[layout.name], is_space));
  return findings;
}

// The run of characters `wanted` takes from `begin` on.
template <class Wanted>
std::optional<finding> run_from(problem_code code, std::string_view line, std::size_t begin,
                                Wanted wanted) {
  std::size_t end = begin;
  for (std::size_t length = 0; end < line.size() && wanted(sjis_char_at(line.substr(end), length));)
    end += length;
  if (end == begin) return std::nullopt;
  return finding{code, begin, end - begin};
}

std::vector<finding> loaded_programme_line(std::string_view line) {
  programme_entry entry;
  programme_layout at;
  if (parse_programme_line(line, entry, &at)) return {};
  std::vector<finding> findings;
  const std::size_t days_end = at.days + at.days_length;
  const auto space = run_from(problem_code::full_width_space_before_days, line, at.days, is_space);
  const std::size_t marks = space ? space->offset + space->length : at.days;
  add_days(findings, space,
           span_of(problem_code::full_width_days, line, marks, days_end, is_day_mark, true),
           reading_of_days(line, at.days, marks, days_end));
  // A second of one digit and a full-width one after it: 19:54:3０ lists as 19:54:03.
  const std::size_t times_end = at.times[5] + number_length(line.substr(at.times[5]));
  if (times_end == at.times[5] + 1) {
    const auto after = run_from(problem_code::full_width_after_times, line, times_end,
                                is_full_width_digit);
    if (after) add(findings, whole(after, at.times[0], after->offset + after->length));
  }
  return findings;
}

std::vector<finding> loaded_channel_line(std::string_view line) {
  channel_entry entry;
  channel_layout at;
  if (parse_channel_line(line, entry, &at)) return {};
  std::vector<finding> findings;
  add(findings, run_from(problem_code::full_width_space_before_name, line, at.name, is_space));
  // 1０ Sports: channel 1, named ０.
  const std::size_t number_end = at.number + number_length(line.substr(at.number));
  if (at.name == number_end) {
    const auto after = run_from(problem_code::full_width_after_number, line, number_end,
                                is_full_width_digit);
    if (after) add(findings, whole(after, at.number, after->offset + after->length));
  }
  return findings;
}

bool is_days_warning(problem_code code) {
  return code == problem_code::days_not_seven || code == problem_code::days_letter ||
         code == problem_code::days_none;
}

}  // namespace

void explain_full_width(list_kind kind, std::string_view text,
                        const std::vector<std::size_t>& loaded_lines,
                        std::vector<list_problem>& errors, std::vector<list_problem>& warnings) {
  std::unordered_set<std::size_t> rejected;
  for (const list_problem& problem : errors)
    if (problem.line != 0 && level_of(problem.code) == problem_level::error &&
        problem.code != problem_code::too_many_records)
      rejected.insert(problem.line);
  std::vector<list_problem> more_errors, more_warnings;
  std::unordered_set<std::size_t> explained, days_explained, name_explained;
  std::size_t next_loaded = 0;
  for_each_record(text, [&](std::size_t number, std::string_view line) {
    const bool loaded = next_loaded < loaded_lines.size() && loaded_lines[next_loaded] == number;
    if (loaded) ++next_loaded;
    if (!loaded && !rejected.contains(number)) return true;
    line = line.substr(0, line.find('\0'));
    const std::vector<finding> findings =
        kind == list_kind::programmes
            ? (loaded ? loaded_programme_line(line) : rejected_programme_line(line))
            : (loaded ? loaded_channel_line(line) : rejected_channel_line(line));
    // A rejected line keeps the loader's error unless a full-width form is why.
    const bool explains = loaded || std::any_of(findings.begin(), findings.end(), [](const finding& f) {
                            return level_of(f.code) == problem_level::error;
                          });
    if (findings.empty() || !explains) return true;
    if (!loaded) explained.insert(number);
    for (const finding& f : findings)
      if (f.code == problem_code::full_width_days ||
          f.code == problem_code::full_width_space_before_days)
        days_explained.insert(number);
    for (const finding& f : findings)
      if (f.code == problem_code::full_width_after_number) name_explained.insert(number);
    for (const finding& f : findings) {
      list_problem problem = problem_at(f.code, number, line, f.offset, f.length);
      problem.days = f.days;
      (level_of(f.code) == problem_level::error ? more_errors : more_warnings).push_back(problem);
    }
    return true;
  });
  std::erase_if(errors, [&](const list_problem& p) {
    return explained.contains(p.line) && level_of(p.code) == problem_level::error;
  });
  std::erase_if(warnings, [&](const list_problem& p) {
    return (days_explained.contains(p.line) && is_days_warning(p.code)) ||
           (name_explained.contains(p.line) && p.code == problem_code::name_has_more_words);
  });
  errors.insert(errors.end(), more_errors.begin(), more_errors.end());
  warnings.insert(warnings.end(), more_warnings.begin(), more_warnings.end());
}
