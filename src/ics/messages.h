// kiro-ics - the words it writes, kept in one place as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "companion/texts.h"

// What the entry says for kiro-ics: help, usage, its failures.
const companion_texts& ics_texts();
// An --alarm given wrong: what was wrong, after "kiro-ics: " and before the value quoted.
std::string_view alarm_minutes_text();
// The calendar's name, as calendar apps show it.
std::string calendar_name_text();
// TZ names a zone the system does not have (the setting follows, quoted): the
// times are written in UTC, as the C library then reads the clock.
std::string unknown_zone_text();
