// Platform layer - converting text between the program's Shift_JIS and UTF-8.
#pragma once

#include <string>
#include <string_view>

// Shift_JIS (code page 932) for UTF-8 text. A character with no such form
// becomes the substitute 〓.
std::string utf8_to_cp932(std::string_view utf8);

// UTF-8 for Shift_JIS (code page 932) text. A byte sequence that does not
// convert becomes 〓.
std::string cp932_to_utf8(std::string_view cp932);
