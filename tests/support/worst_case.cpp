// Test and benchmark data - the largest timetable, generated.
#include "worst_case.h"

namespace {

// #深夜特集
constexpr char title_head[] = "#\x90\x5b\x96\xe9\x93\xc1\x8f\x57";
// 「ソフト表示の夜」再放送　完全版
constexpr char title_tail[] =
    "\x81\x75\x83\x5c\x83\x74\x83\x67\x95\x5c\x8e\xa6\x82\xcc\x96\xe9"
    "\x81\x76\x8d\xc4\x95\xfa\x91\x97\x81\x40\x8a\xae\x91\x53\x94\xc5";
// 放送局
constexpr char name_head[] = "\x95\xfa\x91\x97\x8b\xc7";

// Five full-width digits (０ is 0x82 0x4F), zero-padded.
void append_wide_number(std::string& out, int value) {
  char digits[10];
  for (int i = 4; i >= 0; --i, value /= 10) {
    digits[2 * i] = '\x82';
    digits[2 * i + 1] = static_cast<char>(0x4f + value % 10);
  }
  out.append(digits, sizeof digits);
}

void append_two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

void append_time(std::string& out, int seconds) {
  append_two_digits(out, seconds / 3600);
  out += ':';
  append_two_digits(out, seconds / 60 % 60);
  out += ':';
  append_two_digits(out, seconds % 60);
}

}  // namespace

worst_case_files make_worst_case() {
  worst_case_files files;
  files.channels.reserve(worst_case_records * 24 + 8);
  files.programmes.reserve(worst_case_records * 88 + 8);
  for (int number = 1; number <= worst_case_records; ++number) {
    files.channels += std::to_string(number);
    files.channels += ' ';
    files.channels += name_head;
    append_wide_number(files.channels, number);
    files.channels += "\r\n";
  }
  files.channels += ";END\r\n";

  // 7919 shares no factor with 16200 (04:30:00 in seconds), so the starts
  // cover the whole night before the day boundary, in a scattered order.
  for (int i = 0; i < worst_case_records; ++i) {
    const int start = static_cast<int>(i * 7919L % 16200);
    files.programmes += title_head;
    append_wide_number(files.programmes, i);
    files.programmes += title_tail;
    files.programmes += ' ';
    files.programmes += std::to_string(-(i + 1));
    files.programmes += " ooooooo ";
    append_time(files.programmes, start);
    files.programmes += '-';
    append_time(files.programmes, start + 20 * 3600);
    files.programmes += "\r\n";
  }
  files.programmes += ";END\r\n";
  return files;
}
