// Tests of kiro-ics's VTIMEZONE in every zone of the system's zone database: libical
// reads it, and its offset every 15 minutes of the span kiro-ics reads the zone over
// (the year before the first airings to the end of the years whose airings it writes)
// must be the C library's. A few zones each: run as shards.
//   kiro_ics_zone_sweep SHARD SHARDS [FROM-DATE]
#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ics/calendar.h"
#include "listing/airing.h"
#include "platform/local_time.h"

namespace {

// The zones of tzdata.zi ("Z Asia/Tokyo ..." lines), which every Debian tzdata has.
std::vector<std::string> all_zones() {
  std::ifstream file("/usr/share/zoneinfo/tzdata.zi");
  std::vector<std::string> zones;
  for (std::string line; std::getline(file, line);)
    if (line.starts_with("Z ")) zones.push_back(line.substr(2, line.find(' ', 2) - 2));
  return zones;
}

// Differences between libical's reading of the zone's VTIMEZONE and the C library.
int sweep(const std::string& name, std::int64_t from_day) {
  setenv("TZ", name.c_str(), 1);
  tzset();
  const zone_span span = calendar_zone_span(programme_table{}, from_day);
  const local_zone zone = read_local_zone(span.from, span.to);
  std::string tzid;
  const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//sweep//EN\r\n" +
                           time_zone_component(zone, tzid) + "END:VCALENDAR\r\n";
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  icalcomponent* vtimezone =
      calendar ? icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT) : nullptr;
  if (vtimezone == nullptr) {
    std::printf("FAIL: %s: libical cannot read the VTIMEZONE\n%s", name.c_str(), text.c_str());
    return 1;
  }
  icaltimezone* read = icaltimezone_new();
  icaltimezone_set_component(read, icalcomponent_new_clone(vtimezone));
  int wrong = 0;
  for (std::int64_t at = span.from; at < span.to; at += 15 * 60) {
    struct icaltimetype utc = icaltime_from_timet_with_zone(static_cast<time_t>(at), 0,
                                                            icaltimezone_get_utc_timezone());
    int daylight = 0;
    const int libical = icaltimezone_get_utc_offset_of_utc_time(read, &utc, &daylight);
    const int libc = local_zone_state(at).offset;
    if (libical != libc && ++wrong <= 3)
      std::printf("FAIL: %s at %lld (UTC %s): libical reads %+d s, the C library %+d s\n",
                  name.c_str(), static_cast<long long>(at), icaltime_as_ical_string(utc),
                  libical, libc);
  }
  if (wrong > 3) std::printf("FAIL: %s: %d readings in all\n", name.c_str(), wrong);
  icaltimezone_free(read, 1);
  icalcomponent_free(calendar);
  return wrong;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kiro_ics_zone_sweep SHARD SHARDS [FROM-DATE]\n");
    return 2;
  }
  const int shard = std::atoi(argv[1]), shards = std::atoi(argv[2]);
  const std::optional<std::int64_t> from = parse_from_date(argc > 3 ? argv[3] : "2026-12-28");
  const std::vector<std::string> zones = all_zones();
  if (zones.size() < 300 || !from) {
    std::printf("FAIL: %zu zones in /usr/share/zoneinfo/tzdata.zi\n", zones.size());
    return 1;
  }
  int failed = 0, swept = 0;
  for (std::size_t i = static_cast<std::size_t>(shard); i < zones.size();
       i += static_cast<std::size_t>(shards)) {
    failed += sweep(zones[i], *from) != 0;
    ++swept;
  }
  std::printf("%d of %d zones read as the C library reads them\n", swept - failed, swept);
  return failed == 0 ? 0 : 1;
}
