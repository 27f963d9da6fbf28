// Tests of text conversion between the program's Shift_JIS and UTF-8.
#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A bad lead byte must not swallow what follows it: 81 0A gives one 〓 and keeps the line feed,
// while the unassigned pair 85 40 gives one 〓 for both bytes.
TEST(Encoding, ShiftJisToUtf8TakesCodePage932AndShowsTheRestAsGeta) {
  const struct {
    const char* what;
    // Literals are split, as in "\x80" "b", because a hex escape would otherwise take the b as
    // another digit.
    std::string cp932, utf8;
  } cases[] = {
      {"ASCII and the ESC byte", "A \x1b[41m1", "A \x1b[41m1"},
      {"kanji and kana", "\x91\x8d\x8d\x87\x83\x6a", "総合ニ"},
      {"half-width katakana", "\xc3\xbd", "ﾃｽ"},
      {"0x8160 is the full-width tilde", "\x81\x60", "～"},
      {"NEC and IBM extensions", "\x87\x40\x87\x55\x87\x8a\xfb\xfc", "①Ⅱ㈱髙"},
      {"a byte that is no character", "a\x80" "b", "a〓b"},
      {"a pair with no character", "a\x85\x40" "b", "a〓b"},
      {"a lead byte before a line end", "a\x81\n", "a〓\n"},
      {"a lead byte at the end", "a\x81", "a〓"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8);
  }
}

// One 〓 stands for a whole character, not for each byte: C3 A9 becomes the single pair 81 AC. Both
// 〜 and ～ become 81 60, which reads back as ～, so a wave dash does not survive a round trip.
TEST(Encoding, Utf8ToShiftJisShowsWhatHasNoFormAsGeta) {
  const struct {
    const char* what;
    std::string utf8, cp932;
  } cases[] = {
      {"kanji and kana", "総合ニ", "\x91\x8d\x8d\x87\x83\x6a"},
      {"the wave dash as editors save it", "〜", "\x81\x60"},
      {"the full-width tilde", "～", "\x81\x60"},
      {"NEC and IBM extensions", "①Ⅱ㈱髙", "\x87\x40\x87\x55\x87\x8a\xfb\xfc"},
      {"a character outside the set", "a😀b", "a\x81\xac" "b"},
      {"an accented letter", "caf\xc3\xa9", "caf\x81\xac"},
      {"bytes that are not UTF-8", "a\xff" "b", "a\x81\xac" "b"},
      {"a character cut short", "a\xe7\xb7", "a\x81\xac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8_to_cp932(c.utf8), c.cp932);
  }
}

// Each round adds 5 bytes of input and 9 of output, so 25000 bytes must grow to 45000 with 5000
// substitutions along the way.
TEST(Encoding, LongTextsConvertWhole) {
  std::string cp932, utf8;
  for (int i = 0; i < 5000; ++i) {
    cp932 += "\x91\x8d\x8d\x87\x80";  // 総合, then a byte that is no character
    utf8 += "総合〓";
  }
  EXPECT_EQ(cp932_to_utf8(cp932), utf8);
}

}  // namespace
