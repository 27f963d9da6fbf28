// Tests of the checks the Windows guide reader makes before XmlLite: what
// they refuse, where, in pieces of any size, and that real guides pass.
#include <gtest/gtest.h>

#include <string>

#include "platform/xml_check.h"
#include "support.h"

namespace {

// The first fault in `text` given in pieces of `piece` bytes (0: whole), or none.
xml_problem check(std::string_view text, std::size_t piece = 0) {
  xml_check checker;
  xml_problem problem;
  // One more than the size makes a single step pass the end, so the whole text goes to one scan
  // call.
  if (piece == 0) piece = text.size() + 1;
  // The same checker takes each piece in order, so a character or reference cut at a boundary can
  // be judged once its remainder arrives; substr shortens the last piece.
  for (std::size_t at = 0; at < text.size(); at += piece)
    if (checker.scan(text.substr(at, piece), problem) != std::string_view::npos) return problem;
  // Only the end of input shows that a character stays incomplete, as in "<tv>\xe6\x99", expected
  // as partial_char at 1:5.
  if (!checker.finish(problem)) return problem;
  return {};
}

// Lines and columns count from 1 and name where the bad character or reference starts, not the
// byte that exposes it: in "<t>a\xe6\x99\xff" that is column 5, where \xe6 stands. "\r\n" counts
// as one line break.
TEST(XmlCheck, RefusesCharactersAndReferencesInAnyPieces) {
  const struct {
    std::string text;
    xml_fault fault;
    unsigned long line, column;
  } cases[] = {
      {"<tv>\n<t>a\xe6\x99\xff</t>", xml_fault::invalid_token, 2, 5},
      {"<tv>\n<t>\xc0\xaf</t>", xml_fault::invalid_token, 2, 4},
      {"<tv><t>\xed\xa0\x80</t>", xml_fault::invalid_token, 1, 8},
      {"<tv a='\x01'/>", xml_fault::invalid_token, 1, 8},
      {"<tv/><!-- \x1f -->", xml_fault::invalid_token, 1, 11},
      {"<tv>\r\n<t>a&nbsp;</t>", xml_fault::undefined_entity, 2, 5},
      {"<tv a=\"&x;\"/>", xml_fault::undefined_entity, 1, 8},
      {"<tv>&#0;</tv>", xml_fault::bad_char_ref, 1, 5},
      {"<tv>&#x1;</tv>", xml_fault::bad_char_ref, 1, 5},
      {"<tv>&#x110000;</tv>", xml_fault::bad_char_ref, 1, 5},
      {"<tv>a & b</tv>", xml_fault::invalid_token, 1, 7},
      {"<tv>&#x;</tv>", xml_fault::invalid_token, 1, 5},
      {"<tv>\xe6\x99", xml_fault::partial_char, 1, 5},
      {"<?xml version='1.0' encoding='US-ASCII'?><tv>\xe9</tv>", xml_fault::invalid_token, 1, 46},
  };
  for (const auto& c : cases) {
    // Size 1 splits every multi-byte character and reference, yet fault and position must match
    // those of the whole text.
    for (const std::size_t piece : {0, 1, 2, 5}) {
      SCOPED_TRACE(c.text + " in pieces of " + std::to_string(piece));
      const xml_problem found = check(c.text, static_cast<std::size_t>(piece));
      EXPECT_EQ(found.fault, c.fault);
      EXPECT_EQ(found.where.line, c.line);
      EXPECT_EQ(found.where.column, c.column);
    }
  }
}

TEST(XmlCheck, PassesWhatIsXml) {
  // An ampersand is plain text in comments, CDATA and processing instructions, and a DTD may
  // declare nbsp. The UTF-16 case needs its explicit length of 12 because it holds NULs.
  const std::string cases[] = {
      "<tv a='&amp;&lt;&gt;&apos;&quot;&#12354;&#x1F4FA;'>&#9;&#xA;&#13;</tv>",
      "<tv><!-- &nbsp; & --><![CDATA[&#0; & ]]><?pi & ?></tv>",
      "<!DOCTYPE tv [<!ENTITY % p 'x'> <!-- don't --> <!ENTITY nbsp '&#160;'>]><tv>&nbsp;</tv>",
      "<?xml version='1.0' encoding='ISO-8859-1'?><tv>Caf\xe9</tv>",
      std::string("\xff\xfe<\0t\0v\0/\0>\0", 12),  // UTF-16: not this check's
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(check(text).fault, xml_fault::none);
    EXPECT_EQ(check(text, 1).fault, xml_fault::none);
  }
  for (const char* name : {"week.xml", "servers/epgdump.xml", "servers/epgstation.xml",
                           "servers/mirakc.xml", "servers/mirakurun.xml"}) {
    SCOPED_TRACE(name);
    const std::string guide = read_bytes(std::string(KIRO_TEST_DATA) + "/import/" + name);
    // An empty guide would never enter the scan loop, so it would prove nothing.
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(check(guide, 4093).fault, xml_fault::none);
  }
}

}  // namespace
