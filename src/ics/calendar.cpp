// kiro-ics - writing the timetable as weekly iCalendar events.
#include "ics/calendar.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "kiro_version.h"
#include "ics/messages.h"
#include "listing/airing.h"
#include "platform/encoding.h"

namespace {

constexpr const char* weekday_codes[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// "YYYYMMDDTHHMMSS", the local form of DATE-TIME.
std::string date_time(std::int64_t day, int second) {
  const civil_date date = civil_from_days(day);
  std::string year = std::to_string(date.year);
  year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
  return year + two(date.month) + two(date.day) + "T" + two(second / 3600) + two(second / 60 % 60) +
         two(second % 60);
}

// "+0900", or "-043000" for an offset with seconds.
std::string utc_offset(int seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const int magnitude = seconds < 0 ? -seconds : seconds;
  std::string text = sign + two(magnitude / 3600) + two(magnitude / 60 % 60);
  return magnitude % 60 == 0 ? text : text + two(magnitude % 60);
}

// A TZID the parameter holds without quotes: the zone's own name ("Asia/Tokyo",
// Windows' "Tokyo Standard Time"), any character a parameter cannot hold as '_'.
std::string tzid_of(const local_zone& zone) {
  std::string tzid;
  for (const char c : zone.name.empty() ? zone.at_start.abbreviation : zone.name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '_' || c == '-' || c == '+' || c == '.' || c == ' ';
    tzid += plain ? c : '_';
  }
  return tzid.empty() ? "Local" : tzid;
}

// "YYYYMMDDTHHMMSS" of seconds counted on a calendar from 1970-01-01 00:00:00.
std::string text_of(std::int64_t seconds) {
  return date_time(floor_div(seconds, day_seconds),
                   static_cast<int>(floor_mod(seconds, day_seconds)));
}

// The local time of an instant, in seconds on the local calendar.
std::int64_t local_of(const local_zone& zone, std::int64_t at) {
  return at + offset_at(zone, at);
}

// The instant a programme of this local time is on the air from: the first of a
// time the clock shows twice (as instant_of, which is how calendars read it),
// and of a time the clock skips, the moment it passes it, the change itself.
std::int64_t on_air_from(const local_zone& zone, std::int64_t local) {
  const std::int64_t at = instant_of(zone, local);
  if (local_of(zone, at) == local) return at;
  const auto after =
      std::upper_bound(zone.changes.begin(), zone.changes.end(), at,
                       [](std::int64_t t, const zone_change& change) { return t < change.at; });
  return after == zone.changes.begin() ? at : std::prev(after)->at;
}

// Whether the clock shows a local time once: not skipped, and not repeated when
// it is turned back. Calendars do not agree on which instant a repeated time is
// (the first, as RFC 5545 has it, or the second), nor on a skipped one.
bool shown_once(const local_zone& zone, std::int64_t local) {
  const std::vector<zone_change>& changes = zone.changes;
  std::size_t j = static_cast<std::size_t>(
      std::lower_bound(changes.begin(), changes.end(), local - 2 * day_seconds,
                       [](const zone_change& change, std::int64_t t) { return change.at < t; }) -
      changes.begin());
  int shown = 0;
  for (; j <= changes.size(); ++j) {
    const std::int64_t at = local - (j == 0 ? zone.at_start.offset : changes[j - 1].after.offset);
    const bool after_start = j == 0 || at >= changes[j - 1].at;
    if (after_start && (j == changes.size() || at < changes[j].at)) ++shown;
    if (j == changes.size() || changes[j].at > local + 2 * day_seconds) break;
  }
  return shown == 1;
}

// One change of the zone as a local date and time in the offset before it.
struct onset {
  std::int64_t day;
  int second;
};
onset onset_of(const zone_change& change) {
  const std::int64_t local = change.at + change.before.offset;
  return {floor_div(local, day_seconds), static_cast<int>(floor_mod(local, day_seconds))};
}

int days_in_month(int year, int month) {
  const std::int64_t first = days_from_civil(year, month, 1);
  return static_cast<int>(
      (month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, month + 1, 1)) -
      first);
}

// Seven days of a month that a yearly change falls within: from the `first`-th
// day on, or with `from_end`, the seven that end `first` - 1 days before the
// month's last (1: the last seven).
struct month_week {
  bool from_end = false;
  int first = 1;
  int first_day(int year, int month) const {
    return from_end ? days_in_month(year, month) - first - 5 : first;
  }
  bool holds(int year, int month, int day) const {
    const int from = first_day(year, month);
    return from >= 1 && from + 6 <= days_in_month(year, month) && day >= from && day <= from + 6;
  }
  // The BYDAY (and BYMONTHDAY) of a rule on this weekday within these days.
  std::string rule(const char* weekday) const {
    if (!from_end && first % 7 == 1) return "BYDAY=" + std::to_string(first / 7 + 1) + weekday;
    if (from_end && first == 1) return std::string("BYDAY=-1") + weekday;
    std::string days;
    for (int i = 0; i < 7; ++i)
      days += (i ? "," : "") + std::to_string(from_end ? -(first + 6) + i : first + i);
    return "BYMONTHDAY=" + days + ";BYDAY=" + weekday;
  }
};

// The week of the month a yearly change falls within in every year of
// `onsets` (one each, in consecutive years, of one month), on one weekday and
// at one time; nothing when there is none. Of several, the usual kinds of rule
// come first: the n-th weekday, the last, and those a day off either (a change
// at 24:00 or the evening before); then any other.
std::optional<month_week> yearly_week(const std::vector<onset>& onsets) {
  const int weekday = weekday_of(onsets.front().day);
  for (const onset& at : onsets)
    if (at.second != onsets.front().second || weekday_of(at.day) != weekday) return std::nullopt;
  std::vector<month_week> kinds = {{false, 1}, {false, 8},  {false, 15}, {false, 22},
                                   {true, 1},  {false, 2},  {false, 9},  {false, 16},
                                   {false, 23}, {false, 7}, {false, 14}, {false, 21}, {true, 2}};
  for (int first = 1; first <= 25; ++first) kinds.push_back({false, first});
  for (int first = 1; first <= 25; ++first) kinds.push_back({true, first});
  for (const month_week& kind : kinds) {
    const bool fits = std::all_of(onsets.begin(), onsets.end(), [&](const onset& at) {
      const civil_date date = civil_from_days(at.day);
      return kind.holds(date.year, date.month, date.day);
    });
    if (fits) return kind;
  }
  return std::nullopt;
}

std::string observance(const zone_state& before, const zone_state& after, const std::string& start,
                       const std::string& rule) {
  const char* kind = after.daylight ? "DAYLIGHT" : "STANDARD";
  std::string text = folded_line(std::string("BEGIN:") + kind) + folded_line("DTSTART:" + start);
  if (!rule.empty()) text += folded_line("RRULE:" + rule);
  text += folded_line("TZOFFSETFROM:" + utc_offset(before.offset)) +
          folded_line("TZOFFSETTO:" + utc_offset(after.offset));
  if (!after.abbreviation.empty())
    text += folded_line("TZNAME:" + escaped_text(after.abbreviation));
  return text + folded_line(std::string("END:") + kind);
}

// The wall-clock length of an airing, in seconds.
std::int64_t length_of(const airing& a) {
  return (a.end_day - a.start_day) * day_seconds + a.end_second - a.start_second;
}

// An airing whose times by the clock are not the ones a calendar gives it.
struct own_airing {
  std::int64_t local;       // its start as the weekly rule gives it, on the local calendar
  std::int64_t start, end;  // by the clock, seconds since 1970 UTC; equal when it is skipped
};

// The airings from `a`'s first on, starting before `airings_to` (local), that a
// change of the zone moves off the weekly event's times (calendars give each
// the weekly event's start, read as RFC 5545 reads local times, and its length
// in elapsed time), or whose start the clock does not show once. In order,
// each once.
std::vector<own_airing> airings_off_the_rule(const airing& a, const local_zone& zone,
                                             std::int64_t airings_to) {
  const std::int64_t length = length_of(a);
  std::vector<std::int64_t> days;
  for (const zone_change& change : zone.changes) {
    // The airings that are on the air within two days of the change.
    const std::int64_t local = change.at + change.before.offset;
    const std::int64_t first = floor_div(local - length - a.start_second, day_seconds) - 2;
    const std::int64_t last = floor_div(local - a.start_second, day_seconds) + 2;
    for (std::int64_t day = std::max(first, a.start_day); day <= last; ++day)
      if ((a.weekdays & (1u << weekday_of(day))) && day * day_seconds + a.start_second < airings_to)
        days.push_back(day);
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  std::vector<own_airing> found;
  for (const std::int64_t day : days) {
    const std::int64_t local = day * day_seconds + a.start_second;
    const std::int64_t calendars = instant_of(zone, local);
    const std::int64_t start = on_air_from(zone, local);
    const std::int64_t end = on_air_from(zone, local + length);
    if (start != calendars || end != calendars + length || !shown_once(zone, local))
      found.push_back({local, start, end});
  }
  return found;
}

// A length in elapsed time as DURATION gives it: "PT1H30M".
std::string duration_text(std::int64_t seconds) {
  std::string text = "PT";
  if (seconds >= 3600) text += std::to_string(seconds / 3600) + "H";
  if (seconds % 3600 >= 60) text += std::to_string(seconds % 3600 / 60) + "M";
  if (seconds % 60 != 0 || seconds == 0) text += std::to_string(seconds % 60) + "S";
  return text;
}

// RFC 7986 colours (CSS names), one a channel number, told apart at a glance.
constexpr const char* channel_colours[12] = {
    "steelblue", "darkorange", "seagreen",  "crimson",   "mediumpurple", "goldenrod",
    "teal",      "hotpink",    "olivedrab", "slateblue", "chocolate",    "dodgerblue"};

// The events of the file a calendar replaces, when kiro-ics wrote it.
struct earlier_event {
  std::string_view text;  // BEGIN:VEVENT to END:VEVENT, as written
  bool cancelled = false;
  long sequence = 0;
  std::string_view last_modified;
};
struct earlier_export {
  std::string tzid;
  std::vector<std::string> uids;  // in file order, each once
  std::map<std::string, std::vector<earlier_event>> events;
};

earlier_export read_earlier(std::string_view text) {
  earlier_export found;
  if (text.find("\r\nPRODID:-//kiro//kiro-ics ") == std::string_view::npos) return found;
  const char* event_start = nullptr;
  earlier_event event;
  std::string uid;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    end = end == std::string_view::npos ? text.size() : end + 2;
    const std::string_view line = text.substr(at, end - at);
    const auto value = [&](std::string_view name) {
      return line.substr(name.size(), line.size() - name.size() - (line.ends_with("\r\n") ? 2 : 0));
    };
    if (line.starts_with("BEGIN:VEVENT")) {
      event_start = line.data();
      event = {};
      uid.clear();
    } else if (line.starts_with("TZID:") && event_start == nullptr) {
      found.tzid = value("TZID:");
    } else if (event_start != nullptr && line.starts_with("UID:")) {
      uid = value("UID:");
    } else if (event_start != nullptr && line.starts_with("SEQUENCE:")) {
      event.sequence = std::atol(std::string(value("SEQUENCE:")).c_str());
    } else if (event_start != nullptr && line.starts_with("STATUS:")) {
      event.cancelled = value("STATUS:") == "CANCELLED";
    } else if (event_start != nullptr && line.starts_with("LAST-MODIFIED:")) {
      event.last_modified = value("LAST-MODIFIED:");
    } else if (event_start != nullptr && line.starts_with("END:VEVENT")) {
      event.text = std::string_view(event_start, static_cast<std::size_t>(line.data() + line.size() - event_start));
      event_start = nullptr;
      if (uid.ends_with("@kiro")) {
        std::vector<earlier_event>& events = found.events[uid];
        if (events.empty()) found.uids.push_back(uid);
        events.push_back(event);
      }
    }
    at = end;
  }
  return found;
}

// An event without the lines that say when and how often it was revised.
std::string without_stamps(std::string_view text) {
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    end = end == std::string_view::npos ? text.size() : end + 2;
    const std::string_view line = text.substr(at, end - at);
    if (!line.starts_with("DTSTAMP:") && !line.starts_with("SEQUENCE:") &&
        !line.starts_with("LAST-MODIFIED:"))
      kept += line;
    at = end;
  }
  return kept;
}

// An event of an earlier export written again as cancelled, in the zone of this
// one, without its alarm.
std::string cancelled_event(std::string_view text, long sequence, const std::string& stamp,
                            const std::string& old_tzid, const std::string& tzid) {
  std::vector<std::string> lines;  // unfolded
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view physical = text.substr(at, end - at);
    if (physical.starts_with(" ") && !lines.empty())
      lines.back() += physical.substr(1);
    else
      lines.emplace_back(physical);
    at = end + 2;
  }
  std::string out;
  bool in_alarm = false;
  for (std::string& line : lines) {
    if (line == "BEGIN:VALARM") in_alarm = true;
    if (in_alarm) {
      in_alarm = line != "END:VALARM";
      continue;
    }
    if (line.starts_with("DTSTAMP:") || line.starts_with("SEQUENCE:") ||
        line.starts_with("LAST-MODIFIED:") || line.starts_with("STATUS:"))
      continue;
    if (line == "END:VEVENT")
      out += folded_line("STATUS:CANCELLED") + folded_line("SEQUENCE:" + std::to_string(sequence)) +
             folded_line("LAST-MODIFIED:" + stamp);
    if (const std::size_t zone = line.find(";TZID=" + old_tzid + ":");
        !old_tzid.empty() && zone != std::string::npos && zone < line.find(':'))
      line.replace(zone + 6, old_tzid.size(), tzid);
    out += folded_line(line);
    if (line.starts_with("UID:")) out += folded_line("DTSTAMP:" + stamp);
  }
  return out;
}

// Seconds since 1970 UTC of "YYYYMMDDTHHMMSSZ", or nothing.
std::optional<std::int64_t> utc_time_of(std::string_view text) {
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
  int fields[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    if (i == 3) ++at;  // the T
    for (int k = 0; k < widths[i]; ++k, ++at) {
      if (text[at] < '0' || text[at] > '9') return std::nullopt;
      fields[i] = fields[i] * 10 + (text[at] - '0');
    }
  }
  return days_from_civil(fields[0], fields[1], fields[2]) * day_seconds + fields[3] * 3600 +
         fields[4] * 60 + fields[5];
}

}  // namespace

std::string escaped_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == ';' || c == ',')
      out.append(1, '\\').append(1, c);
    else if (c == '\n')
      out += "\\n";
    else if (byte < 0x20 || byte == 0x7f)
      out += "\xe3\x80\x93";  // 〓
    else
      out += c;
  }
  return out;
}

std::string folded_line(std::string_view line) {
  std::string out;
  std::size_t room = 75;
  while (line.size() > room) {
    std::size_t cut = room;
    // Back to the start of the character the cut would fall in.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;
    if (cut == 0) cut = room;  // not UTF-8: no character to keep whole
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    room = 74;  // after the space that marks a continuation
  }
  return out.append(line).append("\r\n");
}

zone_span calendar_zone_span(const programme_table& programmes, std::int64_t from_day) {
  const int year = civil_from_days(from_day).year;
  zone_span span;
  span.from = days_from_civil(year - 1, 1, 1) * day_seconds;
  span.airings_to = days_from_civil(year + 4, 1, 1) * day_seconds;
  std::int64_t longest = 0;
  for (const programme_entry& p : programmes.entries)
    longest = std::max(longest, length_of(airing_of(p, from_day)));
  span.to = span.airings_to + longest + 2 * day_seconds;
  return span;
}

std::string time_zone_component(const local_zone& zone, std::string& tzid) {
  tzid = tzid_of(zone);
  std::string text = folded_line("BEGIN:VTIMEZONE") + folded_line("TZID:" + tzid);
  // The state at the start holds from the start, or from 1970 when the span
  // starts later: no event comes before the span.
  const std::int64_t held_from = zone.span_from < 0 ? zone.span_from + zone.at_start.offset : 0;
  text += observance(zone.at_start, zone.at_start, text_of(held_from), "");
  // Changes of the same kind (the same offsets, the same month and time) that
  // come once a year are one observance with a yearly rule, when one is true
  // of every year; any other change is an observance of its own.
  std::map<std::tuple<int, int, bool, std::string, int, int>, std::vector<std::size_t>> kinds;
  for (std::size_t i = 0; i < zone.changes.size(); ++i) {
    const zone_change& change = zone.changes[i];
    const onset at = onset_of(change);
    kinds[{change.before.offset, change.after.offset, change.after.daylight,
           change.after.abbreviation, civil_from_days(at.day).month, at.second}]
        .push_back(i);
  }
  std::vector<std::string> rule_of(zone.changes.size());
  std::vector<bool> in_rule(zone.changes.size(), false);
  for (const auto& [kind, members] : kinds) {
    if (members.size() < 3) continue;
    std::vector<onset> onsets;
    for (const std::size_t member : members) onsets.push_back(onset_of(zone.changes[member]));
    bool yearly = true;
    for (std::size_t k = 1; k < onsets.size(); ++k)
      yearly = yearly && civil_from_days(onsets[k].day).year ==
                             civil_from_days(onsets[k - 1].day).year + 1;
    const std::optional<month_week> week = yearly ? yearly_week(onsets) : std::nullopt;
    if (!week) continue;
    const civil_date first = civil_from_days(onsets.front().day);
    std::string& rule = rule_of[members.front()];
    rule = "FREQ=YEARLY;BYMONTH=" + std::to_string(first.month) + ";" +
           week->rule(weekday_codes[weekday_of(onsets.front().day)]);
    // A rule whose next change would have come within the span read has been
    // given up.
    const civil_date last = civil_from_days(onsets.back().day);
    const int weekday = weekday_of(onsets.back().day);
    std::int64_t next_day = days_from_civil(last.year + 1, last.month, week->first_day(last.year + 1, last.month));
    while (weekday_of(next_day) != weekday) ++next_day;
    const zone_change& final_change = zone.changes[members.back()];
    if (next_day * day_seconds + onsets.back().second - final_change.before.offset < zone.span_to)
      // A day after the last, as some readers take UNTIL for a local time.
      rule += ";UNTIL=" + text_of(final_change.at + day_seconds) + "Z";
    for (const std::size_t member : members) in_rule[member] = true;
  }
  for (std::size_t i = 0; i < zone.changes.size(); ++i) {
    if (in_rule[i] && rule_of[i].empty()) continue;  // a later change of a yearly rule
    const onset at = onset_of(zone.changes[i]);
    text += observance(zone.changes[i].before, zone.changes[i].after, date_time(at.day, at.second),
                       rule_of[i]);
  }
  return text + folded_line("END:VTIMEZONE");
}

std::string calendar_text(const channel_table& channels, const programme_table& programmes,
                          const local_zone& zone, const calendar_settings& settings) {
  std::string tzid;
  const std::string zone_text = time_zone_component(zone, tzid);
  const std::string name = escaped_text(calendar_name_text());
  std::string text = folded_line("BEGIN:VCALENDAR") + folded_line("VERSION:2.0") +
                     folded_line("PRODID:-//kiro//kiro-ics " KIRO_VERSION "//JA") +
                     folded_line("CALSCALE:GREGORIAN") + folded_line("NAME:" + name) +
                     folded_line("X-WR-CALNAME:" + name) +
                     folded_line("REFRESH-INTERVAL;VALUE=DURATION:P1D") +
                     folded_line("X-PUBLISHED-TTL:P1D") + zone_text;
  // The revision this export makes: its first day, from its local midnight.
  const long revision = static_cast<long>(settings.from_day);
  const std::int64_t revised = on_air_from(zone, settings.from_day * day_seconds);
  const std::string stamp = text_of(revised) + "Z";
  const std::int64_t airings_to = calendar_zone_span(programmes, settings.from_day).airings_to;
  const earlier_export earlier = read_earlier(settings.earlier);

  const std::vector<line_uid> uids = line_uids(programmes);
  std::set<std::string> written;  // the UIDs of this export
  for (std::size_t line = 0; line < programmes.entries.size(); ++line) {
    const programme_entry& p = programmes.entries[line];
    if (!ever_listed(p)) continue;
    const std::string_view title = title_of(programmes, p);
    const std::string uid(uid_text_of(uids[line]).view());
    written.insert(uid);

    const airing a = airing_of(p, settings.from_day);
    const std::int64_t length = length_of(a);
    std::string days;
    for (int d = 0; d < 7; ++d)
      if (a.weekdays & (1u << d)) days += (days.empty() ? "" : ",") + std::string(weekday_codes[d]);
    const std::string summary = escaped_text(cp932_to_utf8(title));
    const std::string channel = escaped_text(cp932_to_utf8(channel_name(channels, p.channel)));
    const std::string colour = channel_colours[floor_mod(p.channel, 12)];
    const std::string in_zone = ";TZID=" + tzid + ":";

    const std::int64_t first_local = a.start_day * day_seconds + a.start_second;
    // Calendars give every airing the first one's length in elapsed time: the
    // weekly event ends that long after its start; DURATION says so where
    // calendars could read the start or the end as another instant.
    const std::int64_t end_local = local_of(zone, instant_of(zone, first_local) + length);
    const std::string master_end = shown_once(zone, first_local) && shown_once(zone, end_local)
                                       ? "DTEND" + in_zone + text_of(end_local)
                                       : "DURATION:" + duration_text(length);
    const std::vector<own_airing> own = airings_off_the_rule(a, zone, airings_to);
    std::string skipped;
    for (const own_airing& o : own)
      if (o.start == o.end) skipped += (skipped.empty() ? "" : ",") + text_of(o.local);

    // An instant as a DATE-TIME value: in the zone, or in UTC where the clock
    // shows its time twice.
    const auto time_of = [&](std::int64_t at) {
      const std::int64_t local = local_of(zone, at);
      return shown_once(zone, local) ? in_zone + text_of(local) : ":" + text_of(at) + "Z";
    };
    // One VEVENT: the weekly one, or one airing of it on its own (`o`).
    const auto event = [&](const own_airing* o, const std::string* sequence) {
      std::string lines = folded_line("BEGIN:VEVENT") + folded_line("UID:" + uid);
      if (sequence) lines += folded_line("DTSTAMP:" + stamp);
      if (o) {
        lines += folded_line("RECURRENCE-ID" + in_zone + text_of(o->local)) +
                 folded_line("DTSTART" + time_of(o->start)) + folded_line("DTEND" + time_of(o->end));
      } else {
        lines += folded_line("DTSTART" + in_zone + text_of(first_local)) + folded_line(master_end) +
                 folded_line("RRULE:FREQ=WEEKLY;BYDAY=" + days);
        if (!skipped.empty()) lines += folded_line("EXDATE" + in_zone + skipped);
      }
      lines += folded_line("SUMMARY:" + summary) + folded_line("LOCATION:" + channel) +
               folded_line("CATEGORIES:" + channel) + folded_line("COLOR:" + colour) +
               folded_line("TRANSP:TRANSPARENT");
      if (sequence)
        lines += folded_line("SEQUENCE:" + *sequence) + folded_line("LAST-MODIFIED:" + stamp);
      if (settings.alarm_minutes) {
        lines += folded_line("BEGIN:VALARM") + folded_line("ACTION:DISPLAY") +
                 folded_line("DESCRIPTION:" + summary) +
                 folded_line("TRIGGER:-PT" + std::to_string(*settings.alarm_minutes) + "M") +
                 folded_line("END:VALARM");
      }
      return lines + folded_line("END:VEVENT");
    };
    const auto events = [&](const std::string* sequence) {
      std::string lines = event(nullptr, sequence);
      for (const own_airing& o : own)
        if (o.start != o.end) lines += event(&o, sequence);
      return lines;
    };

    std::string sequence = std::to_string(revision);
    if (const auto found = earlier.events.find(uid); found != earlier.events.end()) {
      // The same events as the earlier export's keep what it said of them.
      std::string before;
      long highest = 0;
      bool cancelled = false;
      for (const earlier_event& e : found->second) {
        before += without_stamps(e.text);
        highest = std::max(highest, e.sequence);
        cancelled = cancelled || e.cancelled;
      }
      if (!cancelled && before == events(nullptr)) {
        for (const earlier_event& e : found->second) text += e.text;
        continue;
      }
      sequence = std::to_string(std::max(revision, highest + 1));
    }
    text += events(&sequence);
  }

  // The earlier export's events of lines no longer there, cancelled; those it
  // had cancelled already, for four weeks after.
  for (const std::string& uid : earlier.uids) {
    if (written.count(uid)) continue;
    const std::vector<earlier_event>& events = earlier.events.at(uid);
    const bool cancelled = std::all_of(events.begin(), events.end(),
                                       [](const earlier_event& e) { return e.cancelled; });
    long highest = 0;
    for (const earlier_event& e : events) highest = std::max(highest, e.sequence);
    for (const earlier_event& e : events) {
      if (!cancelled) {
        text += cancelled_event(e.text, std::max(revision, highest + 1), stamp, earlier.tzid, tzid);
        continue;
      }
      const std::optional<std::int64_t> when = utc_time_of(e.last_modified);
      if (when && *when >= revised - 28 * day_seconds)
        text += cancelled_event(e.text, e.sequence, std::string(e.last_modified), earlier.tzid, tzid);
    }
  }
  return text + folded_line("END:VCALENDAR");
}
