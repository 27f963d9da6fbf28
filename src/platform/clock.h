// Platform layer - the system clock as broken-down local time.
#pragma once

#include <ctime>
#include <functional>

// What the listing stages read the time from; tests pass a fixed time.
using local_clock = std::function<std::tm()>;

// The current time in the local time zone (TZ applies).
std::tm system_local_time();
