// Tests of the Shift_JIS byte kinds every part of the program reads text by.
#include "platform/shift_jis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShiftJis, EachByteIsALeadATrailBothOrNeither) {
  const struct {
    unsigned char first, last;  // a range of bytes of one kind
    bool lead, trail;
  } ranges[] = {
      {0x00, 0x3f, false, false},  // controls, space, digits and signs
      {0x40, 0x7e, false, true},   // letters and signs, trails too (0x5C of ソ and 表)
      {0x7f, 0x7f, false, false},
      {0x80, 0x80, false, true},
      {0x81, 0x9f, true, true},
      {0xa0, 0xdf, false, true},   // half-width katakana, and trails too
      {0xe0, 0xfc, true, true},
      {0xfd, 0xff, false, false},
  };
  int covered = 0;
  for (const auto& r : ranges) {
    for (int byte = r.first; byte <= r.last; ++byte, ++covered) {
      SCOPED_TRACE(byte);
      EXPECT_EQ(is_sjis_lead(static_cast<unsigned char>(byte)), r.lead);
      EXPECT_EQ(is_sjis_trail(static_cast<unsigned char>(byte)), r.trail);
    }
  }
  EXPECT_EQ(covered, 256);
}

TEST(ShiftJis, ACharacterIsALeadWithItsTrailOrOneByte) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"A", 1},
      {"\x81\x40", 2},      // 　
      {"\x83\x5c", 2},      // ソ, whose trail byte is a backslash
      {"\xfc\xfc", 2},
      {"\x81", 1},          // a lead byte at the end
      {"\x81 ", 1},         // one before a byte that cannot trail
      {"\x81\x7f", 1},
      {"\xe0\xfd", 1},
      {"\xb1\x40", 1},      // half-width katakana stands alone
      {"\xfd\x40", 1},      // no character at all, but one byte
      {std::string(1, '\0') + "\x40", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sjis_char_length(c.text), c.length);
  }
}

}  // namespace
