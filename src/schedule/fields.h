// Schedule files - reading the fields of a record line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// White space is ASCII's alone: space, tab, LF, VT, FF and CR.
inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the run of bytes at the start of `text` up to its first white
// space or NUL.
std::size_t token_length(std::string_view text);

// The length of the number at the start of `text`: a sign and its digits.
inline std::size_t number_length(std::string_view text) {
  std::size_t length = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  return length;
}

// Where the first byte at or below 0x20 (white space, NUL or another control)
// stands from `at` on, or `end`.
inline const char* skip_above_space(const char* at, const char* end) {
  while (at != end && static_cast<unsigned char>(*at) > 0x20) ++at;
  return at;
}

// Reads a line the way the C library's scanf reads "%d", "%s", white space and
// literal characters, but by bytes: white space is ASCII's alone, whatever the
// locale, so Shift_JIS bytes are never taken for it. A NUL byte ends the line's
// text, as it ends a C string.
//
// The members are defined here, so that a parser's calls compile into one pass
// over its line.
class field_scanner {
 public:
  // A NUL ends the text where the scan meets it, so the line is not searched
  // for one first.
  explicit field_scanner(std::string_view line) : rest_(line), size_(line.size()) {}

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

  // Whether the line's text has ended: its end, or a NUL.
  bool at_end() const { return rest_.empty() || rest_.front() == '\0'; }

  // How far into the line the scan has gone, in bytes.
  std::size_t offset() const { return size_ - rest_.size(); }
  // What is left of the line (a NUL in it ends its text).
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  std::size_t size_;
};

// The usual shape of a record line, read fast: each field where a plain line
// has it, the numbers bare digits. Whatever it does not take goes to
// field_scanner, which takes everything scanf would; what this one takes, that
// one takes the same way, so the two never disagree on a line. No field it
// takes runs on past a line's end, so it may read from a line's start up to
// the end of the whole text, with no line cut out first.
class quick_fields {
 public:
  explicit quick_fields(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}
  quick_fields(const char* at, const char* end) : at_(at), end_(end) {}

  // Where the scan stands.
  const char* position() const { return at_; }

  // A run of bytes above 0x20 that white space or the line's end ends (not NUL
  // or another control byte, which the careful path decides).
  bool token(std::string_view& value) {
    const char* const start = at_;
    at_ = skip_above_space(at_, end_);
    if (at_ == start || (at_ != end_ && !is_ascii_space(*at_))) return false;
    value = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return true;
  }

  // Spaces and tabs: any other white space, a line's end among them, stops
  // it, and the field that should follow is then missing.
  void space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t')) ++at_;
  }

  // A number of up to five digits, with a sign when `signed_ok`; more digits
  // go to the careful path.
  bool number(short& value, bool signed_ok) {
    // Two digits, as nearly every time is written.
    if (end_ - at_ >= 3 && is_digit(at_[0]) && is_digit(at_[1]) && !is_digit(at_[2])) {
      value = static_cast<short>((at_[0] - '0') * 10 + (at_[1] - '0'));
      at_ += 2;
      return true;
    }
    bool negative = false;
    if (signed_ok && at_ != end_ && (*at_ == '-' || *at_ == '+')) negative = *at_++ == '-';
    int magnitude = 0, digits = 0;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9' && digits < 6) {
      magnitude = magnitude * 10 + (*at_++ - '0');
      ++digits;
    }
    if (digits == 0 || digits == 6) return false;
    const int signed_value = negative ? -magnitude : magnitude;
    if (signed_value < -32768 || signed_value > 32767) return false;
    value = static_cast<short>(signed_value);
    return true;
  }

  bool literal(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  const char* at_;
  const char* end_;
};
