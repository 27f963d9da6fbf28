// Platform layer - a moment as calendar fields, in the local time zone (TZ) or in UTC.
#pragma once

#include <ctime>

// The local calendar fields of `moment`, weekday included.
std::tm local_fields_of(std::time_t moment);

// The moment that `fields`, read as UTC, stand for. Fields out of their range
// carry over (31 November is 1 December), and `fields` come back normalised,
// so a caller can tell that they did.
std::time_t utc_moment(std::tm& fields);
