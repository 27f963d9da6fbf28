// Problem reports - full-width forms and the ASCII they stand for.
#include "report/full_width.h"

#include "platform/shift_jis.h"

unsigned sjis_char_at(std::string_view text, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const bool pair = is_sjis_lead(lead) && text.size() >= 2;
  length = pair ? 2 : 1;
  return pair ? unsigned{lead} << 8 | static_cast<unsigned char>(text[1]) : lead;
}

char ascii_of_full_width(unsigned code) {
  if (code >= 0x824f && code <= 0x8258) return static_cast<char>('0' + (code - 0x824f));
  if (code >= 0x8260 && code <= 0x8279) return static_cast<char>('A' + (code - 0x8260));
  if (code >= 0x8281 && code <= 0x829a) return static_cast<char>('a' + (code - 0x8281));
  switch (code) {
    case 0x8140: return ' ';  // 　
    case 0x8146: return ':';  // ：
    case 0x8147: return ';';  // ；
    case 0x817b: return '+';  // ＋
    case 0x817c:              // －
    case 0x815b:              // ー, where the kana mode types a hyphen
    case 0x815d:              // ‐
    case 0x815c:              // ―
    case 0x8160:              // ～, as times are often joined
    case 0xb0:                // ｰ, the half-width kana mode's
      return '-';
  }
  return 0;
}

char day_mark_of_full_width(unsigned code) {
  switch (code) {
    case 0x828f:  // ｏ
    case 0x826e:  // Ｏ
    case 0x819b:  // ○
    case 0x81fc:  // ◯
    case 0x815a:  // 〇, what まる converts to first
    case 0x819c:  // ●
    case 0x819d:  // ◎
    // Each weekday's own name, as in 月火水木金－－.
    case 0x8c8e:  // 月
    case 0x89ce:  // 火
    case 0x9085:  // 水
    case 0x96d8:  // 木
    case 0x8be0:  // 金
    case 0x9379:  // 土
    case 0x93fa:  // 日
      return 'o';
    case 0x817c:  // －
    case 0x815b:  // ー
    case 0x815d:  // ‐
    case 0x815c:  // ―
    case 0x8160:  // ～
    case 0x817e:  // ×
    case 0x8298:  // ｘ
    case 0x8277:  // Ｘ
    case 0x8145:  // ・
      return '-';
  }
  return 0;
}

std::string half_width_of(std::string_view found, bool days) {
  std::string text;
  // The body sets length before remove_prefix uses it; at 1 or 2, and within what is left, it
  // makes the loop end.
  for (std::size_t length = 0; !found.empty(); found.remove_prefix(length)) {
    const unsigned code = sjis_char_at(found, length);
    const char ascii = days ? day_mark_of_full_width(code) : ascii_of_full_width(code);
    // Zero means no replacement, so plain ASCII and unmatched pairs are copied with all their
    // bytes.
    if (ascii != 0)
      text += ascii;
    else
      text += found.substr(0, length);
  }
  return text;
}
