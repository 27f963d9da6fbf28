// Platform layer - the clock through the C library, so TZ and a preloaded clock apply.
#include "platform/clock.h"

std::tm system_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
