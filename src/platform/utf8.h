// Platform layer - reading UTF-8 one character at a time, the same on every system.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the UTF-8 character at the front of `text` (not empty), with
// its code, or 0 when it is not valid UTF-8: truncated, overlong, a
// surrogate, or beyond U+10FFFF.
std::size_t utf8_char(std::string_view text, char32_t& code);

// Whether all of `text` is valid UTF-8, as utf8_char reads it.
bool valid_utf8(std::string_view text);
