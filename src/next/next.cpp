// kiro-next - kiro's listing at one reading of the clock, as a line, reminders or JSON.
#include "next/next.h"

#include <chrono>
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

// "%.2d:%.2d:%.2d" of three values, each with its sign.
std::string time_text(long hours, long minutes, long seconds) {
  char text[80];
  std::snprintf(text, sizeof text, "%.2ld:%.2ld:%.2ld", hours, minutes, seconds);
  return text;
}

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

// Days since 1970-01-01 and back, in the Gregorian calendar.
long days_of(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  return std::chrono::sys_days{date}.time_since_epoch().count();
}

std::chrono::year_month_day date_of(long days) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
}

// The local date and time `seconds` after the midnight that begins the date.
std::tm wall_time(int year, int month, int day, long seconds) {
  const long whole_days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const long rest = seconds - whole_days * 86400;
  const std::chrono::year_month_day date = date_of(days_of(year, month, day) + whole_days);
  std::tm wall{};
  wall.tm_year = static_cast<int>(date.year()) - 1900;
  wall.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  wall.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  wall.tm_hour = static_cast<int>(rest / 3600);
  wall.tm_min = static_cast<int>(rest % 3600 / 60);
  wall.tm_sec = static_cast<int>(rest % 60);
  return wall;
}

// 64 bits, as Windows' long has 32 and would not hold 2038.
long long seconds_since_epoch(const std::tm& fields) {
  return days_of(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday) * 86400LL +
         fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
}

// The offset from UTC, in seconds, that the C library's time zone gives the
// local time `local`, or nothing when it cannot say.
std::optional<long> utc_offset_at(std::tm local) {
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  const std::tm* utc = std::gmtime(&moment);
  if (utc == nullptr) return std::nullopt;
  return static_cast<long>(seconds_since_epoch(local) - seconds_since_epoch(*utc));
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
      .failed = next_failed_message(),
      .failure_status = 2,
      .usage_fault_text = usage_fault_line};
  return texts;
}

}  // namespace

std::vector<listed_programme> listed_at(const day_list& days, const std::tm& now) {
  const int now_seconds = seconds_of_day(now.tm_hour, now.tm_min, now.tm_sec);
  std::vector<listed_programme> listed;
  for_each_day_entry(days, [&](const day_entry& entry) {
    const entry_status status = status_at(*entry.programme, entry.next_day, now_seconds);
    if (status.state == air_state::ended) return;
    listed.push_back({entry.programme, entry.next_day, status.state == air_state::on_air,
                      status.countdown});
  });
  return listed;
}

std::vector<listed_programme> starting_within(const std::vector<listed_programme>& listed,
                                              int minutes) {
  std::vector<listed_programme> starting;
  for (const listed_programme& entry : listed)
    if (!entry.on_air && entry.countdown > 0 && entry.countdown <= minutes * 60L)
      starting.push_back(entry);
  return starting;
}

std::string countdown_text(long seconds) {
  return time_text(seconds / 3600, seconds % 3600 / 60, seconds % 60);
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
            sjis_of(time_left_word()) + ' ' + countdown_text(on_air->countdown);
  if (on_air != nullptr && next != nullptr) line += sjis_of(part_separator());
  if (next != nullptr)
    line += sjis_of(next_word()) + ' ' + title_and_channel(*next, days, channels) + ' ' +
            sjis_of(time_to_start_word()) + ' ' + countdown_text(next->countdown);
  return line;
}

std::string within_line(const listed_programme& entry, const day_list& days,
                        const channel_table& channels) {
  const programme_entry& p = *entry.programme;
  // The remainders with the sign of the value, as the listing takes them.
  return time_text(p.start_hour % 24, p.start_minute % 60, p.start_second % 60) + ' ' +
         title_and_channel(entry, days, channels) + ' ' + sjis_of(time_to_start_word()) + ' ' +
         countdown_text(entry.countdown);
}

std::string iso_date_time(int year, int month, int day, long seconds) {
  const std::tm wall = wall_time(year, month, day, seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", wall.tm_year + 1900,
                wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec);
  return text;
}

std::string iso_local_time(const std::tm& now, int next_day, int seconds) {
  const int year = now.tm_year + 1900, month = now.tm_mon + 1;
  const long from_midnight = seconds + (next_day == 1 ? 86400L : 0L);
  // The offset in force at that time, which a change of summer time can make
  // other than now's.
  std::optional<long> offset = utc_offset_at(wall_time(year, month, now.tm_mday, from_midnight));
  if (!offset) offset = utc_offset_at(now);
  const long minutes = (offset ? *offset : 0) / 60;
  const long magnitude = minutes < 0 ? -minutes : minutes;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", minutes < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return iso_date_time(year, month, now.tm_mday, from_midnight) + zone;
}

std::string json_report(const std::vector<listed_programme>& listed,
                        const std::vector<listed_programme>& shown, const day_list& days,
                        const channel_table& channels, const std::tm& now) {
  // The listing as kiro writes it without colour, from the same list at the same time.
  struct text_sink final : output_sink {
    std::string text;
    void write(std::string_view bytes) override { text.append(bytes); }
  } listing;
  show_day_list(days, channels, [&now] { return now; }, listing, listing_options{false});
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
    programme["start"] = iso_local_time(
        now, entry.next_day, seconds_of_day(p.start_hour, p.start_minute, p.start_second));
    programme["end"] = iso_local_time(now, entry.next_day,
                                      seconds_of_day(p.end_hour, p.end_minute, p.end_second));
    programme["on_air"] = entry.on_air;
    programme["countdown"] = entry.countdown;
    report["programmes"].push_back(std::move(programme));
  }
  return report.dump(-1, ' ', true) + '\n';
}

int run_next(int argc, const char* const* argv, const local_clock& clock, output_sink& out,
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
    const std::tm now = clock();
    const day_list days = build_day_list(pair.programmes.table, [&now] { return now; });
    const std::vector<listed_programme> listed = listed_at(days, now);
    const std::vector<listed_programme> starting =
        within ? starting_within(listed, *within) : listed;

    if (json) {
      run.out.write(json_report(listed, starting, days, channels, now));
    } else if (within) {
      for (const listed_programme& entry : starting)
        run.out.write(within_line(entry, days, channels) + '\n');
    } else {
      run.out.write(status_line(listed, days, channels) + '\n');
    }
    return run.delivered(within && starting.empty() ? 1 : 0);
  });
}
