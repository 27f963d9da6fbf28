// Platform layer - the clock through the C runtime, so the system's time zone (and TZ) apply
// to kiro's listing, and the zone's offsets as Windows reports them (the C runtime's TZ rules
// are not the system's).
#include <windows.h>

#include <ctime>
#include <optional>

#include "platform/local_time.h"
#include "platform/wide_win32.h"

namespace {

const TIME_ZONE_INFORMATION& zone_information() {
  static const TIME_ZONE_INFORMATION information = [] {
    TIME_ZONE_INFORMATION read{};
    GetTimeZoneInformation(&read);
    return read;
  }();
  return information;
}

std::wstring_view wide_name(const WCHAR* name, std::size_t room) {
  std::size_t length = 0;
  while (length < room && name[length] != 0) ++length;
  return {name, length};
}

}  // namespace

std::tm local_fields_of(std::int64_t moment) {
  const auto time = static_cast<std::time_t>(moment);
  std::tm fields{};
  localtime_s(&fields, &time);
  return fields;
}

zone_state local_zone_state(std::int64_t at) {
  // FILETIME counts 100 ns from 1601-01-01.
  const std::uint64_t ticks = static_cast<std::uint64_t>(at + 11644473600LL) * 10000000ULL;
  const FILETIME file_time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&file_time, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return {};
  const std::int64_t as_utc = days_from_civil(local.wYear, local.wMonth, local.wDay) * 86400 +
                              local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
  const int offset = static_cast<int>(as_utc - at);
  const TIME_ZONE_INFORMATION& zone = zone_information();
  const bool daylight = zone.DaylightDate.wMonth != 0 && zone.DaylightBias != zone.StandardBias &&
                        offset == -(zone.Bias + zone.DaylightBias) * 60;
  const WCHAR* name = daylight ? zone.DaylightName : zone.StandardName;
  return {offset, daylight, to_utf8(wide_name(name, 32))};
}

std::string local_zone_name() {
  DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
  if (GetDynamicTimeZoneInformation(&dynamic) != TIME_ZONE_ID_INVALID &&
      dynamic.TimeZoneKeyName[0] != 0)
    return to_utf8(wide_name(dynamic.TimeZoneKeyName, 128));
  return to_utf8(wide_name(zone_information().StandardName, 32));
}

// Windows reads its zone from its own settings, which always name one.
std::optional<std::string> unknown_zone_setting() { return std::nullopt; }
