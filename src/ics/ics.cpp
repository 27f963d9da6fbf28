// kiro-ics - reading the timetable with kiro's own loaders and writing it as a calendar.
#include "ics/ics.h"

#include <charconv>
#include <string>

#include "ics/calendar.h"
#include "ics/messages.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "platform/local_time.h"
#include "report/output_file.h"
#include "report/problem_report.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

namespace {

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

bool is_option(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

std::optional<int> parse_minutes(std::string_view text) {
  int minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || minutes < 0 ||
      minutes > 10080)
    return std::nullopt;
  return minutes;
}

// A file named on the command line in the system's path form: folder_argument's
// conversion, without the separator it adds for a folder.
std::string file_argument(const char* argument) {
  std::string path = folder_argument(argument);
  const std::string_view given = argument;
  if (!given.empty() && given.back() != '/' && given.back() != '\\') path.pop_back();
  return path;
}

// The first error of a file kiro cannot read, as kiro-check words it.
bool report_first_error(const std::string& file, const problem_list& problems, output_sink& err) {
  const list_problem* const first = problems.first_error();
  if (first == nullptr) return false;
  err.write(diagnostic(file, *first) + sjis_of(unreadable_timetable_text()));
  return true;
}

}  // namespace

int run_ics(int argc, const char* const* argv, output_sink& out, output_sink& err) {
  try {
    std::optional<std::string> folder_given, file;
    std::optional<int> alarm;
    std::optional<std::int64_t> from_day;
    bool options_done = false;
    const auto usage_error = [&](const std::string& what, std::string_view argument) {
      err.write(sjis_of(what) + ": " + quoted(shown_path(argument)) + '\n' + sjis_of(usage_text()));
      err.flush();
      return 2;
    };
    for (int i = 1; i < argc; ++i) {
      std::string_view argument = argv[i];
      if (!options_done && argument == "--") {
        options_done = true;
        continue;
      }
      if (!options_done && argument == "--help") {
        out.write(sjis_of(help_text()));
        return out.flush() ? 0 : 1;
      }
      if (!options_done && argument == "--version") {
        out.write(sjis_of(version_text()));
        return out.flush() ? 0 : 1;
      }
      if (options_done || !is_option(argument)) {
        if (folder_given) return usage_error(extra_folder_text(), argument);
        folder_given = folder_argument(argv[i]);
        continue;
      }
      // An option with its value: "--alarm 10", or "--alarm=10" for the long ones.
      std::string_view name = argument, value;
      const char* value_argument = nullptr;
      if (const std::size_t equals = argument.find('=');
          argument.starts_with("--") && equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
        value_argument = argv[i] + equals + 1;
      }
      if (name != "--alarm" && name != "--from" && (name != "-o" || value_argument != nullptr))
        return usage_error(unknown_option_text(), argument);
      if (value_argument == nullptr) {
        if (i + 1 == argc) {
          err.write(sjis_of(value_missing_text(name)) + sjis_of(usage_text()));
          err.flush();
          return 2;
        }
        value_argument = argv[++i];
        value = value_argument;
      }
      if (name == "--alarm") {
        alarm = parse_minutes(value);
        if (!alarm) return usage_error(alarm_minutes_text(), value);
      } else if (name == "--from") {
        from_day = parse_from_date(value);
        if (!from_day) return usage_error(from_date_text(), value);
      } else {
        file = file_argument(value_argument);
      }
    }

    const std::optional<std::string> folder =
        folder_given ? folder_given : timetable_directory(argc > 0 ? argv[0] : nullptr);
    if (!folder) {
      err.write(sjis_of(no_folder_text()));
      err.flush();
      return 1;
    }
    // A file cut short under the export, as it reads it, ends it with the same message.
    set_lost_data_message(as_sent(err, ics_failed_message()));
    const std::string shown_folder = shown_path(*folder);
    const auto channels = load_channels(*folder + "kiro.chn");
    if (report_first_error(shown_folder + "kiro.chn", channels.problems, err)) {
      err.flush();
      return 1;
    }
    const auto programmes = load_programmes(*folder + "kiro.prg");
    if (report_first_error(shown_folder + "kiro.prg", programmes.problems, err)) {
      err.flush();
      return 1;
    }

    calendar_settings settings;
    settings.alarm_minutes = alarm;
    if (from_day) {
      settings.from_day = *from_day;
    } else {
      const std::int64_t now = seconds_since_epoch();
      const std::int64_t local = now + local_zone_state(now).offset;
      settings.from_day = local / 86400 - (local % 86400 < 0);
    }
    const std::optional<std::string> unknown = unknown_zone_setting();
    if (unknown) {
      err.write(sjis_of(unknown_zone_text()) + ": " + quoted(shown_path(*unknown)) + '\n');
      err.flush();
    }
    const zone_span span = calendar_zone_span(programmes.table, settings.from_day);
    local_zone zone = read_local_zone(span.from, span.to);
    if (unknown) zone.name = "UTC";  // what the times are in, not the name mistyped
    // The file it replaces, when that is an earlier export: its events of lines
    // gone since are cancelled.
    file_bytes earlier;
    if (file && is_regular_file(*file)) earlier = read_file(*file);
    if (earlier.status == file_status::ok) settings.earlier = earlier.bytes;
    const std::string calendar = calendar_text(channels.table, programmes.table, zone, settings);

    if (file) {
      if (const std::optional<replace_failure> failure = write_output_file(*file, calendar, *folder)) {
        err.write(sjis_of(file_unwritable_text()) + ": " + quoted(shown_path(*file)) + ": " +
                  sjis_of(output_file_reason(*failure)) + '\n');
        err.flush();
        return 1;
      }
      return 0;
    }
    // The calendar is UTF-8 whatever the terminal's set: it goes as it is.
    out.write_converted(calendar);
    if (!out.flush()) {
      err.write(sjis_of(output_failed_text()));
      err.flush();
      return 1;
    }
    return 0;
  } catch (...) {
    out.flush();
    err.write(ics_failed_message());
    err.flush();
    return 1;
  }
}
