// Tests of the listing: header, fields, times and countdowns, byte for byte.
#include "listing/listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/shift_jis.h"
#include "support.h"

namespace {

std::string listing_at(const programme_table& programmes, const channel_table& channels,
                       const std::tm& now, const listing_options& options = {}) {
  string_sink out;
  const local_clock clock = fixed_clock(now);
  show_day_list(build_day_list(programmes, clock), channels, clock, out, options);
  return out.text;
}

const channel_table& sample_channels() {
  static const channel_table channels =
      parse_channels(sjis_file({"1 総合", "3 教育", ";END"})).table;
  return channels;
}

TEST(Listing, FridayEveningExample) {
  const programme_table programmes = programmes_of({
      "ニュース 1 ooooo-- 19:00:00-19:54:00",
      "映画 3 ----o-- 25:00:00-27:00:00",
      "朝の番組 1 -----o- 00:30:00-01:00:00",
  });
  EXPECT_EQ(listing_at(programmes, sample_channels(), friday_at(19, 30, 0)),
            sjis("現在：26/12/18(金) 19:30:00\n"
                 "ニュース                                (総合        )19:00:00-19:54:00"
                 "\x1b[41m00:24:00\x1b[0m\n"
                 "映画                                    (教育        )01:00:00-03:00:00"
                 "\x1b[46m05:30:00\x1b[0m\n"
                 "朝の番組                                (総合        )00:30:00-01:00:00"
                 "\x1b[46m05:00:00\x1b[0m\n"));
}

TEST(Listing, WithoutColourTheSameBytesLessTheEscSequences) {
  const programme_table programmes = programmes_of({
      "ニュース 1 ooooo-- 19:00:00-19:54:00",
      "映画 3 ----o-- 25:00:00-27:00:00",
  });
  EXPECT_EQ(listing_at(programmes, sample_channels(), friday_at(19, 30, 0), {false}),
            sjis("現在：26/12/18(金) 19:30:00\n"
                 "ニュース                                (総合        )19:00:00-19:54:0000:24:00\n"
                 "映画                                    (教育        )01:00:00-03:00:0005:30:00\n"));
}

TEST(ListingOptions, NoColorOrADumbTerminalTurnColourOff) {
  const struct {
    const char* no_color;  // nullptr: unset
    const char* term;
    bool colour;
  } cases[] = {
      {nullptr, nullptr, true},    {nullptr, "xterm-256color", true},
      {"", "xterm", true},         {"1", "xterm", false},
      {"0", nullptr, false},       {nullptr, "dumb", false},
      {"", "dumb", false},         {nullptr, "dumber", true},
      {nullptr, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
                                    << " TERM=" << (c.term ? c.term : "(unset)"));
    EXPECT_EQ(listing_options_from(c.no_color, c.term).colour, c.colour);
  }
}

TEST(Listing, TimesAndCountdowns) {
  const std::tm saturday_2am = local_time(2026, 12, 19, 2, 0, 0);
  const struct {
    const char* line;  // airs Friday (----o--) or early Saturday (-----o-)
    std::tm now;
    std::string shown;  // after the channel field, or "" when not listed
  } cases[] = {
      {"A 1 ----o-- 19:00:00-19:54:00", friday_at(19, 30, 0), "19:00:00-19:54:00\x1b[41m00:24:00"},
      {"A 1 ----o-- 19:00:00-19:54:00", friday_at(18, 45, 10), "19:00:00-19:54:00\x1b[46m00:14:50"},
      {"A 1 ----o-- 19:00:00-19:54:00", friday_at(19, 0, 0), "19:00:00-19:54:00\x1b[46m00:00:00"},
      {"A 1 ----o-- 19:00:00-19:54:00", friday_at(19, 53, 59), "19:00:00-19:54:00\x1b[41m00:00:01"},
      {"A 1 ----o-- 19:00:00-19:54:00", friday_at(19, 54, 0), ""},
      {"A 1 -----o- 01:00:00-02:00:00", friday_at(23, 0, 0), "01:00:00-02:00:00\x1b[46m02:00:00"},
      {"A 1 ------o 01:30:00-02:30:00", saturday_2am, "01:30:00-02:30:00\x1b[46m23:30:00"},
      {"A 1 ----o-- 25:30:00-26:00:00", friday_at(23, 0, 0), "01:30:00-02:00:00\x1b[46m02:30:00"},
      {"A 1 ----o-- 19:00:00-50:00:00", friday_at(19, 30, 0), "19:00:00-02:00:00\x1b[41m30:30:00"},
      {"A 1 ----o-- 20:75:00-21:00:00", friday_at(19, 30, 0), "20:15:00-21:00:00\x1b[46m01:45:00"},
      {"A 1 -----o- -1:00:00-00:30:00", friday_at(19, 30, 0), "-01:00:00-00:30:00\x1b[46m03:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = listing_at(programmes_of({c.line}), sample_channels(), c.now);
    const auto body = text.find('\n') + 1;
    if (c.shown.empty()) {
      EXPECT_EQ(text.size(), body) << "listed although ended";
      continue;
    }
    const std::string expected = "A" + std::string(39, ' ') + "(" + sjis("総合") +
                                 std::string(8, ' ') + ")" + c.shown + "\x1b[0m\n";
    EXPECT_EQ(text.substr(body), expected);
  }
}

TEST(Listing, CountdownsSplitByMultipliesAsByDivision) {
  for (std::uint32_t seconds = 0; seconds < 100 * 3600; ++seconds) {
    const hours_minutes_seconds split = split_countdown(seconds);
    ASSERT_EQ(split.hours, seconds / 3600) << seconds;
    ASSERT_EQ(split.minutes, seconds % 3600 / 60) << seconds;
    ASSERT_EQ(split.seconds, seconds % 60) << seconds;
  }
}

TEST(Listing, HeaderShowsTheYearWithinItsCentury) {
  const struct {
    std::tm now;
    const char* header;
  } cases[] = {
      {friday_at(19, 30, 0), "現在：26/12/18(金) 19:30:00\n"},
      {local_time(2000, 1, 2, 3, 4, 5), "現在：00/01/02(日) 03:04:05\n"},
      {local_time(1995, 7, 3, 23, 59, 59), "現在：95/07/03(月) 23:59:59\n"},
      {local_time(2105, 10, 20, 0, 0, 0), "現在：05/10/20(火) 00:00:00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(listing_at(programmes_of({}), sample_channels(), c.now), sjis(c.header));
  }
}

TEST(Listing, UnknownChannelIsUndefined) {
  const std::string text = listing_at(programmes_of({"A 9 ----o-- 20:00:00-21:00:00"}),
                                      sample_channels(), friday_at(19, 30, 0));
  EXPECT_NE(text.find("(Undefined   )20:00:00"), std::string::npos) << text;
}

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST(Field, PadsOrCutsWithoutSplittingACharacter) {
  const std::string kanji20 = sjis("一二三四五六七八九十一二三四五六七八九十");
  const struct {
    std::string text;
    std::size_t width;
    std::string field;
  } cases[] = {
      {sjis("ニュース"), 40, sjis("ニュース") + std::string(32, ' ')},
      {"", 12, std::string(12, ' ')},
      {"Undefined", 12, "Undefined   "},
      {std::string(45, 'x'), 40, std::string(40, 'x')},
      {kanji20, 40, kanji20},
      {kanji20 + "x", 40, kanji20},
      {"x" + kanji20, 40, "x" + kanji20.substr(0, 38) + " "},
      {sjis("ｴｲｶﾞｶﾝ"), 5, sjis("ｴｲｶﾞｶ")},  // half-width katakana take one byte
      {sjis("総合テレビ局"), 12, sjis("総合テレビ局")},
      {sjis("総合テレビ局です"), 12, sjis("総合テレビ局")},
      {"A" + sjis("ソフト表示です"), 12, "A" + sjis("ソフト表示") + " "},
      {"\x81", 12, "\x81" + std::string(11, ' ')},  // a lead byte with nothing after it
      // ＝ is 0x81 0x81 and 夜 0x96 0xE9: their trail bytes lie in the lead range too.
      {"x" + repeated(sjis("＝"), 20), 40, "x" + repeated(sjis("＝"), 19) + " "},
      {repeated(sjis("＝"), 21), 40, repeated(sjis("＝"), 20)},
      {"x" + repeated(sjis("夜"), 6), 12, "x" + repeated(sjis("夜"), 5) + " "},
      {"xx" + repeated(sjis("夜"), 6), 12, "xx" + repeated(sjis("夜"), 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    append_field(out, c.text, c.width);
    EXPECT_EQ(out, c.field);
  }
}

// How many bytes of `text` the whole characters within `width` bytes take,
// read from the start, a lead byte taking the byte after it.
std::size_t whole_characters_within(const std::string& text, std::size_t width) {
  std::size_t kept = 0;
  while (kept < text.size()) {
    const bool lead = is_sjis_lead(static_cast<unsigned char>(text[kept]));
    const std::size_t next = kept + (lead && kept + 1 < text.size() ? 2 : 1);
    if (next > width) break;
    kept = next;
  }
  return kept;
}

// `length` bytes drawn from `bytes` by a fixed sequence, so that every run
// tests the same texts.
template <std::size_t count>
std::string random_text(std::uint32_t& random, std::size_t length, const char (&bytes)[count]) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    random = random * 1103515245 + 12345;
    text += bytes[(random >> 16) % count];
  }
  return text;
}

TEST(Field, CutFallsWhereReadingCharactersFromTheStartPutsIt) {
  // Bytes of every kind: ASCII, lead bytes of both ranges, trail bytes inside
  // and outside the lead ranges, half-width katakana.
  const char bytes[] = {'A', '\x81', '\x9f', '\xe0', '\xfc', '\x5c', '\x40', '\xa0', '\xdf', '\x80'};
  std::uint32_t random = 7;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(random, round % 50, bytes);
    for (const std::size_t width : {std::size_t{12}, std::size_t{40}}) {
      const std::size_t kept = whole_characters_within(text, width);
      std::string out;
      append_field(out, text, width);
      ASSERT_EQ(out, text.substr(0, kept) + std::string(width - kept, ' ')) << round;
    }
  }
}

// A terminal set in which pairs convert to glyphs of three sizes and widths,
// so that a field mixes the usual shape (that of 　, 0x81 0x40) with others;
// printable ASCII is itself, and any other single byte two bytes of its own.
// The usual glyphs take `usual_size` bytes, as many as a set may have.
class mixed_charset final : public terminal_charset {
 public:
  explicit mixed_charset(int usual_size) : usual_size_(usual_size) {}

  glyph glyph_of(std::string_view character) const {
    glyph shown{};
    if (character.size() == 1) {
      const char byte = character[0];
      const bool printable = byte >= 0x20 && byte < 0x7f;
      shown.bytes[0] = printable ? byte : '~';
      shown.bytes[1] = static_cast<char>(byte ^ 0x40);
      shown.size = printable ? 1 : 2;
      shown.columns = 1;
      return shown;
    }
    // By the trail byte: 2 bytes in 1 column, the usual size (0x40), or 3.
    const int kind = static_cast<unsigned char>(character[1]) % 3;
    const int size = kind == 0 ? 2 : kind == 1 ? usual_size_ : 3;
    for (int i = 0; i < size; ++i) shown.bytes[i] = static_cast<char>(character[i % 2] ^ i);
    shown.size = static_cast<unsigned char>(size);
    shown.columns = static_cast<unsigned char>(size - 1);
    return shown;
  }

 protected:
  glyph make(std::string_view character) override { return glyph_of(character); }

 private:
  int usual_size_;
};

TEST(Field, ConvertedFieldIsEachKeptCharacterConvertedThenPaddedToItsColumns) {
  // Pairs of the usual shape and of others, a lead byte before a byte that
  // cannot trail, ASCII and half-width katakana, at odd and even places.
  const char bytes[] = {'\x81', '\x40', '\x82', '\x4f', '\x96', '\xe9', '\x42',
                        '\x81', '\x9f', '\x43', 'A',    '\xb1', '\x20', '\x7f'};
  std::uint32_t random = 11;
  std::unique_ptr<mixed_charset> charset;
  for (int round = 0; round < 40000; ++round) {
    // A fresh set every few rounds, so glyphs are made in the middle of runs
    // too; its usual glyphs of two bytes (as EUC-JP has them), three (UTF-8),
    // four or five.
    if (round % 16 == 0) charset = std::make_unique<mixed_charset>(2 + round / 16 % 4);
    const std::string text = random_text(random, round % 50, bytes);
    for (const std::size_t width : {std::size_t{12}, std::size_t{40}}) {
      const std::string kept = text.substr(0, whole_characters_within(text, width));
      std::string expected;
      std::size_t columns = 0;
      for (std::size_t at = 0; at < kept.size();) {
        // A lead byte and a trail byte are a pair; any other byte stands alone.
        const std::size_t length = sjis_char_length(std::string_view(kept).substr(at));
        const terminal_charset::glyph shown = charset->glyph_of(kept.substr(at, length));
        // What would pass the field's width is left out, and all after it.
        if (columns + shown.columns > width) break;
        expected.append(shown.bytes, shown.size);
        columns += shown.columns;
        at += length;
      }
      expected.append(width - columns, ' ');
      std::string out;
      append_field(out, text, width, charset.get());
      ASSERT_EQ(out, expected) << round;
    }
  }
}

TEST(Field, PrintableAsciiGoesAsItIsAndOneOtherByteAnywhereConvertsTheField) {
  mixed_charset charset(4);
  const std::string ascii = "Undefined channel";
  std::string out;
  append_field(out, ascii, 40, &charset);
  EXPECT_EQ(out, ascii + std::string(40 - ascii.size(), ' '));
  for (const char other : {'\x1f', '\x7f', '\x80', '\xb1', '\xff'}) {
    for (std::size_t at = 0; at < ascii.size(); ++at) {
      std::string text = ascii;
      text[at] = other;
      std::string expected = text.substr(0, at) + '~' + static_cast<char>(other ^ 0x40) +
                             text.substr(at + 1) + std::string(40 - ascii.size(), ' ');
      out.clear();
      append_field(out, text, 40, &charset);
      EXPECT_EQ(out, expected) << at;
    }
  }
}

}  // namespace
