// kiro-next - the words of its lines and messages, kept in one place as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "companion/texts.h"

// The status line's words: 放送中 TITLE(NAME) 残り 00:24:00 ／ 次 TITLE(NAME) あと 05:30:00.
std::string on_air_word();
std::string time_left_word();
std::string next_word();
std::string time_to_start_word();
std::string part_separator();
std::string nothing_left_line();

// What the entry says for kiro-next: help, usage, its failures.
const companion_texts& next_texts();
// A value of --within or of --at given wrong: what was wrong, after "kiro-next: "
// and before the value quoted.
std::string_view within_minutes_text();
std::string_view at_time_text();
