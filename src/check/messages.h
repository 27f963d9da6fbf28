// kiro-check - the words of its report, kept in one place as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "companion/texts.h"
#include "schedule/problem.h"

// The word of a note (注意), beside the severity words of problem_report.h.
std::string_view note_word();

// The report's fixed lines (UTF-8); counts go where the names say.
std::string folder_label();
std::string channels_unchecked_line();
std::string more_problems_line(std::size_t errors, std::size_t warnings);
std::string summary_line(std::size_t errors, std::size_t warnings);

// What the entry says for kiro-check: help, usage, its failures.
const companion_texts& check_texts();
