// Platform layer - the clock through the C runtime, so the system's time zone (and TZ) apply.
#include "platform/clock.h"

std::tm system_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}
