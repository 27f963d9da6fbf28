// Platform layer - civil dates, and the local zone's changes, found by reading the zone
// across a span.
#include "platform/local_time.h"

namespace {

// Long enough for few readings, short against any offset a zone keeps.
constexpr std::int64_t scan_step = 6 * 3600;

// The abbreviation counts too, so a zone that is only renamed at the same offset still yields a
// change.
bool same(const zone_state& a, const zone_state& b) {
  return a.offset == b.offset && a.daylight == b.daylight && a.abbreviation == b.abbreviation;
}

// Rounds down where C++ division rounds towards zero, so times before 1970 land in the right day:
// floor_div(-1, 86400) is -1, not 0. `by` must be positive.
std::int64_t floor_div(std::int64_t value, std::int64_t by) {
  return value / by - (value % by < 0 ? 1 : 0);
}

// The instant of a local time by the zone's `offset` at instants: no zone
// changes twice within two days, so the offsets a day either side are the ones
// before and after any change near it.
template <class Offset>
std::int64_t instant_by(std::int64_t local_seconds, const Offset& offset) {
  const int before = offset(local_seconds - 86400), after = offset(local_seconds + 86400);
  const std::int64_t first = local_seconds - before;
  // In a repeated hour both offsets read back; testing `before` first picks the earlier instant.
  if (before == after || offset(first) == before) return first;
  const std::int64_t second = local_seconds - after;
  // Neither reads back: the clock skipped the time, and `first` is it by the old offset.
  return offset(second) == after ? second : first;
}

}  // namespace

std::int64_t days_from_civil(int year, int month, int day) {
  // Years are counted from March, which puts a leap day at the end of its year, where it shifts no
  // later month.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61 and
  // so on. `month` must be 1 to 12.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 400 years have 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. That date
  // itself gives era 4 and day 135080 of it: 584388 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

civil_date civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Takes the leap days out before dividing by 365. Day 1460 is the 29 February that ends year 3:
  // 1459 / 365 gives 3, where 1460 / 365 would give 4.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverts the month formula of days_from_civil: day 306 gives 1532 / 153 = 10, which is January,
  // and 306 - 306 + 1 makes it the 1st.
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

std::tm civil_fields(std::int64_t seconds) {
  // Second -1 is day -1 with 86399 left over, so 23:59:59 on 31 December 1969.
  const std::int64_t days = floor_div(seconds, 86400);
  const std::int64_t rest = seconds - days * 86400;
  const civil_date date = civil_from_days(days);
  std::tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_hour = static_cast<int>(rest / 3600);
  fields.tm_min = static_cast<int>(rest % 3600 / 60);
  fields.tm_sec = static_cast<int>(rest % 60);
  fields.tm_wday = static_cast<int>(days + 4 - floor_div(days + 4, 7) * 7);  // 1970-01-01: Thursday
  fields.tm_yday = static_cast<int>(days - days_from_civil(date.year, 1, 1));
  fields.tm_isdst = -1;
  return fields;
}

std::time_t utc_moment(std::tm& fields) {
  // Months are carried into years first, since days_from_civil takes no month outside 1 to 12; a
  // tm_mon of -1 becomes December of the year before. Days and smaller fields carry over in the
  // sum of seconds.
  const std::int64_t months = std::int64_t{fields.tm_year} * 12 + fields.tm_mon;
  const std::int64_t year = floor_div(months, 12) + 1900;
  const int month = static_cast<int>(months - floor_div(months, 12) * 12) + 1;
  const std::int64_t seconds =
      (days_from_civil(static_cast<int>(year), month, 1) + fields.tm_mday - 1) * 86400 +
      std::int64_t{fields.tm_hour} * 3600 + std::int64_t{fields.tm_min} * 60 + fields.tm_sec;
  fields = civil_fields(seconds);
  fields.tm_isdst = 0;
  return static_cast<std::time_t>(seconds);
}

// Samples the zone every scan_step and bisects where two samples differ. An empty span gives no
// changes.
local_zone read_local_zone(std::int64_t from, std::int64_t to) {
  local_zone zone;
  zone.name = local_zone_name();
  zone.at_start = local_zone_state(from);
  zone.span_from = from;
  zone.span_to = to;
  zone_state previous = zone.at_start;
  for (std::int64_t at = from; at < to;) {
    const std::int64_t next = at + scan_step < to ? at + scan_step : to;
    zone_state state = local_zone_state(next);
    if (!same(state, previous)) {
      // The change lies in (at, next]: halve the span down to the second.
      std::int64_t low = at, high = next;
      // `low` still has the previous state and `high` does not, so `high` ends as the first second
      // of the new one.
      while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (same(local_zone_state(middle), previous) ? low : high) = middle;
      }
      // Read again at the change itself, as the sample at `next` may already lie beyond a further
      // change.
      state = local_zone_state(high);
      zone.changes.push_back({high, previous, state});
      previous = state;
      // Resumes from the change, not from `next`, so the rest of the step is scanned too.
      at = high;
      continue;
    }
    at = next;
  }
  return zone;
}

std::int64_t seconds_since_epoch() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::tm system_local_time() { return local_fields_of(seconds_since_epoch()); }

namespace {

// The last change at or before `at` wins, which relies on `changes` being in order. The reference
// points into `zone`.
const zone_state& state_at(const local_zone& zone, std::int64_t at) {
  const zone_state* state = &zone.at_start;
  for (const zone_change& change : zone.changes)
    if (at >= change.at) state = &change.after;
  return *state;
}

}  // namespace

int offset_at(const local_zone& zone, std::int64_t at) { return state_at(zone, at).offset; }

std::tm local_fields_in(const local_zone& zone, std::int64_t moment) {
  // The end of the span is exclusive here.
  if (moment < zone.span_from || moment >= zone.span_to) return local_fields_of(moment);
  const zone_state& state = state_at(zone, moment);
  std::tm fields = civil_fields(moment + state.offset);
  fields.tm_isdst = state.daylight ? 1 : 0;
  return fields;
}

// Near the ends of the span, the looks a day either side get the end states from offset_at.
std::int64_t instant_of(const local_zone& zone, std::int64_t local_seconds) {
  return instant_by(local_seconds, [&zone](std::int64_t at) { return offset_at(zone, at); });
}

// Asks the system for the zone two to four times per call.
std::int64_t local_instant(std::int64_t local_seconds) {
  return instant_by(local_seconds, [](std::int64_t at) { return local_zone_state(at).offset; });
}
