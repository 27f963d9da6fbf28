// kiro-next - kiro's listing at one reading of the clock, as a line, reminders or JSON.
#include "next/next.h"

#include <cstdio>
#include <optional>
#include <unordered_map>
#include <string_view>

#include "companion/entry.h"
#include "listing/airing.h"
#include "listing/listing.h"
#include "next/messages.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "report/problem_report.h"

namespace {

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

// TITLE(NAME), cut as the listing cuts them, without its padding.
std::string title_and_channel(const listed_programme& entry, const day_list& days,
                              const channel_table& channels) {
  const programme_entry& p = *entry.programme;
  return shown_controls(listed_title(p.title(days.text))) + '(' +
         shown_controls(listed_channel_name(channel_name(channels, p.channel))) + ')';
}

// Seconds from 1970-01-01 00:00:00 on the local calendar of `now`'s date,
// `next_day` days on, and `seconds` of that day.
std::int64_t local_seconds(const std::tm& now, int next_day, int seconds) {
  return (days_from_civil(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday) + next_day) * 86400 +
         seconds;
}

// A programme airing on the day `day` days after `now`'s date, at its instants.
listed_programme placed(const programme_entry& p, const std::tm& now, int day,
                        const local_zone& zone) {
  const int start = seconds_of_day(p.start_hour, p.start_minute, p.start_second);
  const int end = seconds_of_day(p.end_hour, p.end_minute, p.end_second);
  listed_programme airing;
  airing.programme = &p;
  airing.starts = instant_of(zone, local_seconds(now, day, start));
  // 23:30:00-00:30:00 ends after midnight, as a calendar entry of the line does.
  airing.ends = instant_of(zone, local_seconds(now, end <= start ? day + 1 : day, end));
  return airing;
}

// MINUTES of --within: digits alone, leading zeros or not, 1 to 1440 (a day).
std::optional<int> minutes_of(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 4) return std::nullopt;
  int minutes = 0;
  for (const char c : text) minutes = minutes * 10 + (c - '0');
  if (minutes < 1 || minutes > 1440) return std::nullopt;
  return minutes;
}

// "NAME":"TEXT", for UTF-8 text from cp932_to_utf8. Every control and every
// character beyond ASCII is written as \uXXXX (a surrogate pair beyond U+FFFF),
// so the JSON is plain ASCII whatever the terminal's set.
void append_json_field(std::string& out, std::string_view name, std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto escaped = [&out](unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xf];
  };
  out += '"';
  out += name;
  out += "\":\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0x20 && lead < 0x7f) {
      if (lead == '"' || lead == '\\') out += '\\';
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const char* short_form = lead == '\b' ? "\\b" : lead == '\t' ? "\\t" : lead == '\n' ? "\\n"
                             : lead == '\f' ? "\\f" : lead == '\r' ? "\\r" : nullptr;
    if (short_form != nullptr) {
      out += short_form;
      ++i;
      continue;
    }
    // One character: its length from the lead byte, then its continuation bytes.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    unsigned code = length == 1 ? lead : lead & (0x7f >> length);
    std::size_t n = 1;
    for (; n < length && i + n < utf8.size(); ++n) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + n]);
      if ((next & 0xc0) != 0x80) break;
      code = (code << 6) | (next & 0x3f);
    }
    if (n < length) code = 0xfffd;  // cut short; the converter never writes one
    i += n;
    if (code > 0xffff) {
      escaped(0xd7c0 + (code >> 10));
      escaped(0xdc00 + (code & 0x3ff));
    } else {
      escaped(code);
    }
  }
  out += '"';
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
    const entry_status status = status_at(*entry.programme, entry.next_day, now_seconds);
    if (status.state == air_state::ended) return;
    listed_programme airing = placed(*entry.programme, local, entry.next_day, now.zone);
    airing.next_day = entry.next_day;
    airing.on_air = status.state == air_state::on_air;
    airing.countdown = status.countdown;
    listed.push_back(airing);
  });
  return listed;
}

std::vector<listed_programme> night_before(const programme_table& programmes,
                                           const next_moment& now) {
  const std::tm& local = now.local;
  std::vector<listed_programme> night;
  if (seconds_of_day(local.tm_hour, local.tm_min, local.tm_sec) >= day_boundary) return night;
  // The day before's own programmes, as kiro listed them then.
  const std::tm yesterday = civil_fields(local_seconds(local, -1, 0));
  const day_list days = build_day_list(programmes, [&yesterday] { return yesterday; });
  for_each_day_entry(days, [&](const day_entry& entry) {
    if (entry.next_day != 0) return;
    listed_programme airing = placed(*entry.programme, local, -1, now.zone);
    if (airing.ends <= now.instant) return;
    airing.on_air = airing.starts <= now.instant;
    airing.countdown = static_cast<long>((airing.on_air ? airing.ends : airing.starts) - now.instant);
    airing.listed = false;
    night.push_back(airing);
  });
  return night;
}

std::vector<listed_programme> airings_at(const programme_table& programmes, const day_list& days,
                                         const next_moment& now) {
  std::vector<listed_programme> airings = night_before(programmes, now);
  const std::vector<listed_programme> listed = listed_at(days, now);
  airings.insert(airings.end(), listed.begin(), listed.end());
  return airings;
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
    } else if (next == nullptr || entry.starts < next->starts) {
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

std::string tooltip_text(const std::vector<listed_programme>& listed, const day_list& days,
                         const channel_table& channels, const next_moment& now) {
  static const std::string left = sjis_of(time_left_word()), to_start = sjis_of(time_to_start_word());
  std::string text = listing_header(now.local);
  for (const listed_programme& entry : listed) {
    const programme_entry& p = *entry.programme;
    append_field(text, shown_controls(listed_title(p.title(days.text))), 40);
    text += '(';
    append_field(text, shown_controls(listed_channel_name(channel_name(channels, p.channel))), 12);
    text += ')';
    text += listed_times(p);
    text += ' ';
    text += entry.on_air ? left : to_start;
    text += ' ';
    text += listed_countdown(entry.countdown);
    text += '\n';
  }
  text.pop_back();
  return text;
}

int percentage_of(const std::vector<listed_programme>& listed, std::int64_t now) {
  for (const listed_programme& entry : listed) {
    if (!entry.on_air) continue;
    const std::int64_t length = entry.ends - entry.starts, done = now - entry.starts;
    if (length <= 0 || done <= 0) return 0;
    return done >= length ? 100 : static_cast<int>(done * 100 / length);
  }
  return 0;
}

std::string json_report(const std::vector<listed_programme>& listed,
                        const std::vector<listed_programme>& shown,
                        const programme_table& programmes, const day_list& days,
                        const channel_table& channels, const next_moment& now) {
  // Each line's copy number among the lines of its key, as kiro-ics counts them
  // for its UIDs: only for the lines shown.
  std::vector<int> copy(programmes.entries.size(), 0);
  for (const listed_programme& entry : shown)
    copy[static_cast<std::size_t>(entry.programme - programmes.entries.data())] = -1;
  {
    std::unordered_map<std::string, int> copies;
    for (std::size_t i = 0; i < programmes.entries.size(); ++i) {
      const programme_entry& p = programmes.entries[i];
      if (!ever_listed(p)) continue;
      const int n = ++copies[programme_key(title_of(programmes, p), p)];
      if (copy[i] != 0) copy[i] = n;
    }
  }

  bool any_on_air = false;
  for (const listed_programme& entry : listed) any_on_air = any_on_air || entry.on_air;
  std::string json = "{";
  append_json_field(json, "text", cp932_to_utf8(status_line(listed, days, channels)));
  json += ',';
  append_json_field(json, "tooltip", cp932_to_utf8(tooltip_text(listed, days, channels, now)));
  json += ',';
  append_json_field(json, "class", any_on_air ? "on-air" : listed.empty() ? "none" : "coming");
  json += ",\"percentage\":" + std::to_string(percentage_of(listed, now.instant));
  json += ",\"programmes\":[";
  for (const listed_programme& entry : shown) {
    const programme_entry& p = *entry.programme;
    if (&entry != shown.data()) json += ',';
    json += '{';
    append_json_field(json, "title", cp932_to_utf8(p.title(days.text)));
    json += ',';
    append_json_field(json, "channel", cp932_to_utf8(channel_name(channels, p.channel)));
    json += ",\"channel_number\":" + std::to_string(p.channel) + ',';
    append_json_field(json, "start", iso_local_time(entry.starts, now.zone));
    json += ',';
    append_json_field(json, "end", iso_local_time(entry.ends, now.zone));
    json += ",\"start_epoch\":" + std::to_string(entry.starts);
    json += ",\"end_epoch\":" + std::to_string(entry.ends);
    json += std::string(",\"on_air\":") + (entry.on_air ? "true" : "false");
    json += ",\"countdown\":" + std::to_string(entry.countdown);
    json += std::string(",\"listed\":") + (entry.listed ? "true" : "false") + ',';
    append_json_field(
        json, "id",
        event_uid(title_of(programmes, p), p,
                  copy[static_cast<std::size_t>(entry.programme - programmes.entries.data())]));
    json += '}';
  }
  json += "]}\n";
  return json;
}

std::optional<std::int64_t> at_time(std::string_view text,
                                    const std::function<std::int64_t()>& today) {
  const auto number = [&text](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() == 5 && text[2] == ':') {
    hour = number(0, 2), minute = number(3, 2);
    const std::tm date = local_fields_of(today());
    year = date.tm_year + 1900, month = date.tm_mon + 1, day = date.tm_mday;
  } else if (text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
             text[13] == ':' && text[16] == ':') {
    year = number(0, 4), month = number(5, 2), day = number(8, 2);
    hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (civil_from_days(days_from_civil(year, month, day)).day != day) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  return local_instant(days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                       second);
}

int run_next(int argc, const char* const* argv, const instant_clock& clock, output_sink& out,
             output_sink& err) {
  return run_companion(argc, argv, out, err, next_texts(), timetable_of(argc > 0 ? argv[0] : nullptr),
                       [&clock](companion_run& run) {
    std::optional<int> within;
    std::optional<std::int64_t> at;
    bool json = false;
    const std::vector<const char*> dir = run.arguments(
        {{"--json"}, {"--within", true}, {"--at", true}}, 1,
        [&](std::string_view name, const char* value) {
          if (name == "--json") {
            json = true;
          } else if (name == "--at") {
            at = at_time(value, clock);
            if (!at)
              run.usage_error(usage_line(usage_error_text(next_fault::bad_time), value));
          } else {
            within = minutes_of(value);
            if (!within)
              run.usage_error(usage_line(usage_error_text(next_fault::bad_minutes), value));
          }
        });
    // Read as kiro reads them, stopping where kiro stops.
    const companion_run::timetable pair = run.load(run.folder(dir.empty() ? nullptr : dir[0]));
    const channel_table& channels = pair.channels.table;

    // One reading of the clock for the whole run, so that the line, the
    // listing and the programmes all speak of the same second.
    const next_moment now = moment_at(at ? *at : clock());
    const day_list days = build_day_list(pair.programmes.table, [&now] { return now.local; });
    const std::vector<listed_programme> listed = airings_at(pair.programmes.table, days, now);
    const std::vector<listed_programme> starting =
        within ? starting_within(listed, *within, now.instant) : listed;

    if (json) {
      run.out.write(json_report(listed, starting, pair.programmes.table, days, channels, now));
    } else if (within) {
      for (const listed_programme& entry : starting)
        run.out.write(within_line(entry, days, channels, now.instant) + '\n');
    } else {
      run.out.write(status_line(listed, days, channels) + '\n');
    }
    return run.delivered(within && starting.empty() ? 1 : 0);
  });
}
