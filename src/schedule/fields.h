// Schedule files - reading the fields of a record line.
#pragma once

#include <cstddef>
#include <string_view>

// White space is ASCII's alone: space, tab, LF, VT, FF and CR.
inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the run of bytes at the start of `text` up to its first white space.
std::size_t token_length(std::string_view text);

// Reads a line the way the C library's scanf reads "%d", "%s", white space and
// literal characters, but by bytes: white space is ASCII's alone, whatever the
// locale, so Shift_JIS bytes are never taken for it. A NUL byte ends the line's
// text, as it ends a C string.
//
// The members are defined here, so that a parser's calls compile into one pass
// over its line.
class field_scanner {
 public:
  explicit field_scanner(std::string_view line)
      : rest_(line.substr(0, line.find('\0'))), size_(rest_.size()) {}

  enum class number_result { ok, none, out_of_range };

  // "%d": skips white space, then an optional sign and at least one digit.
  // Fails when there is no number, or when it does not fit 16 signed bits.
  bool number(short& value) { return scan_number(value) == number_result::ok; }

  // The same, telling a missing number from one out of range.
  number_result scan_number(short& value) {
    space();
    std::size_t i = 0;
    bool negative = false;
    if (i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) negative = rest_[i++] == '-';
    const std::size_t first_digit = i;
    long magnitude = 0;
    while (i < rest_.size() && rest_[i] >= '0' && rest_[i] <= '9') {
      // Stop growing once out of range; the digits still belong to the number.
      if (magnitude <= 32768) magnitude = magnitude * 10 + (rest_[i] - '0');
      ++i;
    }
    if (i == first_digit) return number_result::none;
    const long signed_value = negative ? -magnitude : magnitude;
    if (signed_value < -32768 || signed_value > 32767) return number_result::out_of_range;
    value = static_cast<short>(signed_value);
    rest_.remove_prefix(i);
    return number_result::ok;
  }

  // "%s": skips white space, then one or more bytes up to the next white space.
  bool token(std::string_view& value) {
    space();
    const std::size_t length = token_length(rest_);
    if (length == 0) return false;
    value = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return true;
  }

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

  // How far into the line the scan has gone, in bytes.
  std::size_t offset() const { return size_ - rest_.size(); }
  // What is left of the line's text (before any NUL).
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  std::size_t size_;
};
