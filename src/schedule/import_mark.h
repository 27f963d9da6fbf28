// Schedule files - the mark kiro-import leaves on the lines it writes.
//
// It stands where kiro reads nothing more: after a programme's end time, and
// after a channel's name.
//
//   ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import
//   1 総合 #kiro-import
//   1 ＢＳ１ #kiro-import BS         (an import with --source BS)
//
// The next import replaces the lines that carry it and keeps every other one.
// ASCII, so it reads the same in a Shift_JIS file as in a UTF-8 one.
#pragma once

#include <optional>
#include <string_view>

#include "schedule/fields.h"

inline constexpr std::string_view import_mark = "#kiro-import";

// Whether `name` can name a source (kiro-import --source): it goes into every
// line's mark and must read back the same from a Shift_JIS file as from a
// UTF-8 one, so a short word of ASCII letters, digits, '-', '_' and '.'.
inline bool is_source_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '-' || c == '_' || c == '.'))
      return false;
  return true;
}

// The source of kiro-import's mark when `rest`, what follows the last field
// kiro reads on a line, is the mark alone or the mark, one space and a source
// name (is_source_name), with white space around: "" for the mark
// alone. Nothing when `rest` is anything else. A NUL ends the line's text.
//
//   #kiro-import        ""
//   #kiro-import BS     "BS"
inline std::optional<std::string_view> import_mark_source(std::string_view rest) {
  rest = rest.substr(0, rest.find('\0'));
  while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && is_ascii_space(rest.back())) rest.remove_suffix(1);
  if (!rest.starts_with(import_mark)) return std::nullopt;
  rest.remove_prefix(import_mark.size());
  if (rest.empty()) return rest;
  if (rest.front() != ' ' || !is_source_name(rest.substr(1))) return std::nullopt;
  return rest.substr(1);
}

// Whether `rest` is kiro-import's mark, of any source.
inline bool is_import_mark(std::string_view rest) { return import_mark_source(rest).has_value(); }
