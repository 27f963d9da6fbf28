// Schedule files - scanf-like field reading, by bytes.
#include "schedule/fields.h"

bool is_ascii_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, LF, VT, FF, CR
}

field_scanner::field_scanner(std::string_view line) : rest_(line.substr(0, line.find('\0'))) {}

void field_scanner::space() {
  while (!rest_.empty() && is_ascii_space(rest_.front())) rest_.remove_prefix(1);
}

bool field_scanner::number(short& value) {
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
  if (i == first_digit) return false;
  const long signed_value = negative ? -magnitude : magnitude;
  if (signed_value < -32768 || signed_value > 32767) return false;
  value = static_cast<short>(signed_value);
  rest_.remove_prefix(i);
  return true;
}

bool field_scanner::token(std::string_view& value) {
  space();
  std::size_t length = 0;
  while (length < rest_.size() && !is_ascii_space(rest_[length])) ++length;
  if (length == 0) return false;
  value = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return true;
}

bool field_scanner::literal(char c) {
  if (rest_.empty() || rest_.front() != c) return false;
  rest_.remove_prefix(1);
  return true;
}
