// kiro-next - kiro's listing at one reading of the clock, as a line, reminders or JSON.
#include "next/next.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "companion/entry.h"
#include "listing/airing.h"
#include "listing/listing.h"
#include "next/json_writer.h"
#include "next/messages.h"
#include "platform/encoding.h"
#include "platform/memory_hint.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "report/problem_report.h"

namespace {

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

// Appends TITLE(NAME), cut as the listing cuts them, without its padding.
void append_title_and_channel(std::string& out, const listed_programme& entry, const day_list& days,
                              const channel_table& channels) {
  const programme_entry& p = *entry.programme;
  append_shown_controls(out, listed_title(p.title(days.text)));
  out += '(';
  append_shown_controls(out, listed_channel_name(channel_name(channels, p.channel)));
  out += ')';
}

// Seconds from 1970-01-01 00:00:00 on the local calendar of `now`'s date,
// `next_day` days on, and `seconds` of that day.
std::int64_t local_seconds(const std::tm& now, int next_day, int seconds) {
  return (days_from_civil(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday) + next_day) * 86400 +
         seconds;
}

// A line's end in seconds from the midnight of its day: 23:30:00-00:30:00
// ends after midnight, as a calendar entry of the line does.
int end_from_midnight(const programme_entry& p) {
  const int start = seconds_of_day(p.start_hour, p.start_minute, p.start_second);
  const int end = seconds_of_day(p.end_hour, p.end_minute, p.end_second);
  return end <= start ? end + 86400 : end;
}

// A programme airing on the day that begins at `midnight` (seconds from
// 1970-01-01 00:00:00 on the local calendar), at its instants.
listed_programme placed(const programme_entry& p, std::int64_t midnight, const local_zone& zone) {
  listed_programme airing;
  airing.programme = &p;
  airing.starts =
      instant_of(zone, midnight + seconds_of_day(p.start_hour, p.start_minute, p.start_second));
  airing.ends = instant_of(zone, midnight + end_from_midnight(p));
  return airing;
}

// The entries come in the listing's order, their lines in file order: fetch
// ahead what the coming entries read, a line first, then its title, as the
// listing does.
void fetch_ahead(const std::vector<listed_programme>& listed, std::size_t i, std::string_view text) {
  if (i + 16 < listed.size()) prefetch_span(listed[i + 16].programme, sizeof(programme_entry));
  if (i + 8 < listed.size()) {
    const programme_entry& p = *listed[i + 8].programme;
    prefetch_span(text.data() + p.title_at, p.title_size + 1);
  }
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

// ISO 8601 local times as iso_local_time writes them, into a buffer of its own:
// a report writes two for each line.
class iso_times {
 public:
  explicit iso_times(const local_zone& zone) : zone_(zone) {}

  std::string_view of(std::int64_t instant) {
    const int offset = offset_at(zone_, instant);
    const std::tm wall = civil_fields(instant + offset);
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    put(0, 4, wall.tm_year + 1900);
    put(5, 2, wall.tm_mon + 1);
    put(8, 2, wall.tm_mday);
    put(11, 2, wall.tm_hour);
    put(14, 2, wall.tm_min);
    put(17, 2, wall.tm_sec);
    text_[19] = offset < 0 ? '-' : '+';
    put(20, 2, minutes / 60);
    put(23, 2, minutes % 60);
    return {text_, sizeof text_ - 1};
  }

 private:
  // `value` (0 or more) in the `width` digits from `at`, as "%0*d" writes one
  // that fits.
  void put(std::size_t at, std::size_t width, int value) {
    for (std::size_t i = at + width; i > at; value /= 10) text_[--i] = static_cast<char>('0' + value % 10);
  }

  const local_zone& zone_;
  char text_[26] = "0000-00-00T00:00:00+00:00";
};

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
  // Room for an entry of each line on both days: what is never written costs
  // no memory, and the list is never copied as it grows.
  listed.reserve(2 * days.order.size());
  const std::int64_t today = local_seconds(local, 0, 0);
  for_each_day_entry(days, [&](const day_entry& entry) {
    const entry_status status = status_at(*entry.programme, entry.next_day, now_seconds);
    if (status.state == air_state::ended) return;
    listed_programme airing =
        placed(*entry.programme, today + entry.next_day * std::int64_t{86400}, now.zone);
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
  const std::int64_t midnight = local_seconds(local, -1, 0);
  const std::tm yesterday = civil_fields(midnight);
  const day_list days = build_day_list(programmes, [&yesterday] { return yesterday; });
  for_each_day_entry(days, [&](const day_entry& entry) {
    // One that ends by midnight has ended: the clock is past it.
    if (entry.next_day != 0 || end_from_midnight(*entry.programme) <= 86400) return;
    listed_programme airing = placed(*entry.programme, midnight, now.zone);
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
  std::vector<listed_programme> airings = listed_at(days, now);
  const std::vector<listed_programme> night = night_before(programmes, now);
  airings.insert(airings.begin(), night.begin(), night.end());
  return airings;
}

bool starts_within(const listed_programme& entry, int minutes, std::int64_t now) {
  return !entry.on_air && entry.starts > now && entry.starts - now <= minutes * 60L;
}

std::vector<listed_programme> starting_within(const std::vector<listed_programme>& listed,
                                              int minutes, std::int64_t now) {
  std::vector<listed_programme> starting;
  for (const listed_programme& entry : listed)
    if (starts_within(entry, minutes, now)) starting.push_back(entry);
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
  if (on_air != nullptr) {
    line += sjis_of(on_air_word()) + ' ';
    append_title_and_channel(line, *on_air, days, channels);
    line += ' ' + sjis_of(time_left_word()) + ' ' + listed_countdown(on_air->countdown);
  }
  if (on_air != nullptr && next != nullptr) line += sjis_of(part_separator());
  if (next != nullptr) {
    line += sjis_of(next_word()) + ' ';
    append_title_and_channel(line, *next, days, channels);
    line += ' ' + sjis_of(time_to_start_word()) + ' ' + listed_countdown(next->countdown);
  }
  return line;
}

void append_within_line(std::string& out, const listed_programme& entry, const day_list& days,
                        const channel_table& channels, std::int64_t now) {
  // Converted once: --within 1440 on a large timetable writes every line.
  static const std::string word = sjis_of(time_to_start_word());
  out += listed_start(*entry.programme);
  out += ' ';
  append_title_and_channel(out, entry, days, channels);
  out += ' ';
  out += word;
  out += ' ';
  out += listed_countdown(static_cast<long>(entry.starts - now));
}

std::string iso_local_time(std::int64_t instant, const local_zone& zone) {
  return std::string(iso_times(zone).of(instant));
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

namespace {

// `kept` (what the listing keeps of a text for a field of `width` bytes) as
// the field shows it: controls as ^ and a letter, padded with spaces.
void write_field(json_writer& json, std::string_view kept, std::size_t width) {
  static constexpr std::string_view spaces = "                                        ";
  static_assert(spaces.size() == title_width);
  if (has_controls(kept)) {
    std::string field;
    append_field(field, shown_controls(kept), width);
    json.text(field);
    return;
  }
  json.text(kept);
  json.raw(spaces.substr(0, width - kept.size()));
}

// The tooltip's text, written into its string as the writer goes: the listing's
// header, then a line for each entry listed, each field as the listing pads it.
void write_tooltip(json_writer& json, const std::vector<listed_programme>& listed,
                   const day_list& days, const channel_table& channels, const next_moment& now) {
  const std::string left = sjis_of(time_left_word()), to_start = sjis_of(time_to_start_word());
  const std::string header = listing_header(now.local);
  json.text(std::string_view(header).substr(0, header.size() - 1));  // its newline goes before each line
  for (const listed_programme& entry : listed) {
    const programme_entry& p = *entry.programme;
    json.raw("\\n");
    write_field(json, listed_title(p.title(days.text)), title_width);
    json.raw("(");
    write_field(json, listed_channel_name(channel_name(channels, p.channel)), channel_width);
    json.raw(")");
    json.raw(listed_times(p));
    json.raw(" ");
    json.text(entry.on_air ? left : to_start);
    json.raw(" ");
    json.raw(listed_countdown(entry.countdown));
  }
}

}  // namespace

void json_report(const std::vector<listed_programme>& listed,
                 const std::vector<listed_programme>& shown, const programme_table& programmes,
                 const day_list& days, const channel_table& channels, const next_moment& now,
                 output_sink& out) {
  const std::vector<line_uid> uids = line_uids(programmes);

  bool any_on_air = false;
  for (const listed_programme& entry : listed) any_on_air = any_on_air || entry.on_air;
  json_writer json(out);
  json.raw("{");
  json.field("text", status_line(listed, days, channels));
  json.raw(",\"tooltip\":\"");
  write_tooltip(json, listed, days, channels, now);
  json.raw("\",");
  json.field("class", any_on_air ? "on-air" : listed.empty() ? "none" : "coming");
  json.raw(",");
  json.field("percentage", percentage_of(listed, now.instant));
  json.raw(",\"programmes\":[");
  // Times, numbers and UIDs are ASCII of our own making: they go in as they are.
  iso_times times(now.zone);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const listed_programme& entry = shown[i];
    const programme_entry& p = *entry.programme;
    json.raw(i == 0 ? "{\"title\":\"" : ",{\"title\":\"");
    json.text(p.title(days.text));
    json.raw("\",\"channel\":\"");
    json.text(channel_name(channels, p.channel));
    json.raw("\",\"channel_number\":");
    json.number(p.channel);
    json.raw(",\"start\":\"");
    json.raw(times.of(entry.starts));
    json.raw("\",\"end\":\"");
    json.raw(times.of(entry.ends));
    json.raw("\",\"start_epoch\":");
    json.number(entry.starts);
    json.raw(",\"end_epoch\":");
    json.number(entry.ends);
    json.raw(entry.on_air ? ",\"on_air\":true" : ",\"on_air\":false");
    json.raw(",\"countdown\":");
    json.number(entry.countdown);
    json.raw(entry.listed ? ",\"listed\":true" : ",\"listed\":false");
    json.raw(",\"id\":\"");
    const std::size_t line = static_cast<std::size_t>(entry.programme - programmes.entries.data());
    json.raw(uid_text_of(uids[line]).view());
    json.raw("\"}");
  }
  json.raw("]}\n");
  json.finish();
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
            if (!at) run.bad_value(at_time_text(), value);
          } else {
            within = minutes_of(value);
            if (!within) run.bad_value(within_minutes_text(), value);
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
    bool none_starting = true;
    if (json && within) {
      const std::vector<listed_programme> shown = starting_within(listed, *within, now.instant);
      none_starting = shown.empty();
      json_report(listed, shown, pair.programmes.table, days, channels, now, run.out);
    } else if (json) {
      json_report(listed, listed, pair.programmes.table, days, channels, now, run.out);
    } else if (within) {
      // The lines go out in blocks, as the listing's do.
      std::string block;
      for (std::size_t i = 0; i < listed.size(); ++i) {
        fetch_ahead(listed, i, days.text);
        const listed_programme& entry = listed[i];
        if (!starts_within(entry, *within, now.instant)) continue;
        append_within_line(block, entry, days, channels, now.instant);
        block += '\n';
        none_starting = false;
        if (block.size() >= 60000) {
          run.out.write(block);
          block.clear();
        }
      }
      run.out.write(block);
    } else {
      run.out.write(status_line(listed, days, channels) + '\n');
    }
    return run.delivered(within && none_starting ? 1 : 0);
  });
}
