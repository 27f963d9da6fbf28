// kiro-check - checking a timetable with kiro's own loaders, and the program around it.
#include "check/check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "check/full_width.h"
#include "check/messages.h"
#include "companion/entry.h"
#include "report/problem_report.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/shift_jis.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "schedule/warnings.h"

namespace {

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

// One file's problems, errors and warnings together, in line order.
struct file_report {
  std::vector<list_problem> problems;
  std::size_t errors = 0, warnings = 0;  // all of them, shown or not
  std::size_t errors_unshown = 0;        // those the loader only counted
};

// `kind`, `text` and `lines` are the list's, for the full-width forms that
// explain some of its problems.
file_report report_of(list_kind kind, std::string_view text, const std::vector<std::size_t>& lines,
                      problem_list loaded, std::vector<list_problem> warnings) {
  explain_full_width(kind, text, lines, loaded.items, warnings);
  file_report report;
  report.problems = loaded.items;
  report.errors_unshown = loaded.unreported;
  report.warnings = warnings.size();
  for (list_problem& warning : warnings) report.problems.push_back(std::move(warning));
  // A problem of the file as a whole that is a warning (no end marker) is about
  // its end, so it comes last.
  const auto place = [](const list_problem& p) {
    return p.line == 0 && level_of(p.code) == problem_level::warning
               ? std::numeric_limits<std::size_t>::max()
               : p.line;
  };
  std::stable_sort(report.problems.begin(), report.problems.end(),
                   [&](const list_problem& a, const list_problem& b) {
                     if (place(a) != place(b)) return place(a) < place(b);
                     return a.column < b.column;
                   });
  for (const list_problem& problem : loaded.items)
    if (level_of(problem.code) == problem_level::error) ++report.errors;
  report.errors += loaded.unreported;
  return report;
}

// The lines of a UTF-8 file's data, taken in increasing order.
class utf8_lines {
 public:
  explicit utf8_lines(std::string_view data) : rest_(data) {}

  // Line `number` (from 1), or nothing when the data has fewer lines or an
  // earlier one was asked for last.
  std::optional<std::string_view> line(std::size_t number) {
    while (number_ < number && next_dos_line(rest_, line_)) ++number_;
    if (number_ != number) return std::nullopt;
    return line_;
  }

 private:
  std::string_view rest_, line_;
  std::size_t number_ = 0;
};

// What was typed for a problem's text in a UTF-8 file: the same characters of
// the same line before Shift_JIS took some for others (〜 U+301C, — and −
// read as ～, ― and －), so that an editor's search finds them. Empty where
// they cannot be had.
std::string typed_text(utf8_lines& lines, const list_problem& problem) {
  if (problem.line == 0 || problem.column == 0 || problem.found.empty()) return {};
  const std::optional<std::string_view> line = lines.line(problem.line);
  if (!line) return {};
  std::string_view rest = *line;
  char32_t code = 0;
  for (std::size_t column = 1; column < problem.column; ++column) {
    const std::size_t length = utf8_char(rest, code);
    if (length == 0) return {};
    rest.remove_prefix(length);
  }
  std::size_t taken = 0;
  for (std::string_view found = problem.found; !found.empty();
       found.remove_prefix(sjis_char_length(found))) {
    const std::size_t length = utf8_char(rest.substr(taken), code);
    if (length == 0) return {};
    taken += length;
  }
  std::string typed(rest.substr(0, taken));
  return utf8_to_cp932(typed) == problem.found ? typed : std::string();
}

// Whether `out` shows its text as UTF-8, where what was typed in a UTF-8
// file can be quoted as it is.
bool shows_utf8(output_sink& out) { return as_sent(out, sjis_of("「")) == "「"; }

// `utf8` is the file's data when it was UTF-8, for the text of each problem
// as it was typed.
void write_report(const std::string& file, const file_report& report, std::string_view utf8,
                  output_sink& out) {
  const std::size_t shown = std::min(report.problems.size(), max_reported_problems);
  utf8_lines lines(utf8);
  const bool quote_typed = !utf8.empty() && shows_utf8(out);
  for (std::size_t i = 0; i < shown; ++i) {
    const list_problem& problem = report.problems[i];
    const std::string typed = quote_typed ? typed_text(lines, problem) : std::string();
    if (typed.empty()) {
      out.write(diagnostic(file, problem));
    } else {
      out.write(diagnostic_words(file, problem) + ": ");
      out.write_converted(quoted_utf8(typed));
      out.write("\n");
    }
  }
  std::size_t errors_left = report.errors_unshown, warnings_left = 0;
  for (std::size_t i = shown; i < report.problems.size(); ++i)
    ++(level_of(report.problems[i].code) == problem_level::error ? errors_left : warnings_left);
  if (errors_left + warnings_left > 0)
    out.write(file + ": " + sjis_of(more_problems_line(errors_left, warnings_left)) + '\n');
}

// A file saved as UTF-16 (Notepad's "Unicode", its byte-order mark first)
// that kiro fails on is named as such, rather than every line of it reported.
template <class Loaded>
void name_utf16(std::string_view text, Loaded& loaded) {
  if (!loaded.problems.has_error() ||
      !(text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff")))
    return;
  loaded.problems = {};
  loaded.problems.items.push_back({problem_code::file_utf16, 0, 0, {}, 0, {}});
  loaded.lines.clear();
}

}  // namespace

int check_folder(const std::string& folder, output_sink& out) {
  const std::string shown_folder = shown_path(folder);
  out.write(sjis_of(folder_label()) + shown_folder + '\n');
  const std::string chn_name = shown_folder + channel_file_name,
                    prg_name = shown_folder + programme_file_name;
  // Read as kiro reads them: the same loaders, every error kept.
  const list_text chn_text = read_list_text(folder + channel_file_name, true);
  auto channels = parse_channels(chn_text, report_mode::all_errors);
  name_utf16(chn_text.text, channels);
  const file_report chn = report_of(list_kind::channels, chn_text.text, channels.lines,
                                    channels.problems, channel_warnings(chn_text.text, channels));
  write_report(chn_name, chn, chn_text.utf8, out);

  const bool channels_loaded = !channels.problems.has_error();
  const list_text prg_text = read_list_text(folder + programme_file_name, true);
  auto programmes = parse_programmes(prg_text, report_mode::all_errors);
  name_utf16(prg_text.text, programmes);
  const file_report prg = report_of(
      list_kind::programmes, prg_text.text, programmes.lines, programmes.problems,
      programme_warnings(prg_text.text, programmes, channels_loaded ? &channels.table : nullptr));
  write_report(prg_name, prg, prg_text.utf8, out);
  if (!channels_loaded && !programmes.table.entries.empty())
    out.write(prg_name + ": " + sjis_of(note_word()) + ": " + sjis_of(channels_unchecked_line()) +
              '\n');

  const std::size_t errors = chn.errors + prg.errors;
  out.write(sjis_of(summary_line(errors, chn.warnings + prg.warnings)) + '\n');
  return errors == 0 ? 0 : 1;
}

int run_check(int argc, const char* const* argv, output_sink& out, output_sink& err) {
  return run_companion(argc, argv, out, err, check_texts(), timetable_of(argc > 0 ? argv[0] : nullptr),
                       [](companion_run& run) {
                         const std::vector<const char*> dir = run.arguments({}, 1, nullptr);
                         const std::string folder = run.folder(dir.empty() ? nullptr : dir[0]);
                         return run.delivered(check_folder(folder, run.out));
                       });
}
