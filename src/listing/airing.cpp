// Day listing - when a line of the weekly timetable airs, as dated airings from a day on.
#include "listing/airing.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include "listing/day_list.h"
#include "platform/local_time.h"

std::optional<std::int64_t> parse_from_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {};
  const std::string_view pieces[3] = {text.substr(0, 4), text.substr(5, 2), text.substr(8, 2)};
  for (int i = 0; i < 3; ++i) {
    for (const char c : pieces[i])
      if (c < '0' || c > '9') return std::nullopt;
    std::from_chars(pieces[i].data(), pieces[i].data() + pieces[i].size(), parts[i]);
  }
  const auto [year, month, day] = parts;
  if (year < 1970 || year > 2999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const std::int64_t days = days_from_civil(year, month, day);
  // A day past the month's end comes back as another date.
  if (civil_from_days(days).day != day) return std::nullopt;
  return days;
}

bool ever_listed(const programme_entry& programme) {
  // The core's own choice, on each weekday in turn; a current-day entry is
  // hidden once it has ended, and at the day's first second it has ended if it
  // ever has.
  programme_table one;
  one.entries.push_back(programme);
  for (int weekday = 0; weekday < 7; ++weekday) {
    std::tm day{};
    day.tm_wday = weekday;
    const day_list list = build_day_list(one, [&] { return day; });
    bool listed = false;
    for_each_day_entry(list, [&](const day_entry& entry) {
      listed = listed || status_at(*entry.programme, entry.next_day, 0).state != air_state::ended;
    });
    if (listed) return true;
  }
  return false;
}

airing airing_of(const programme_entry& p, std::int64_t from_day) {
  const std::int64_t start = seconds_of_day(p.start_hour, p.start_minute, p.start_second);
  std::int64_t end = seconds_of_day(p.end_hour, p.end_minute, p.end_second);
  if (end <= start) end += ((start - end) / day_seconds + 1) * day_seconds;
  const std::int64_t moved = floor_div(start, day_seconds);
  airing a;
  for (int bit = 0; bit < 7; ++bit)
    if (p.days & (1u << bit))
      a.weekdays |= static_cast<std::uint8_t>(1u << floor_mod(bit + moved, 7));
  a.start_day = from_day;
  for (int i = 0; i < 7; ++i)
    if (a.weekdays & (1u << weekday_of(from_day + i))) {
      a.start_day = from_day + i;
      break;
    }
  a.start_second = static_cast<int>(start - moved * day_seconds);
  const std::int64_t end_moved = floor_div(end, day_seconds);
  a.end_day = a.start_day + end_moved - moved;
  a.end_second = static_cast<int>(end - end_moved * day_seconds);
  return a;
}


namespace {

// FNV-1a of `bytes`, going on from `hash`.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The hash event_uid gives a line: of its programme_key, made a piece at a
// time, as every line of a large timetable is hashed.
std::uint64_t uid_hash(std::string_view title, const programme_entry& programme) {
  programme_entry airing_days = programme;
  airing_days.days &= 0x7f;
  return fnv1a(key_numbers_of(airing_days).view(), fnv1a(title));
}

}  // namespace

uid_text uid_text_of(const line_uid& uid) {
  static constexpr char hex[] = "0123456789abcdef";
  uid_text made;
  std::uint64_t hash = uid.hash;
  for (std::size_t i = 16; i > 0; hash >>= 4) made.text[--i] = hex[hash & 0xf];
  char* at = made.text + 16;
  if (uid.copy > 1) {
    *at++ = '-';
    at = std::to_chars(at, made.text + sizeof made.text, uid.copy).ptr;
  }
  std::memcpy(at, "@kiro", 5);
  made.size = static_cast<std::size_t>(at + 5 - made.text);
  return made;
}

std::string event_uid(std::string_view title, const programme_entry& programme, int copy) {
  return std::string(uid_text_of({uid_hash(title, programme), copy}).view());
}

std::vector<line_uid> line_uids(const programme_table& programmes) {
  const std::vector<programme_entry>& lines = programmes.entries;
  // Lines of one key have one hash: sorted by hash, then by place, the lines
  // of a key stand together in file order, with at most a few others whose
  // key only hashes alike (or differs in the days past the seventh) among them.
  std::vector<std::pair<std::uint64_t, std::size_t>> by_hash(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    by_hash[i] = {uid_hash(title_of(programmes, lines[i]), lines[i]), i};
  std::sort(by_hash.begin(), by_hash.end());
  std::vector<line_uid> uids(lines.size());
  for (std::size_t run = 0; run < by_hash.size();) {
    std::size_t run_end = run + 1;
    while (run_end < by_hash.size() && by_hash[run_end].first == by_hash[run].first) ++run_end;
    if (run_end - run == 1) {
      uids[by_hash[run].second] = {by_hash[run].first, 1};
    } else {
      // Counted by key, in file order.
      std::map<std::string, int> copies;
      for (std::size_t i = run; i < run_end; ++i) {
        const programme_entry& p = lines[by_hash[i].second];
        uids[by_hash[i].second] = {by_hash[i].first,
                                   ++copies[programme_key(title_of(programmes, p), p)]};
      }
    }
    run = run_end;
  }
  return uids;
}
