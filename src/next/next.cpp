// kiro-next - kiro's listing at one reading of the clock, as a line, reminders or JSON.
#include "next/next.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "companion/entry.h"
#include "listing/listing.h"
#include "next/messages.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "report/problem_report.h"

namespace {

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

// A title or name for a line of text: a control character in it (ESC above
// all) would act on the terminal or the status bar, so it shows as ^ and a
// letter. Shift_JIS trail bytes are never below 0x40, so no character is cut.
std::string shown_text(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

// TITLE(NAME), cut as the listing cuts them, without its padding.
std::string title_and_channel(const listed_programme& entry, const day_list& days,
                              const channel_table& channels) {
  const programme_entry& p = *entry.programme;
  return shown_text(listed_title(p.title(days.text))) + '(' +
         shown_text(listed_channel_name(channel_name(channels, p.channel))) + ')';
}

// Seconds from 1970-01-01 00:00:00 on the local calendar of `now`'s date,
// `next_day` days on, and `seconds` of that day.
std::int64_t local_seconds(const std::tm& now, int next_day, int seconds) {
  return (days_from_civil(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday) + next_day) * 86400 +
         seconds;
}

// MINUTES of --within: digits alone, 1 to 1440 (a day).
std::optional<int> minutes_of(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int minutes = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    minutes = minutes * 10 + (c - '0');
  }
  if (minutes < 1 || minutes > 1440) return std::nullopt;
  return minutes;
}

std::string usage_fault_line(usage_fault fault, std::string_view argument) {
  if (fault == usage_fault::value_missing) return sjis_of(minutes_missing_text());
  return sjis_of(usage_error_text(fault == usage_fault::unknown_option ? next_fault::unknown_option
                                                                       : next_fault::extra_folder)) +
         ": " + ::quoted(shown_path(argument)) + '\n';
}

const companion_texts& next_texts() {
  static const companion_texts texts{
      .help = help_text(),
      .version = version_text(),
      .usage = usage_text(),
      .no_folder = no_folder_text(),
      .unreadable = unreadable_timetable_text(),
      .output_failed = output_failed_text(),
      .file_unwritable = {},
      .failed = next_failed_message(),
      .failed_unchanged = {},
      .failure_status = 2,
      .usage_fault_text = usage_fault_line};
  return texts;
}

}  // namespace

next_moment moment_at(std::int64_t instant) {
  // Wide enough for the nights a line's hours reach (up to 48:00:00 on the next
  // day); a time further off takes the offset the zone has at the span's end.
  return {instant, local_fields_of(instant),
          read_local_zone(instant - 2 * 86400, instant + 9 * 86400)};
}

next_moment moment_of_local(const std::tm& local) {
  return moment_at(local_instant(local_seconds(local, 0, seconds_of_day(local.tm_hour, local.tm_min,
                                                                        local.tm_sec))));
}

std::vector<listed_programme> listed_at(const day_list& days, const next_moment& now) {
  const std::tm& local = now.local;
  const int now_seconds = seconds_of_day(local.tm_hour, local.tm_min, local.tm_sec);
  std::vector<listed_programme> listed;
  for_each_day_entry(days, [&](const day_entry& entry) {
    const programme_entry& p = *entry.programme;
    const entry_status status = status_at(p, entry.next_day, now_seconds);
    if (status.state == air_state::ended) return;
    const int start = seconds_of_day(p.start_hour, p.start_minute, p.start_second);
    const int end = seconds_of_day(p.end_hour, p.end_minute, p.end_second);
    const std::int64_t starts = instant_of(now.zone, local_seconds(local, entry.next_day, start));
    std::int64_t ends = instant_of(now.zone, local_seconds(local, entry.next_day, end));
    // 23:30:00-00:30:00 ends after midnight, as a calendar entry of the line does.
    if (end <= start) ends = instant_of(now.zone, local_seconds(local, entry.next_day + 1, end));
    listed.push_back({entry.programme, entry.next_day, status.state == air_state::on_air,
                      status.countdown, starts, ends});
  });
  return listed;
}

std::vector<listed_programme> starting_within(const std::vector<listed_programme>& listed,
                                              int minutes, std::int64_t now) {
  std::vector<listed_programme> starting;
  for (const listed_programme& entry : listed)
    if (!entry.on_air && entry.starts > now && entry.starts - now <= minutes * 60L)
      starting.push_back(entry);
  return starting;
}

std::string status_line(const std::vector<listed_programme>& listed, const day_list& days,
                        const channel_table& channels) {
  const listed_programme* on_air = nullptr;
  const listed_programme* next = nullptr;
  for (const listed_programme& entry : listed) {
    if (entry.on_air) {
      if (on_air == nullptr) on_air = &entry;
    } else if (next == nullptr || entry.countdown < next->countdown) {
      // A programme of the night can start sooner than a later one of the
      // day, which the listing shows first.
      next = &entry;
    }
  }
  if (on_air == nullptr && next == nullptr) return sjis_of(nothing_left_line());
  std::string line;
  if (on_air != nullptr)
    line += sjis_of(on_air_word()) + ' ' + title_and_channel(*on_air, days, channels) + ' ' +
            sjis_of(time_left_word()) + ' ' + listed_countdown(on_air->countdown);
  if (on_air != nullptr && next != nullptr) line += sjis_of(part_separator());
  if (next != nullptr)
    line += sjis_of(next_word()) + ' ' + title_and_channel(*next, days, channels) + ' ' +
            sjis_of(time_to_start_word()) + ' ' + listed_countdown(next->countdown);
  return line;
}

std::string within_line(const listed_programme& entry, const day_list& days,
                        const channel_table& channels, std::int64_t now) {
  // Converted once: --within 1440 on a large timetable writes every line.
  static const std::string word = sjis_of(time_to_start_word());
  const programme_entry& p = *entry.programme;
  return listed_start(p) + ' ' +
         title_and_channel(entry, days, channels) + ' ' + word + ' ' +
         listed_countdown(static_cast<long>(entry.starts - now));
}

std::string iso_date_time(int year, int month, int day, long seconds) {
  const std::tm wall = civil_fields(days_from_civil(year, month, day) * 86400 + seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", wall.tm_year + 1900,
                wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec);
  return text;
}

std::string iso_local_time(std::int64_t instant, const local_zone& zone) {
  const int offset = offset_at(zone, instant);
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  char text[96];
  const std::tm wall = civil_fields(instant + offset);
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", wall.tm_year + 1900,
                wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec,
                offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

std::string json_report(const std::vector<listed_programme>& listed,
                        const std::vector<listed_programme>& shown, const day_list& days,
                        const channel_table& channels, const next_moment& now) {
  // The listing as kiro writes it without colour, from the same list at the same time.
  struct text_sink final : output_sink {
    std::string text;
    void write(std::string_view bytes) override { text.append(bytes); }
  } listing;
  show_day_list(days, channels, [&now] { return now.local; }, listing, listing_options{false});
  if (!listing.text.empty() && listing.text.back() == '\n') listing.text.pop_back();

  bool any_on_air = false;
  for (const listed_programme& entry : listed) any_on_air = any_on_air || entry.on_air;
  nlohmann::ordered_json report;
  report["text"] = cp932_to_utf8(status_line(listed, days, channels));
  report["tooltip"] = cp932_to_utf8(listing.text);
  report["class"] = any_on_air ? "on-air" : listed.empty() ? "none" : "coming";
  report["programmes"] = nlohmann::ordered_json::array();
  for (const listed_programme& entry : shown) {
    const programme_entry& p = *entry.programme;
    nlohmann::ordered_json programme;
    programme["title"] = cp932_to_utf8(p.title(days.text));
    programme["channel"] = cp932_to_utf8(channel_name(channels, p.channel));
    programme["start"] = iso_local_time(entry.starts, now.zone);
    programme["end"] = iso_local_time(entry.ends, now.zone);
    programme["on_air"] = entry.on_air;
    programme["countdown"] = entry.countdown;
    report["programmes"].push_back(std::move(programme));
  }
  return report.dump(-1, ' ', true) + '\n';
}

int run_next(int argc, const char* const* argv, const instant_clock& clock, output_sink& out,
             output_sink& err) {
  return run_companion(argc, argv, out, err, next_texts(), timetable_of(argc > 0 ? argv[0] : nullptr),
                       [&clock](companion_run& run) {
    std::optional<int> within;
    bool json = false;
    const std::vector<const char*> dir =
        run.arguments({{"--json"}, {"--within", true}}, 1, [&](std::string_view name, const char* value) {
          if (name == "--json") {
            json = true;
            return;
          }
          within = minutes_of(value);
          if (!within)
            run.usage_error(sjis_of(usage_error_text(next_fault::bad_minutes)) + ": " +
                            ::quoted(shown_path(value)) + '\n');
        });
    // Read as kiro reads them, stopping where kiro stops.
    const companion_run::timetable pair = run.load(run.folder(dir.empty() ? nullptr : dir[0]));
    const channel_table& channels = pair.channels.table;

    // One reading of the clock for the whole run, so that the line, the
    // listing and the programmes all speak of the same second.
    const next_moment now = moment_at(clock());
    const day_list days = build_day_list(pair.programmes.table, [&now] { return now.local; });
    const std::vector<listed_programme> listed = listed_at(days, now);
    const std::vector<listed_programme> starting =
        within ? starting_within(listed, *within, now.instant) : listed;

    if (json) {
      run.out.write(json_report(listed, starting, days, channels, now));
    } else if (within) {
      for (const listed_programme& entry : starting)
        run.out.write(within_line(entry, days, channels, now.instant) + '\n');
    } else {
      run.out.write(status_line(listed, days, channels) + '\n');
    }
    return run.delivered(within && starting.empty() ? 1 : 0);
  });
}
