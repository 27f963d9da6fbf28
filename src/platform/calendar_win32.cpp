// Platform layer - calendar fields through the Windows C runtime, which has no timegm.
#include "platform/calendar.h"

std::tm local_fields_of(std::time_t moment) {
  std::tm fields{};
  localtime_s(&fields, &moment);
  return fields;
}

std::time_t utc_moment(std::tm& fields) { return _mkgmtime(&fields); }
