// Test and benchmark data - the largest timetable the two file formats allow.
#pragma once

#include <string>

// The counts are 16-bit, so each list holds at most this many records.
constexpr int worst_case_records = 32767;

struct worst_case_files {
  std::string channels;    // a kiro.chn
  std::string programmes;  // a kiro.prg
};

// Both lists at their largest, made so that every step of a run has the most to do:
//
//   1 放送局００００１
//   ...
//   32767 放送局３２７６７
//   ;END
//
//   #深夜特集０００００「ソフト表示の夜」再放送　完全版 -1 ooooooo 00:00:00-20:00:00
//   #深夜特集００００１「ソフト表示の夜」再放送　完全版 -2 ooooooo 02:11:59-22:11:59
//   ...
//   ;END
//
// Programme i (from 0) is on channel -(i + 1), a number the channel list lacks,
// so every lookup misses. It airs every day, starts (i * 7919 mod 16200) seconds
// after midnight, before 04:30:00, and ends 20 hours later; so at 03:00:00 on
// any day each programme gives two listed entries, 65,534 in all, in an order
// far from file order. Titles are 51 bytes, their 40-byte cut falls inside a
// two-byte character, and they hold trail bytes 0x5C and a full-width space.
// Names are 16 bytes. Lines end in CR LF, as a DOS editor saves them.
worst_case_files make_worst_case();
