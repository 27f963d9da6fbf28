// Platform layer - calendar fields through the C library's POSIX calls.
#include "platform/calendar.h"

std::tm local_fields_of(std::time_t moment) {
  std::tm fields{};
  ::localtime_r(&moment, &fields);
  return fields;
}

std::time_t utc_moment(std::tm& fields) { return ::timegm(&fields); }
