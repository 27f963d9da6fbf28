// Problem reports - a timetable's problems in words, as kiro-check and the other
// companions show them.
#pragma once

#include <string>
#include <string_view>

#include "schedule/problem.h"

// What `problem` means and how kiro takes it, in plain Japanese (UTF-8),
// without the text found.
std::string problem_text(const list_problem& problem);

// The severity words (UTF-8): エラー, 警告.
std::string_view level_word(problem_level level);

// A path as the terminal should show it, in Shift_JIS: one that reads as UTF-8
// beyond ASCII is converted, any other is taken for Shift_JIS already.
std::string shown_path(std::string_view path);

// Text found in a file, quoted in 「」 for the terminal (Shift_JIS), its control
// characters shown as ^ and a letter, a lead byte without its trail as 〓.
std::string quoted(std::string_view found);

// Text found in a UTF-8 file as it was typed, quoted in 「」 in UTF-8, its
// control characters shown as ^ and a letter.
std::string quoted_utf8(std::string_view typed);

// `text` with each control character (ESC above all, which would act on the
// terminal or a status bar) shown as ^ and a letter. It goes byte by byte:
// no byte of a longer character, in Shift_JIS or in UTF-8, is one.
std::string shown_controls(std::string_view text);

// Whether shown_controls would change `text`: whether it holds a control character.
bool has_controls(std::string_view text);

// One problem as a line in Shift_JIS, ending in a newline:
// "FILE:LINE:COLUMN: 警告: what it means: 「found」", line and column left out
// where the problem has none. `file` is a name as shown_path gives it.
std::string diagnostic(const std::string& file, const list_problem& problem);

// The same up to the found text: "FILE:LINE:COLUMN: 警告: what it means", for
// a caller that quotes the text itself.
std::string diagnostic_words(const std::string& file, const list_problem& problem);
