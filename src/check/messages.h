// kiro-check - the words of its report, kept in one place as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "schedule/problem.h"

// The word of a note (注意), beside the severity words of problem_report.h.
std::string_view note_word();

// The report's fixed lines (UTF-8); counts go where the names say.
std::string folder_label();
std::string channels_unchecked_line();
std::string more_problems_line(std::size_t errors, std::size_t warnings);
std::string summary_line(std::size_t errors, std::size_t warnings);
std::string_view help_text();
std::string_view version_text();
// What was wrong with an argument, before the argument itself is quoted.
std::string_view usage_error_text(bool extra_argument);
std::string_view usage_text();
std::string_view no_folder_text();
// The report did not reach standard output (closed, or a full disk).
std::string_view report_lost_text();

// The message for a check that could not be made, in Shift_JIS already: it is
// written when the conversion itself has failed.
std::string_view check_failed_message();
