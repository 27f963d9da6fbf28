// Platform layer - the local zone's changes, found by reading the zone across a span.
#include "platform/time_zone.h"

namespace {

// Long enough for few readings, short against any offset a zone keeps.
constexpr std::int64_t scan_step = 6 * 3600;

// The abbreviation counts too, so a change of name with the same offset is recorded as a change.
bool same(const zone_state& a, const zone_state& b) {
  return a.offset == b.offset && a.daylight == b.daylight && a.abbreviation == b.abbreviation;
}

}  // namespace

// Years are counted from 1 March, which puts the leap day last, and grouped in eras of 400 years,
// each 146097 days long. For 1970-01-01, y is 1969, era 4, year_of_era 369, day_of_year 306 and
// day_of_era 135080; 584388 + 135080 - 719468 gives 0.
std::int64_t days_from_civil(int year, int month, int day) {
  const std::int64_t y = month <= 2 ? year - 1 : year;
  // Division truncates towards zero, so a negative year is shifted first to round down, which
  // keeps year_of_era within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

civil_date civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // The subtracted terms take out the leap days before dividing by 365, so the last day of a leap
  // year does not spill into the next year.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

local_zone read_local_zone(std::int64_t from, std::int64_t to) {
  local_zone zone;
  zone.name = local_zone_name();
  zone.at_start = local_zone_state(from);
  zone.span_from = from;
  zone.span_to = to;
  zone_state previous = zone.at_start;
  for (std::int64_t at = from; at < to;) {
    // The last step is cut short at `to`, so no reading falls beyond the span.
    const std::int64_t next = at + scan_step < to ? at + scan_step : to;
    zone_state state = local_zone_state(next);
    if (!same(state, previous)) {
      // The change lies in (at, next]: halve the span down to the second.
      std::int64_t low = at, high = next;
      // Throughout, `low` reads the same as `previous` and `high` does not, so `high` ends as the
      // first second of the new state.
      while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (same(local_zone_state(middle), previous) ? low : high) = middle;
      }
      // Read again at `high`, since `next` may already lie past a second change; the scan resumes
      // from `high` and can still find that one.
      state = local_zone_state(high);
      zone.changes.push_back({high, previous, state});
      previous = state;
      at = high;
      continue;
    }
    at = next;
  }
  return zone;
}
