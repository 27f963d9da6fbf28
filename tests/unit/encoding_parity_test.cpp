// Tests of the text conversions, which every system must give alike: the
// Windows build holds its own against the same table as the iconv one.
#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string substitute = "\x81\xac";           // 〓 in Shift_JIS
const std::string substitute_utf8 = "\xe3\x80\x93";  // 〓 in UTF-8

TEST(Encoding, Utf8ToCp932) {
  const struct {
    std::string utf8, cp932;
  } cases[] = {
      {"", ""},
      {std::string("a\0b\r\n\x1a", 6), std::string("a\0b\r\n\x1a", 6)},
      {"総合 ソ表", "\x91\x8d\x8d\x87 \x83\x5c\x95\x5c"},
      {"ｱ", "\xb1"},                         // half-width katakana, one byte
      {"①ⅰ纊", "\x87\x40\xfa\x40\xfa\x5c"},  // NEC and IBM extensions
      {"\xee\x80\x80", "\xf0\x40"},          // U+E000, the first user-defined character
      {"～〜", "\x81\x60\x81\x60"},          // the wave dash goes one way only
      {"¥‾", "\x5c\x7e"},
      {"¢£¬−‖—", "\x81\x91\x81\x92\x81\xca\x81\x7c\x81\x61\x81\x5c"},
      {"é😀a", substitute + substitute + "a"},             // no CP932 form: one 〓 each
      {"\xc2\x80\xef\xa3\xb0", substitute + substitute},  // U+0080 and U+F8F0 neither
      {"a\xf3\xa0\x80\x81-b", "a-b"},  // a language tag has no form and is left out
      {"\xff", substitute},
      {"\xc0\x80", substitute},           // overlong
      {"\xed\xa0\x80", substitute},       // a surrogate
      {"\xf4\x90\x80\x80", substitute},   // past U+10FFFF
      {"a\xe3\x81", "a" + substitute},    // cut short at the end
      {"\xe3\x81 a", substitute + " a"},  // cut short before another character
      {"é\x80", substitute},              // a stray continuation byte goes with the 〓 before it
      {"\x80\x80\x80\x80\x80", substitute + substitute},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(utf8_to_cp932(c.utf8), c.cp932);
  }
}

TEST(Encoding, Cp932ToUtf8) {
  const struct {
    std::string cp932, utf8;
  } cases[] = {
      {"", ""},
      {std::string("a\0b\r\n\x1a", 6), std::string("a\0b\r\n\x1a", 6)},
      {"\x83\x5c\x95\x5c", "ソ表"},
      {"\x5c\x7e\xb1", "\\~ｱ"},
      {"\x81\x60\x81\x5c", "～―"},
      {"\x87\x40\xed\x40\xee\xef\xfa\x40", "①纊ⅰⅰ"},     // duplicates read as one character
      {"\xf0\x40\xf9\xfc", "\xee\x80\x80\xee\x9d\x97"},  // user-defined, U+E000 and U+E757
      {"\x80", substitute_utf8},
      {"\xa0\xfd\xfe\xff", substitute_utf8 + substitute_utf8 + substitute_utf8 + substitute_utf8},
      {"\x85\x40", substitute_utf8},       // an unassigned pair: one 〓
      {"\x81", substitute_utf8},           // a lead byte at the end
      {"\x81 a", substitute_utf8 + " a"},  // a lead byte without its trail byte
      {"\x81\x7f", substitute_utf8 + "\x7f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cp932));
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8);
  }
}

TEST(Encoding, LongTextConvertsWhole) {
  // Past any chunk a conversion may work in, with a bad byte deep inside.
  std::string cp932 = "a", utf8 = "a";
  for (int i = 0; i < 50000; ++i) {
    cp932 += "\x83\x5c";
    utf8 += "ソ";
  }
  EXPECT_EQ(cp932_to_utf8(cp932 + "\x80" + cp932), utf8 + substitute_utf8 + utf8);
  EXPECT_EQ(utf8_to_cp932(utf8 + "é" + utf8), cp932 + substitute + cp932);
}

}  // namespace
