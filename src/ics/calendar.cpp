// kiro-ics - writing the timetable as weekly iCalendar events.
#include "ics/calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>
#include <vector>

#include "kiro_version.h"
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

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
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

// The BYDAY values a yearly rule could give this onset: its weekday's place in
// the month ("2SU"), while it is among the first four, and "-1SU" when it is the
// month's last.
std::vector<std::string> yearly_rule_days(const onset& at) {
  const civil_date date = civil_from_days(at.day);
  const std::string code = weekday_codes[weekday_of(at.day)];
  std::vector<std::string> days;
  if (date.day <= 28) days.push_back(std::to_string((date.day - 1) / 7 + 1) + code);
  if (date.day + 7 > days_in_month(date.year, date.month)) days.push_back("-1" + code);
  return days;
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

// An airing that a change of the zone falls within: its start by the clock
// (seconds since 1970), and how far the change moves the clock.
struct crossing {
  std::int64_t start;
  int offset_change;
};

// The airings from the first on that a change the zone has within the span read
// falls within, in order.
std::vector<crossing> airings_across_changes(const airing& a, const local_zone& zone) {
  const std::int64_t length =
      (a.end_day - a.start_day) * day_seconds + a.end_second - a.start_second;
  std::vector<crossing> found;
  for (const zone_change& change : zone.changes) {
    // The clock in the offset before the change, and after it.
    const auto utc_of = [&](std::int64_t local) {
      const std::int64_t before = local - change.before.offset;
      return before < change.at ? before : local - change.after.offset;
    };
    const std::int64_t change_day = floor_div(change.at + change.before.offset, day_seconds);
    for (std::int64_t day = change_day - length / day_seconds - 1; day <= change_day; ++day) {
      if (day < a.start_day || !(a.weekdays & (1u << weekday_of(day)))) continue;
      const std::int64_t start = day * day_seconds + a.start_second;
      if (utc_of(start) < change.at && utc_of(start + length) > change.at)
        found.push_back({start, change.after.offset - change.before.offset});
    }
  }
  return found;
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

std::string time_zone_component(const local_zone& zone, std::string& tzid) {
  tzid = tzid_of(zone);
  std::string text = folded_line("BEGIN:VTIMEZONE") + folded_line("TZID:" + tzid);
  if (zone.changes.empty()) {
    return text + observance(zone.at_start, zone.at_start, "19700101T000000", "") +
           folded_line("END:VTIMEZONE");
  }
  // Changes of the same kind (the same offsets, the same month) that come once
  // a year, by the same weekday of the month at the same time, are one
  // observance with a yearly rule; any other change is an observance of its own.
  std::map<std::tuple<int, int, bool, std::string, int>, std::vector<std::size_t>> kinds;
  for (std::size_t i = 0; i < zone.changes.size(); ++i) {
    const zone_change& change = zone.changes[i];
    const int month = civil_from_days(onset_of(change).day).month;
    kinds[{change.before.offset, change.after.offset, change.after.daylight,
           change.after.abbreviation, month}]
        .push_back(i);
  }
  std::vector<std::string> rule_of(zone.changes.size());
  std::vector<bool> in_rule(zone.changes.size(), false);
  for (const auto& [kind, members] : kinds) {
    if (members.size() < 3) continue;
    const onset first = onset_of(zone.changes[members.front()]);
    std::vector<std::string> common = yearly_rule_days(first);
    int year = civil_from_days(first.day).year;
    bool yearly = true;
    for (std::size_t k = 1; k < members.size() && yearly; ++k) {
      const onset at = onset_of(zone.changes[members[k]]);
      yearly = at.second == first.second && civil_from_days(at.day).year == ++year;
      const std::vector<std::string> days = yearly_rule_days(at);
      std::erase_if(common, [&](const std::string& d) {
        return std::find(days.begin(), days.end(), d) == days.end();
      });
    }
    if (!yearly || common.empty()) continue;
    rule_of[members.front()] =
        "FREQ=YEARLY;BYMONTH=" + std::to_string(civil_from_days(first.day).month) +
        ";BYDAY=" + common.front();
    // A rule that stops before the span read ends has been given up.
    const std::int64_t last_day_read = floor_div(zone.span_to - 1, day_seconds);
    if (year < civil_from_days(last_day_read).year) {
      const std::int64_t last = zone.changes[members.back()].at;
      rule_of[members.front()] +=
          ";UNTIL=" +
          date_time(floor_div(last, day_seconds), static_cast<int>(floor_mod(last, day_seconds))) +
          "Z";
    }
    for (const std::size_t member : members) in_rule[member] = true;
  }
  // Before the first change, the state at the start holds; a yearly rule from
  // the year before the events covers them already.
  if (!in_rule.front()) text += observance(zone.at_start, zone.at_start, "19700101T000000", "");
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
  std::string text = folded_line("BEGIN:VCALENDAR") + folded_line("VERSION:2.0") +
                     folded_line("PRODID:-//kiro//kiro-ics " KIRO_VERSION "//JA") +
                     folded_line("CALSCALE:GREGORIAN") + zone_text;
  const std::string stamp = date_time(floor_div(settings.stamp, day_seconds),
                                      static_cast<int>(floor_mod(settings.stamp, day_seconds))) +
                            "Z";
  std::map<std::string, int> copies;  // of each line's fields
  for (const programme_entry& p : programmes.entries) {
    if (!ever_listed(p)) continue;
    const std::string_view title = title_of(programmes, p);
    std::string key(title);
    for (const int value :
         {int{p.channel}, p.days & 0x7f, int{p.start_hour}, int{p.start_minute},
          int{p.start_second}, int{p.end_hour}, int{p.end_minute}, int{p.end_second}})
      key.append(1, '\t').append(std::to_string(value));
    const int copy = ++copies[key];
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    const std::string uid =
        std::string(hash) + (copy > 1 ? "-" + std::to_string(copy) : "") + "@kiro";

    const airing a = airing_of(p, settings.from_day);
    std::string days;
    for (int d = 0; d < 7; ++d)
      if (a.weekdays & (1u << d)) days += (days.empty() ? "" : ",") + std::string(weekday_codes[d]);
    const std::string summary = escaped_text(cp932_to_utf8(title));
    const std::string location = escaped_text(cp932_to_utf8(channel_name(channels, p.channel)));
    // One VEVENT: the weekly one, or with `recurrence` one airing of it on its own.
    const auto event = [&](std::int64_t start, std::int64_t end, bool recurrence) {
      const std::string start_text =
          date_time(floor_div(start, day_seconds), static_cast<int>(floor_mod(start, day_seconds)));
      std::string lines =
          folded_line("BEGIN:VEVENT") + folded_line("UID:" + uid) + folded_line("DTSTAMP:" + stamp);
      if (recurrence) lines += folded_line("RECURRENCE-ID;TZID=" + tzid + ":" + start_text);
      lines += folded_line("DTSTART;TZID=" + tzid + ":" + start_text) +
               folded_line("DTEND;TZID=" + tzid + ":" +
                           date_time(floor_div(end, day_seconds),
                                     static_cast<int>(floor_mod(end, day_seconds))));
      if (!recurrence) lines += folded_line("RRULE:FREQ=WEEKLY;BYDAY=" + days);
      lines += folded_line("SUMMARY:" + summary) + folded_line("LOCATION:" + location);
      if (settings.alarm_minutes) {
        lines += folded_line("BEGIN:VALARM") + folded_line("ACTION:DISPLAY") +
                 folded_line("DESCRIPTION:" + summary) +
                 folded_line("TRIGGER:-PT" + std::to_string(*settings.alarm_minutes) + "M") +
                 folded_line("END:VALARM");
      }
      return lines + folded_line("END:VEVENT");
    };
    const std::int64_t first_start = a.start_day * day_seconds + a.start_second;
    const std::int64_t first_end = a.end_day * day_seconds + a.end_second;
    // A calendar gives every airing the first one's length in elapsed time, so the
    // airings a change of the zone falls within end by the clock on their own.
    const std::vector<crossing> crossings = airings_across_changes(a, zone);
    std::int64_t master_end = first_end;
    if (!crossings.empty() && crossings.front().start == first_start)
      master_end += crossings.front().offset_change;
    text += event(first_start, master_end, false);
    for (const crossing& c : crossings)
      text += event(c.start, c.start + first_end - first_start, true);
  }
  return text + folded_line("END:VCALENDAR");
}
