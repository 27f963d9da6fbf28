// Platform layer - strict UTF-8 decoding.
#include "platform/utf8.h"

std::size_t utf8_char(std::string_view text, char32_t& code) {
  const auto first = static_cast<unsigned char>(text[0]);
  code = first;
  if (first < 0x80) return 1;
  std::size_t length;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so with them left out two-byte
  // characters need no overlong check below.
  if (first >= 0xc2 && first <= 0xdf) {
    length = 2;
    code = first & 0x1f;
  } else if (first >= 0xe0 && first <= 0xef) {
    length = 3;
    code = first & 0x0f;
  } else if (first >= 0xf0 && first <= 0xf4) {
    length = 4;
    code = first & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xc0) != 0x80) return 0;
    // Each trail byte adds six bits: E3 81 82 gives 0x3, then 0xC1, then 0x3042.
    code = code << 6 | (byte & 0x3f);
  }
  // Well-shaped bytes can still be wrong: E0 80 80 is overlong, ED A0 80 gives the surrogate
  // 0xD800, and F4 90 80 80 gives 0x110000.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff ||
      (code >= 0xd800 && code <= 0xdfff))
    return 0;
  return length;
}

bool valid_utf8(std::string_view text) {
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8_char(text, code);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}
