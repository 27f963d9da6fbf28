// Platform layer - what each byte of Shift_JIS text can be.
#pragma once

#include <cstddef>
#include <string_view>

// A byte that begins a two-byte character: 0x81 to 0x9F, 0xE0 to 0xFC.
constexpr bool is_sjis_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

// A byte that may end one: 0x40 to 0x7E, 0x80 to 0xFC.
constexpr bool is_sjis_trail(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7e) || (byte >= 0x80 && byte <= 0xfc);
}

// The length of the character at the start of `text` (not empty): 2 for a
// lead byte with a trail byte after it, else 1. A lead byte without its trail
// is a character of its own, which no terminal shows as it stands.
constexpr std::size_t sjis_char_length(std::string_view text) {
  return text.size() >= 2 && is_sjis_lead(static_cast<unsigned char>(text[0])) &&
                 is_sjis_trail(static_cast<unsigned char>(text[1]))
             ? 2
             : 1;
}
