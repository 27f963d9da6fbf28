// Platform layer - converting text between the program's Shift_JIS and UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Shift_JIS (code page 932) for UTF-8 text. A character with no such form
// becomes the substitute 〓.
std::string utf8_to_cp932(std::string_view utf8);

// UTF-8 for Shift_JIS (code page 932) text. A byte sequence that does not
// convert becomes 〓.
std::string cp932_to_utf8(std::string_view cp932);

// utf8_to_cp932, counting in `substituted` the characters that became 〓
// because they are not valid or Shift_JIS lacks them.
std::string utf8_to_cp932_counted(std::string_view utf8, std::size_t& substituted);
