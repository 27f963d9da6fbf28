// kiro-next - the words of its lines and messages, kept in one place as UTF-8.
#pragma once

#include <string>
#include <string_view>

// The status line's words: 放送中 TITLE(NAME) 残り 00:24:00 ／ 次 TITLE(NAME) あと 05:30:00.
std::string on_air_word();
std::string time_left_word();
std::string next_word();
std::string time_to_start_word();
std::string part_separator();
std::string nothing_left_line();

std::string_view help_text();
std::string_view version_text();
// What was wrong with the command line, before the argument itself is quoted.
enum class next_fault { unknown_option, extra_folder, bad_minutes, bad_time };
std::string_view usage_error_text(next_fault fault);
std::string_view minutes_missing_text();
std::string_view time_missing_text();
std::string_view usage_text();
std::string_view no_folder_text();
std::string_view unreadable_timetable_text();
std::string_view output_failed_text();

// The message for a run that could not be made, in Shift_JIS already: it is
// written when the conversion itself has failed.
std::string_view next_failed_message();
