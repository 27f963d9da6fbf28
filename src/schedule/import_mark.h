// Schedule files - the mark kiro-import leaves on the lines it writes.
//
// It stands where kiro reads nothing more: after a programme's end time, and
// after a channel's name.
//
//   ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import
//   1 総合 #kiro-import
//
// The next import replaces the lines that carry it and keeps every other one.
// ASCII, so it reads the same in a Shift_JIS file as in a UTF-8 one.
#pragma once

#include <string_view>

#include "schedule/fields.h"

inline constexpr std::string_view import_mark = "#kiro-import";

// Whether `rest`, what follows the last field kiro reads on a line, is the
// mark alone, with white space around it. A NUL ends the line's text.
inline bool is_import_mark(std::string_view rest) {
  rest = rest.substr(0, rest.find('\0'));
  while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && is_ascii_space(rest.back())) rest.remove_suffix(1);
  return rest == import_mark;
}
