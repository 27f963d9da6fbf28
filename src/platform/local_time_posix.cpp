// Platform layer - the clock and the local zone through the C library, so TZ and a
// preloaded clock apply. localtime_r reads the zone once, where mktime and localtime
// look at TZ and /etc/localtime again at every call.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/local_time.h"

namespace {

// The zone's name within a path into the zone files ("/usr/share/zoneinfo/Asia/Tokyo").
std::string after_zoneinfo(std::string_view path) {
  const std::size_t at = path.find("zoneinfo/");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 9));
}

}  // namespace

std::tm local_fields_of(std::int64_t moment) {
  const auto time = static_cast<std::time_t>(moment);
  std::tm fields{};
  localtime_r(&time, &fields);
  return fields;
}

zone_state local_zone_state(std::int64_t at) {
  const auto time = static_cast<std::time_t>(at);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  const std::int64_t as_utc =
      days_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  char abbreviation[64] = "";
  std::strftime(abbreviation, sizeof abbreviation, "%Z", &local);
  return {static_cast<int>(as_utc - at), local.tm_isdst > 0, abbreviation};
}

std::string local_zone_name() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string_view name = tz;
    if (name.starts_with(":")) name.remove_prefix(1);
    return name.empty() ? "UTC" : after_zoneinfo(name);
  }
  char target[4096];
  const ssize_t length = ::readlink("/etc/localtime", target, sizeof target - 1);
  if (length > 0) return after_zoneinfo(std::string_view(target, static_cast<std::size_t>(length)));
  // Through stdio: kiro links this file too, and streams would bring all of iostreams in.
  std::FILE* file = std::fopen("/etc/timezone", "r");
  if (file == nullptr) return "";
  char line[256] = "";
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  std::string name = read ? line : "";
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::optional<std::string> unknown_zone_setting() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr || *tz == '\0') return std::nullopt;
  std::string_view name = tz;
  const bool file_only = name.starts_with(":");
  if (file_only) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  // The C library looks for a file first, under TZDIR unless the name is a path.
  const char* folder = std::getenv("TZDIR");
  const std::string path = name.starts_with("/") ? std::string(name)
                           : std::string(folder && *folder ? folder : "/usr/share/zoneinfo") +
                                 "/" + std::string(name);
  if (::access(path.c_str(), R_OK) == 0) return std::nullopt;
  // Then a rule: a name of three letters or more (or <+09>), then an offset.
  std::size_t at = 0;
  if (!file_only && name.front() == '<') {
    at = name.find('>');
    at = at == std::string_view::npos ? name.size() : at + 1;
  } else if (!file_only) {
    while (at < name.size() && ((name[at] | 0x20) >= 'a' && (name[at] | 0x20) <= 'z')) ++at;
    if (at < 3) at = name.size();
  }
  if (!file_only && at < name.size() && (name[at] == '+' || name[at] == '-')) ++at;
  if (!file_only && at < name.size() && name[at] >= '0' && name[at] <= '9') return std::nullopt;
  return std::string(tz);
}
