// Schedule files - scanf-like field reading, by bytes.
#include "schedule/fields.h"

#include <cstdint>
#include <cstring>

field_scanner::field_scanner(std::string_view line) : rest_(line.substr(0, line.find('\0'))) {}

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
  // Titles run to dozens of bytes: skip eight at a time while none of them is
  // below 0x21, as every white-space byte is.
  constexpr std::uint64_t ones = 0x0101010101010101, high_bits = 0x8080808080808080;
  while (length + 8 <= rest_.size()) {
    std::uint64_t word;
    std::memcpy(&word, rest_.data() + length, sizeof word);
    if (((word - ones * 0x21) & ~word & high_bits) != 0) break;  // some byte is below 0x21
    length += 8;
  }
  while (length < rest_.size() && !is_ascii_space(rest_[length])) ++length;
  if (length == 0) return false;
  value = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return true;
}
