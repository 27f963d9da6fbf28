// Tests of the XMLTV reader: times, titles, names, and where malformed XML stops.
#include <gtest/gtest.h>

#include "import/guide.h"
#include "import/messages.h"
#include "support.h"

namespace {

// Unix seconds for the instant the tests are anchored to: a local time of 19:00 at +0900 comes
// down to it, so a mistake in applying the offset shows up as a whole number of hours or minutes.
constexpr std::time_t utc_2026_12_14_10_00 = 1797242400;  // Monday 10:00:00 UTC

// Feeds the text to a fresh reader and hands back what it gathered. A piece of 0 means one call
// that is also the last. Another size means chunks marked as not last, then an empty last call, so
// the reader must accept an end that brings no bytes. A reported problem fails the calling test
// without stopping it.
guide read_all(std::string_view text, std::size_t piece = 0) {
  guide_reader reader;
  if (piece == 0) {
    EXPECT_FALSE(reader.feed(text, true));
  } else {
    // The last chunk may be shorter than the others, since substr stops at the end of the text.
    for (std::size_t at = 0; at < text.size(); at += piece)
      EXPECT_FALSE(reader.feed(text.substr(at, piece), false));
    EXPECT_FALSE(reader.feed({}, true));
  }
  return reader.take();
}

TEST(GuideTime, ReadsTheFormsGuidesUse) {
  // The offset is subtracted to reach UTC: 15:30 at +0530 is 10:00. With no zone the digits count
  // as UTC. Twelve digits (to the minute) or fourteen are read, while eight or thirteen are
  // refused, as are hour 25, 30 February, a zone name like JST and an offset of 24 hours. An
  // offset of hours alone is accepted, so +09 gives 01:00 UTC.
  const struct {
    const char* text;
    std::optional<std::time_t> moment;
  } cases[] = {
      {"20261214100000 +0000", utc_2026_12_14_10_00},
      {"20261214190000 +0900", utc_2026_12_14_10_00},
      {"20261214050000 -0500", utc_2026_12_14_10_00},
      {"20261214153000 +0530", utc_2026_12_14_10_00},
      {"20261214190000 +09:00", utc_2026_12_14_10_00},
      {"20261214190000+0900", utc_2026_12_14_10_00},
      {"202612141000", utc_2026_12_14_10_00},
      {"20261214100000", utc_2026_12_14_10_00},
      {"20261214100000 Z", utc_2026_12_14_10_00},
      {"20261214100000 UTC", utc_2026_12_14_10_00},
      {"20261214100030 +0000", utc_2026_12_14_10_00 + 30},
      {"20261214", std::nullopt},
      {"2026121410000", std::nullopt},
      {"20261231250000 +0000", std::nullopt},
      {"20260230100000 +0000", std::nullopt},
      {"20261214100000 JST", std::nullopt},
      {"20261214100000 +2400", std::nullopt},
      {"20261214100000 +09", utc_2026_12_14_10_00 - 9 * 3600},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_guide_time(c.text), c.moment);
  }
}

constexpr std::string_view small_guide =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tv>\n"
    " <channel id=\"a\"><display-name>総合</display-name><display-name>G</display-name></channel>\n"
    " <channel id=\"b\"><icon src=\"x\"/></channel>\n"
    " <channel id=\"a\"><display-name>again</display-name></channel>\n"
    " <programme start=\"20261214190000 +0900\" stop=\"20261214195400 +0900\" channel=\"a\">\n"
    "  <title lang=\"en\">News</title><title lang=\"ja\">ニュース</title>\n"
    "  <desc lang=\"ja\"><![CDATA[長い説明]]></desc><credits><actor>x</actor></credits>\n"
    " </programme>\n"
    " <programme start=\"20261214200000 +0900\" channel=\"c\">"
    "<title lang=\"en\">First</title><title lang=\"de\">Zweite</title></programme>\n"
    " <programme start=\"bad\" channel=\"a\"><title>lost</title></programme>\n"
    " <programme start=\"20261214210000 +0900\" channel=\"a\"><title lang=\"ja-JP\">A &amp; B</title></programme>\n"
    "</tv>\n";

TEST(GuideReader, KeepsChannelsTitlesAndTimesInAnyPieces) {
  // The result must not depend on where the input is split. Size 1 cuts inside each tag and each
  // multi-byte character, and 4096 exceeds the text, so everything arrives in one chunk followed
  // by the empty last call.
  for (const std::size_t piece : {0, 1, 7, 4096}) {
    SCOPED_TRACE(piece);
    const guide read = read_all(small_guide, piece);
    // Channels stand in order of first appearance. The second element with id "a" adds neither an
    // entry nor its name "again" to the first.
    ASSERT_EQ(read.channels.size(), 3u);
    EXPECT_EQ(read.channels[0].id, "a");
    EXPECT_EQ(read.channels[0].display_names, (std::vector<std::string>{"総合", "G"}));
    EXPECT_EQ(read.channels[1].id, "b");
    EXPECT_TRUE(read.channels[1].display_names.empty());
    EXPECT_EQ(read.channels[2].id, "c");  // named only by a programme
    // The count of programmes read includes the one whose start can't be parsed: 4 read, 1 bad
    // time, 3 kept.
    EXPECT_EQ(read.programmes_read, 4u);
    EXPECT_EQ(read.bad_times, 1u);
    ASSERT_EQ(read.programmes.size(), 3u);
    // The Japanese title wins although the English one comes first. The next programme has no
    // Japanese title, so its first one is taken.
    EXPECT_EQ(read.programmes[0].title, "ニュース");
    // A programme refers to its channel by index into the channels of the guide, not by id, so 2
    // below means "c".
    EXPECT_EQ(read.programmes[0].channel, 0u);
    EXPECT_EQ(read.programmes[0].start, utc_2026_12_14_10_00);
    EXPECT_EQ(read.programmes[0].stop, utc_2026_12_14_10_00 + 54 * 60);
    EXPECT_EQ(read.programmes[1].title, "First");
    EXPECT_EQ(read.programmes[1].channel, 2u);
    EXPECT_FALSE(read.programmes[1].stop);
    EXPECT_EQ(read.programmes[2].title, "A & B");
  }
}

TEST(GuideReader, CutsALongTitleAsItStreamsBeforeACharacter) {
  // 3-byte characters: max_text_bytes falls inside one, so the cut comes before it.
  std::string title;
  // The title comes to six times the limit in bytes, so the cut has to happen well before the
  // element ends.
  for (std::size_t i = 0; i < 2 * max_text_bytes; ++i) title += "あ";
  const std::string xml = "<tv><channel id=\"a\"><display-name>" + title +
                          "</display-name></channel><programme start=\"20261214100000\" "
                          "channel=\"a\"><title>" + title + "</title></programme></tv>";
  for (const std::size_t piece : {1, 100, 1 << 20}) {
    SCOPED_TRACE(piece);
    const guide read = read_all(xml, piece);
    ASSERT_EQ(read.programmes.size(), 1u);
    // Integer division rounds the limit down to whole 3-byte characters: a limit of 100 would keep
    // 99 bytes, which is 33 characters.
    const std::string kept = title.substr(0, max_text_bytes / 3 * 3);
    EXPECT_EQ(read.programmes[0].title, kept);
    EXPECT_EQ(read.channels[0].display_names.front(), kept);
  }
}

TEST(GuideReader, AFilterDecidesWhatIsKept) {
  // Returning true keeps the programme. The filter sees the title already chosen among the
  // languages, and what it drops still counts as read: 4 read, less 1 bad time and 1 dropped,
  // leaves 2.
  guide_reader reader([](const guide_programme& p) { return p.title != "ニュース"; });
  ASSERT_FALSE(reader.feed(small_guide, true));
  const guide read = reader.take();
  EXPECT_EQ(read.programmes_read, 4u);
  ASSERT_EQ(read.programmes.size(), 2u);
  EXPECT_EQ(read.programmes[0].title, "First");
}

TEST(GuideReader, NamesWhereTheXmlGoesWrong) {
  // Lines and columns count from 1. In the repeated attribute case column 14 is the second b, and
  // in the encoding case column 31 is the first letter of the encoding's name. The html document
  // is well-formed XML, so only its root element sets not_xmltv.
  const struct {
    const char* text;
    unsigned long line, column;
    bool not_xmltv;
  } cases[] = {
      {"<tv>\n <channel id=\"a\">\n</tv>\n", 3, 3, false},  // mismatched tag
      {"<tv>\n <programme start=\"1\" channel=\"a\"><title>x</ti", 2, 43, false},  // truncated: where the cut token starts
      {"", 1, 1, false},                                       // nothing at all
      {"<tv><a b='1' b='2'/></tv>", 1, 14, false},             // attribute twice
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><tv/>", 1, 31, false},
      {"<html><body/></html>", 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    guide_reader reader;
    const auto problem = reader.feed(c.text, true);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->line, c.line);
    if (xml_reader_is_xmllite()) {
      // XmlLite may stop at another column of the same token than expat.
      std::string_view line = c.text;
      // Drops the lines before the expected one, so that the column can be checked against the
      // length of that line alone.
      for (unsigned long i = 1; i < c.line; ++i) line.remove_prefix(line.find('\n') + 1);
      line = line.substr(0, line.find('\n'));
      EXPECT_GE(problem->column, 1u);
      // One past the last character is allowed, which the empty document needs: its line has
      // length 0 and its column is 1.
      EXPECT_LE(problem->column, line.size() + 1);
    } else {
      EXPECT_EQ(problem->column, c.column);
    }
    EXPECT_EQ(problem->not_xmltv, c.not_xmltv);
    EXPECT_FALSE(problem->what.empty());
  }
}

// Both parsers refuse the same characters and references, whole or in pieces
// of any size (wine's XmlLite takes them all unless the reader checks).
TEST(GuideReader, RefusesWhatIsNotXmlInAnyPieces) {
  namespace t = import_text;
  const std::string start = "<tv><programme start=\"202612141000\" channel=\"a\"><title>";
  const std::string end = "</title></programme></tv>";
  const std::string dtd = "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n";
  // A well-formed reference to a number that isn't an XML character is a bad reference, such as
  // 1114112, one past U+10FFFF. One without digits, like &#x;, is an invalid token instead.
  const struct {
    std::string text;
    std::string_view what;
  } cases[] = {
      {start + "\xe6\x99\xff" + end, t::xml_invalid_token},      // a character cut short
      {start + "\xc0\xaf" + end, t::xml_invalid_token},           // an overlong '/'
      {start + "\xed\xa0\x80" + end, t::xml_invalid_token},      // a surrogate
      {start + "\xf4\x90\x80\x80" + end, t::xml_invalid_token}, // beyond U+10FFFF
      {start + "a\x01b" + end, t::xml_invalid_token},
      {start + "a\xef\xbf\xbe" + end, t::xml_invalid_token},     // U+FFFE
      {start + "a&nbsp;b" + end, t::xml_undefined_entity},
      {dtd + start + "a&nbsp;b" + end, t::xml_undefined_entity},
      {"<tv><channel id=\"a&x;\"/></tv>", t::xml_undefined_entity},
      {start + "a&#0;b" + end, t::xml_bad_char_ref},
      {start + "a&#x1;b" + end, t::xml_bad_char_ref},
      {start + "a&#xD800;b" + end, t::xml_bad_char_ref},
      {start + "a&#1114112;b" + end, t::xml_bad_char_ref},
      {start + "a & b" + end, t::xml_invalid_token},
      {start + "a&#x;b" + end, t::xml_invalid_token},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(c.text + " in pieces of " + std::to_string(piece));
      guide_reader reader;
      std::optional<guide_problem> problem;
      if (piece == 0) {
        problem = reader.feed(c.text, true);
      } else {
        // Feeding stops at the first problem, so that a later call can't replace it.
        for (std::size_t at = 0; at < c.text.size() && !problem; at += piece)
          problem = reader.feed(std::string_view(c.text).substr(at, piece), false);
        // Some faults may show only once the input is declared finished.
        if (!problem) problem = reader.feed({}, true);
      }
      ASSERT_TRUE(problem);
      EXPECT_EQ(problem->what, c.what);
    }
  }
  // What looks like them but is XML: references in comments and CDATA are
  // text, and the five entities and characters' numbers are read.
  const guide read = read_all(start + "<!-- &nbsp; --><![CDATA[&#0;]]>&amp;&lt;&#12354;&#x41;" + end, 1);
  ASSERT_EQ(read.programmes.size(), 1u);
  // The literal is split before the A because A is a hex digit and would otherwise be taken into
  // the \x82 escape. Reference 12354 is U+3042, the three bytes here, and &#0; survives as plain
  // text from the CDATA section.
  EXPECT_EQ(read.programmes[0].title, "&#0;&<\xe3\x81\x82" "A");
}

TEST(GuideReader, ReadsTheEncodingsTheParserKnows) {
  // "Café" in ISO-8859-1 and in UTF-16 both come out as UTF-8.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv><programme start=\"202612141000\" "
      "channel=\"a\"><title>Caf\xe9</title></programme></tv>";
  // These two bytes are the little-endian byte-order mark. The document has no XML declaration, so
  // the mark is what announces its encoding.
  std::string utf16 = "\xff\xfe";
  for (const char c : std::string("<tv><programme start=\"202612141000\" channel=\"a\"><title>Caf"))
    utf16 += std::string{c, '\0'};
  // The length is given because the second byte is zero, where a plain C string would end.
  utf16 += std::string("\xe9\0", 2);
  for (const char c : std::string("</title></programme></tv>")) utf16 += std::string{c, '\0'};
  // And big-endian, which wine's XmlLite does not read by itself.
  std::string utf16_big = utf16;
  // Swapping the bytes of each pair turns the mark round as well, to FE FF.
  for (std::size_t i = 0; i + 1 < utf16_big.size(); i += 2) std::swap(utf16_big[i], utf16_big[i + 1]);
  for (const auto& text : {latin1, utf16, utf16_big}) {
    if (text == latin1 && under_wine()) continue;
    // Three is odd, so chunks end in the middle of two-byte units.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
      const guide read = read_all(text, piece);
      ASSERT_EQ(read.programmes.size(), 1u);
      EXPECT_EQ(read.programmes[0].title, "Caf\xc3\xa9");
    }
  }
}

// Only a name a command line can hold as it is comes back, for the iconv line.
TEST(GuideReader, TheDeclaredEncodingIsNamedWhenItIsSafeToRepeat) {
  // The name is taken only from a declaration that opens the text, in either kind of quote and
  // with spaces around the equals sign. An encoding attribute on tv, a declaration after the root
  // tag, a name with characters like $ or spaces, and a missing closing quote each give an empty
  // name.
  const struct {
    const char* opening;
    const char* name;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<tv>", "EUC-JP"},
      {"<?xml version='1.0' encoding = 'Shift_JIS' ?><tv>", "Shift_JIS"},
      {"<?xml version=\"1.0\"?><tv encoding=\"EUC-JP\">", ""},
      {"<tv><?xml encoding=\"EUC-JP\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"$(rm -rf ~)\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"EUC-JP", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    EXPECT_EQ(declared_encoding(c.opening), c.name);
  }
}

}  // namespace
