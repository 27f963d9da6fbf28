// Schedule files - reading the fields of a record line.
#pragma once

#include <string_view>

// White space is ASCII's alone: space, tab, LF, VT, FF and CR.
inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a line the way the C library's scanf reads "%d", "%s", white space and
// literal characters, but by bytes: white space is ASCII's alone, whatever the
// locale, so Shift_JIS bytes are never taken for it. A NUL byte ends the line's
// text, as it ends a C string.
class field_scanner {
 public:
  explicit field_scanner(std::string_view line);

  // "%d": skips white space, then an optional sign and at least one digit.
  // Fails when there is no number, or when it does not fit 16 signed bits.
  bool number(short& value);
  // "%s": skips white space, then one or more bytes up to the next white space.
  bool token(std::string_view& value);
  // A literal character of the pattern: the next byte must be `c`.
  bool literal(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }
  // A white-space directive: skips any amount of white space, none included.
  void space() {
    while (!rest_.empty() && is_ascii_space(rest_.front())) rest_.remove_prefix(1);
  }

 private:
  std::string_view rest_;
};
