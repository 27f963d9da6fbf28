// kiro-ics - reading the timetable with kiro's own loaders and writing it as a calendar.
#include "ics/ics.h"

#include <charconv>
#include <string>

#include "companion/entry.h"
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

// The words in messages.cpp are UTF-8, and the warning below goes to `err` in CP932, so it is
// converted before it is written.
std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

// Takes a whole number from 0 to 10080 and nothing else: "15" gives 15, while "", "+15", "-1",
// "15m" and a number too large for an int give nothing.
std::optional<int> parse_minutes(std::string_view text) {
  int minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  // from_chars stops at the first character it cannot use without calling that an error, so "15m"
  // is refused only because `end` falls short of the text's end.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || minutes < 0 ||
      minutes > 10080)
    return std::nullopt;
  return minutes;
}

}  // namespace

// The lambda does this program's own work and its result is the exit status. argv[0] is looked at
// only when argc says there is one.
int run_ics(int argc, const char* const* argv, output_sink& out, output_sink& err) {
  return run_companion(argc, argv, out, err, ics_texts(), timetable_of(argc > 0 ? argv[0] : nullptr),
                       [](companion_run& run) {
    std::optional<std::string> file;
    std::optional<int> alarm;
    std::optional<std::int64_t> from_day;
    const std::vector<const char*> dir = run.arguments(
        {{"--alarm", true}, {"--from", true}, {"-o", true}}, 1,
        [&](std::string_view name, const char* value) {
          if (name == "--alarm") {
            alarm = parse_minutes(value);
            if (!alarm) run.bad_value(alarm_minutes_text(), value);
          } else if (name == "--from") {
            from_day = run.from_date(value);
          } else {
            file = file_argument(value);
          }
        });
    const std::string folder = run.folder(dir.empty() ? nullptr : dir[0]);
    const companion_run::timetable pair = run.load(folder);

    calendar_settings settings;
    settings.alarm_minutes = alarm;
    if (from_day) {
      settings.from_day = *from_day;
    } else {
      const std::int64_t now = seconds_since_epoch();
      // The day wanted is the local one, so the offset is added before dividing: at 20:00 UTC with
      // +0900 it is already tomorrow.
      const std::int64_t local = now + local_zone_state(now).offset;
      // Division rounds toward zero, so a moment before 1970 that is not exactly midnight needs
      // one day less: -1 gives 0 - 1 = -1, and -86400 gives -1 - 0.
      settings.from_day = local / 86400 - (local % 86400 < 0);
    }
    const std::optional<std::string> unknown = unknown_zone_setting();
    if (unknown) {
      // Only a warning: the run goes on and the calendar is still written.
      run.err.write(sjis_of(unknown_zone_text()) + ": " + quoted(shown_path(*unknown)) + '\n');
      run.err.flush();
    }
    // The span depends on the programmes and the first day, so both must be settled before the
    // zone is read.
    const zone_span span = calendar_zone_span(pair.programmes.table, settings.from_day);
    local_zone zone = read_local_zone(span.from, span.to);
    if (unknown) zone.name = "UTC";  // what the times are in, not the name mistyped
    // The file it replaces, when that is an earlier export: its events of lines
    // gone since are cancelled.
    file_bytes earlier;
    if (file && is_regular_file(*file)) earlier = read_file(*file);
    // settings.earlier is only a view, so `earlier` must outlive the call to calendar_text. The
    // old file also has to be read before deliver_document replaces it.
    if (earlier.status == file_status::ok) settings.earlier = earlier.bytes;
    const std::string calendar = calendar_text(pair.channels.table, pair.programmes.table, zone, settings);

    return run.deliver_document(file, calendar, folder);
  });
}
