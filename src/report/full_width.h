// Problem reports - the full-width forms a Japanese input method leaves where a
// timetable needs ASCII, and the ASCII to type instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The Shift_JIS character at the start of `text` (not empty) as one number,
// lead byte << 8 | trail byte for a pair, the byte alone otherwise; `length`
// gets its bytes.
unsigned sjis_char_at(std::string_view text, std::size_t& length);

// The ASCII character a full-width form stands for where the format needs
// ASCII: 　 a space, ０ to ９ digits, ： a colon, ＋ a plus, － ー ‐ ― ～ and
// the half-width ｰ a hyphen, ； a semicolon, Ａ to Ｚ and ａ to ｚ letters. 0
// for anything else.
char ascii_of_full_width(unsigned code);

// The day mark a full-width character stands for in the days: o for ｏ Ｏ ○ ◯
// 〇 ● ◎ and the weekdays' names 月 to 日, - for － ー ‐ ― ～ × ｘ Ｘ ・. 0 for
// anything else.
char day_mark_of_full_width(unsigned code);

// What to type instead of `found` (Shift_JIS): each full-width form as its
// ASCII, with `days` as its day mark; anything else as it stands.
std::string half_width_of(std::string_view found, bool days);
