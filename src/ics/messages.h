// kiro-ics - the words it writes, kept in one place as UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string_view help_text();
std::string_view version_text();
std::string_view usage_text();
// A wrong command line: what was wrong, before the argument itself is quoted.
std::string_view unknown_option_text();
std::string_view extra_folder_text();
std::string_view alarm_minutes_text();
std::string_view from_date_text();
// An option given last without its value.
std::string value_missing_text(std::string_view option);
std::string_view no_folder_text();
// After the first problem of a timetable kiro cannot read.
std::string_view unreadable_timetable_text();
// The file of -o could not be written; its name and the system's reason follow.
std::string_view file_unwritable_text();
std::string_view output_failed_text();
// The calendar's name, as calendar apps show it.
std::string calendar_name_text();
// TZ names a zone the system does not have (the setting follows, quoted): the
// times are written in UTC, as the C library then reads the clock.
std::string unknown_zone_text();

// The message for a calendar that could not be made, in Shift_JIS already: it
// is written when the conversion itself has failed.
std::string_view ics_failed_message();
