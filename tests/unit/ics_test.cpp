// Tests of kiro-ics: the events a timetable gives, the writer's lines, and the program's arguments.
#include "ics/ics.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

#include "companion/entry.h"
#include "ics/calendar.h"
#include "ics/messages.h"
#include "listing/airing.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "support.h"
#include "platform/console.h"

namespace {

const std::int64_t friday = days_from_civil(2026, 12, 18);

// Japan: one offset all year.
local_zone tokyo() {
  local_zone zone;
  zone.name = "Asia/Tokyo";
  zone.at_start = {9 * 3600, false, "JST"};
  zone.span_to = days_from_civil(2100, 1, 1) * 86400;
  return zone;
}

channel_table channels_of(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (auto line : lines) bytes += sjis(line) + "\r\n";
  return std::move(parse_channels(bytes + ";END\r\n").table);
}

// The calendar of these programme lines beside channels 1 総合 and 3 教,育.
std::string calendar_of(std::initializer_list<std::string_view> lines,
                        std::optional<int> alarm = std::nullopt, const local_zone& zone = tokyo()) {
  calendar_settings settings;
  settings.from_day = friday;
  settings.alarm_minutes = alarm;
  return calendar_text(channels_of({"1 総合", "3 教,育"}), programmes_of(lines), zone, settings);
}

// The calendar of these lines from `day`, written over `earlier`.
std::string export_over(const std::string& earlier, std::initializer_list<std::string_view> lines,
                        std::int64_t day = friday) {
  calendar_settings settings;
  settings.from_day = day;
  settings.earlier = earlier;
  return calendar_text(channels_of({"1 総合", "3 教,育"}), programmes_of(lines), tokyo(), settings);
}

// The content lines, unfolded, without their CR LF.
std::vector<std::string> content_lines(const std::string& calendar) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < calendar.size()) {
    const std::size_t end = calendar.find("\r\n", at);
    const std::string line = calendar.substr(at, end - at);
    if (line.starts_with(" "))
      lines.back() += line.substr(1);
    else
      lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

// The values of every line of this name (before ':' or ';'), in order.
std::vector<std::string> values_of(const std::string& calendar, const std::string& name) {
  std::vector<std::string> values;
  for (const std::string& line : content_lines(calendar))
    if (line.starts_with(name + ":") || line.starts_with(name + ";"))
      values.push_back(line.substr(line.find(':') + 1));
  return values;
}

std::string joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : " | ") + value;
  return text;
}

TEST(IcsEvents, EachLineGivesItsWeeklyEvent) {
  // From Friday 2026-12-18, in Tokyo.
  const struct {
    const char* line;
    const char* byday;  // "" when the line gives no event
    const char* start;
    const char* end;
  } cases[] = {
      {"ニュース 1 ooooo-- 19:00:00-19:54:00", "MO,TU,WE,TH,FR", "20261218T190000",
       "20261218T195400"},
      {"月曜 1 o------ 19:00:00-19:54:00", "MO", "20261221T190000", "20261221T195400"},
      {"三日 1 o-o-o-- 07:00:00-07:30:00", "MO,WE,FR", "20261218T070000", "20261218T073000"},
      // Positions past the seventh are no day; the seven are all there.
      {"毎日 1 ooooooooo 12:00:00-12:20:00", "MO,TU,WE,TH,FR,SA,SU", "20261218T120000",
       "20261218T122000"},
      // An hour of 24 or more is the next day: Sunday's moves to Monday.
      {"日曜深夜 1 ------o 25:30:00-26:00:00", "MO", "20261221T013000", "20261221T020000"},
      {"金曜深夜 1 ----o-- 25:00:00-27:00:00", "SA", "20261219T010000", "20261219T030000"},
      {"二日後 1 o------ 49:00:00-50:00:00", "WE", "20261223T010000", "20261223T020000"},
      {"跨ぐ 1 -----oo 23:15:00-24:15:00", "SA,SU", "20261219T231500", "20261220T001500"},
      // A negative hour is the day before.
      {"前夜 1 o------ -1:00:00-01:00:00", "SU", "20261220T230000", "20261221T010000"},
      // Minutes past 59 count on, as kiro counts them.
      {"繰上 1 ----o-- 19:75:00-20:30:00", "FR", "20261218T201500", "20261218T203000"},
      // An end at or before the start is the next day.
      {"夜通し 1 ----o-- 23:00:00-01:00:00", "FR", "20261218T230000", "20261219T010000"},
      {"一日 1 ----o-- 19:00:00-19:00:00", "FR", "20261218T190000", "20261219T190000"},
      {"早朝 1 -----o- 00:30:00-01:00:00", "SA", "20261219T003000", "20261219T010000"},
      // A late-night line that has ended by 00:00 still lists the evening before.
      {"零時 1 -----o- 01:00:00-00:00:00", "SA", "20261219T010000", "20261220T000000"},
      // Never listed: no o among the first seven, or always ended when its day begins.
      {"大文字 1 OOOOOOO 19:00:00-19:54:00", "", "", ""},
      {"八番目 1 -------o 19:00:00-19:54:00", "", "", ""},
      {"終了済 1 o------ 05:00:00-00:00:00", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string calendar = calendar_of({c.line});
    if (*c.byday == '\0') {
      EXPECT_EQ(joined(values_of(calendar, "BEGIN")), "VCALENDAR | VTIMEZONE | STANDARD");
      continue;
    }
    EXPECT_EQ(joined(values_of(calendar, "RRULE")), std::string("FREQ=WEEKLY;BYDAY=") + c.byday);
    EXPECT_EQ(joined(values_of(calendar, "DTSTART")), std::string("19700101T000000 | ") + c.start);
    EXPECT_EQ(joined(values_of(calendar, "DTEND")), c.end);
  }
}

TEST(IcsEvents, EventsCarryTitleChannelZoneAndStamp) {
  const std::string calendar =
      calendar_of({"ニュース 1 ooooo-- 19:00:00-19:54:00", "映画 7 ----o-- 25:00:00-27:00:00"});
  EXPECT_EQ(joined(values_of(calendar, "SUMMARY")), "ニュース | 映画");
  EXPECT_EQ(joined(values_of(calendar, "LOCATION")), "総合 | Undefined");
  // Stamped with the first day's midnight in Tokyo, and that day as the sequence.
  EXPECT_EQ(joined(values_of(calendar, "DTSTAMP")), "20261217T150000Z | 20261217T150000Z");
  EXPECT_EQ(joined(values_of(calendar, "LAST-MODIFIED")), "20261217T150000Z | 20261217T150000Z");
  EXPECT_EQ(joined(values_of(calendar, "SEQUENCE")),
            std::to_string(friday) + " | " + std::to_string(friday));
  EXPECT_EQ(joined(values_of(calendar, "CATEGORIES")), "総合 | Undefined");
  EXPECT_EQ(joined(values_of(calendar, "COLOR")), "darkorange | hotpink");
  EXPECT_EQ(joined(values_of(calendar, "TRANSP")), "TRANSPARENT | TRANSPARENT");
  EXPECT_EQ(joined(values_of(calendar, "NAME")), "kiro の時間割");
  EXPECT_EQ(joined(values_of(calendar, "X-WR-CALNAME")), "kiro の時間割");
  EXPECT_EQ(joined(values_of(calendar, "PRODID")), "-//kiro//kiro-ics 0.13//JA");
  EXPECT_NE(calendar.find("\r\nDTSTART;TZID=Asia/Tokyo:20261218T190000\r\n"), std::string::npos);
  EXPECT_NE(calendar.find("BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\n"
                          "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\n"
                          "TZNAME:JST\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"),
            std::string::npos);
  EXPECT_TRUE(calendar.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
  EXPECT_TRUE(calendar.ends_with("END:VEVENT\r\nEND:VCALENDAR\r\n"));
  EXPECT_EQ(values_of(calendar, "BEGIN:VALARM").size() + values_of(calendar, "TRIGGER").size(), 0u);
  // Every line ends in CR LF.
  for (std::size_t at = calendar.find('\n'); at != std::string::npos;
       at = calendar.find('\n', at + 1))
    ASSERT_EQ(calendar[at - 1], '\r') << at;
}

TEST(IcsEvents, AnAlarmGoesOnEveryEvent) {
  const std::string calendar =
      calendar_of({"ニュース 1 ooooo-- 19:00:00-19:54:00", "映画 3 ----o-- 25:00:00-27:00:00"}, 5);
  EXPECT_EQ(joined(values_of(calendar, "TRIGGER")), "-PT5M | -PT5M");
  EXPECT_EQ(joined(values_of(calendar, "ACTION")), "DISPLAY | DISPLAY");
  EXPECT_EQ(joined(values_of(calendar, "DESCRIPTION")), "ニュース | 映画");
  EXPECT_NE(calendar.find("LOCATION:教\\,育\r\nCATEGORIES:教\\,育\r\n"), std::string::npos);
  EXPECT_NE(calendar.find("LAST-MODIFIED:20261217T150000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"),
            std::string::npos);
}

TEST(IcsEvents, UidsFollowTheLinesOwnFields) {
  const char* news = "ニュース 1 ooooo-- 19:00:00-19:54:00";
  const std::vector<std::string> before =
      values_of(calendar_of({news, "映画 3 ----o-- 25:00:00-27:00:00"}), "UID");
  // The film moved, the news stayed: a line of its own keeps its UID wherever it stands.
  const std::vector<std::string> after = values_of(
      calendar_of({"映画 3 ----o-- 25:30:00-27:00:00", "天気 1 ooooooo 18:50:00-19:00:00", news}),
      "UID");
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2], before[0]);
  EXPECT_NE(after[0], before[1]);
  EXPECT_TRUE(before[0].ends_with("@kiro")) << before[0];
  // The same line twice lists twice: two events, the second UID told apart.
  const std::vector<std::string> twice = values_of(calendar_of({news, news}), "UID");
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0], before[0]);
  EXPECT_EQ(twice[1], before[0].substr(0, before[0].find('@')) + "-2@kiro");
  // The same title on another channel, or on other days, is another event.
  for (const char* other :
       {"ニュース 3 ooooo-- 19:00:00-19:54:00", "ニュース 1 oooooo- 19:00:00-19:54:00"})
    EXPECT_NE(values_of(calendar_of({other}), "UID")[0], before[0]) << other;
}

// Every line's UID at once, as kiro-ics and kiro-next give them: the n-th line
// of a key is its n-th copy, in file order, whatever stands between; a line
// whose key differs only in the days past the seventh hashes alike but counts
// apart.
TEST(IcsEvents, LineUidsCountTheCopiesOfEachKey) {
  const programme_table table = programmes_of({
      "ニュース 1 ooooo-- 19:00:00-19:54:00",
      "映画 3 ----o-- 25:00:00-27:00:00",
      "ニュース 1 ooooo-- 19:00:00-19:54:00",
      "ニュース 1 ooooo--o 19:00:00-19:54:00",
      "ニュース 1 ooooo-- 19:00:00-19:54:00",
      "ニュース 1 ooooo--o 19:00:00-19:54:00",
  });
  const int copies[] = {1, 1, 2, 1, 3, 2};
  std::vector<std::string> uids;
  for (const line_uid& uid : line_uids(table)) uids.emplace_back(uid_text_of(uid).view());
  ASSERT_EQ(uids.size(), 6u);
  for (std::size_t i = 0; i < uids.size(); ++i) {
    SCOPED_TRACE(i);
    const programme_entry& p = table.entries[i];
    EXPECT_EQ(uids[i], event_uid(title_of(table, p), p, copies[i]));
  }
  EXPECT_EQ(uids[2], uids[0].substr(0, 16) + "-2@kiro");
  EXPECT_EQ(uids[3], uids[0]);  // the eighth day gives no airing, so no other hash
}

TEST(IcsEvents, OverAnEarlierExportLinesGoneAreCancelled) {
  const char* news = "ニュース 1 ooooo-- 19:00:00-19:54:00";
  const char* film = "映画 3 ----o-- 25:00:00-27:00:00";
  const std::string first = export_over("", {news, film});
  // The same timetable over its own export: the same file, byte for byte.
  EXPECT_EQ(export_over(first, {news, film}), first);
  const std::string film_uid = values_of(first, "UID")[1];

  // The film moved: its old event cancelled after the live ones, one sequence up,
  // without its alarm; the news as it was.
  const std::string moved = export_over(first, {news, "映画 3 ----o-- 25:30:00-27:00:00"});
  EXPECT_EQ(joined(values_of(moved, "UID")),
            joined({values_of(first, "UID")[0], values_of(moved, "UID")[1], film_uid}));
  EXPECT_EQ(joined(values_of(moved, "STATUS")), "CANCELLED");
  EXPECT_EQ(joined(values_of(moved, "SEQUENCE")), joined({std::to_string(friday),
                                                          std::to_string(friday),
                                                          std::to_string(friday + 1)}));
  EXPECT_EQ(values_of(moved, "DTSTART")[3], values_of(first, "DTSTART")[2]);  // the old airing
  EXPECT_TRUE(moved.ends_with("SUMMARY:映画\r\nLOCATION:教\\,育\r\nCATEGORIES:教\\,育\r\n"
                              "COLOR:crimson\r\nTRANSP:TRANSPARENT\r\nSTATUS:CANCELLED\r\n"
                              "SEQUENCE:" + std::to_string(friday + 1) + "\r\n"
                              "LAST-MODIFIED:20261217T150000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"))
      << moved;
  // Again over that one: the cancellation kept as it is, for four weeks.
  EXPECT_EQ(export_over(moved, {news, "映画 3 ----o-- 25:30:00-27:00:00"}), moved);
  const std::string later = export_over(moved, {news, "映画 3 ----o-- 25:30:00-27:00:00"}, friday + 28);
  EXPECT_EQ(joined(values_of(later, "STATUS")), "CANCELLED");
  const std::string gone = export_over(later, {news, "映画 3 ----o-- 25:30:00-27:00:00"}, friday + 29);
  EXPECT_EQ(values_of(gone, "STATUS").size(), 0u);
  // The film back as it was: live again, a sequence above its cancellation.
  const std::string back = export_over(moved, {news, film});
  EXPECT_EQ(values_of(back, "UID")[1], film_uid);
  EXPECT_EQ(values_of(back, "SEQUENCE")[1], std::to_string(friday + 2));
  EXPECT_EQ(values_of(back, "STATUS").size(), 1u);  // the moved film's, cancelled now

  // A channel renamed: the same UID, a sequence above; later days, their own.
  const std::string renamed = calendar_text(channels_of({"1 総合テレビ"}), programmes_of({news}),
                                            tokyo(), calendar_settings{friday, std::nullopt, first});
  EXPECT_EQ(values_of(renamed, "UID")[0], values_of(first, "UID")[0]);
  EXPECT_EQ(values_of(renamed, "SEQUENCE")[0], std::to_string(friday + 1));
  EXPECT_EQ(values_of(export_over(first, {news}, friday + 3), "SEQUENCE")[0],
            std::to_string(friday + 3));
  // A file kiro-ics did not write is no earlier export: nothing of it is cancelled.
  std::string other = first;
  other.replace(other.find("PRODID:-//kiro"), 14, "PRODID:-//else");
  EXPECT_EQ(values_of(export_over(other, {news}), "STATUS").size(), 0u);
}

TEST(IcsWriter, TextIsEscapedAndFoldedWithinCharacters) {
  std::string longest;
  for (int i = 0; i < 400; ++i) longest += i % 7 == 0 ? "A" : "漢";  // far past any listing's width
  const struct {
    std::string title;
    std::string summary;  // as written, unfolded
  } cases[] = {
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"ニュース", "ニュース"},
      // "SUMMARY:" and eight x make 16 octets: the 75th falls inside the 20th kana.
      {std::string(8, 'x') + "あいうえおかきくけこさしすせそたちつてとなにぬねの",
       std::string(8, 'x') + "あいうえおかきくけこさしすせそたちつてとなにぬねの"},
      {longest, longest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string line = c.title + " 1 ooooo-- 19:00:00-19:54:00";
    const std::string calendar = calendar_of({line});
    EXPECT_EQ(joined(values_of(calendar, "SUMMARY")), c.summary);
    std::size_t at = 0;
    while (at < calendar.size()) {
      const std::size_t end = calendar.find("\r\n", at);
      const std::string physical = calendar.substr(at, end - at);
      EXPECT_LE(physical.size(), 75u) << physical;
      // A continuation starts with its space and then the first byte of a character.
      if (physical.starts_with(" ")) {
        ASSERT_GT(physical.size(), 1u);
        EXPECT_NE(static_cast<unsigned char>(physical[1]) & 0xc0, 0x80) << physical;
      }
      at = end + 2;
    }
  }
  EXPECT_EQ(folded_line(std::string(75, 'a')), std::string(75, 'a') + "\r\n");
  EXPECT_EQ(folded_line(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
  // A cut that would fall inside あ (three bytes) falls before it.
  EXPECT_EQ(folded_line(std::string(74, 'a') + "あ"), std::string(74, 'a') + "\r\n あ\r\n");
  EXPECT_EQ(escaped_text("a\nb\x01"
                         "c"),
            "a\\nb〓c");
}

// A New York-like zone over 2025-2029: 2nd Sunday of March, 1st of November.
local_zone new_york_like() {
  local_zone zone;
  zone.name = "America/New_York";
  zone.span_to = days_from_civil(2030, 1, 1) * 86400;
  const zone_state standard{-5 * 3600, false, "EST"}, daylight{-4 * 3600, true, "EDT"};
  zone.at_start = standard;
  const int march[] = {9, 8, 14, 12, 11}, november[] = {2, 1, 7, 5, 4};
  for (int i = 0; i < 5; ++i) {
    zone.changes.push_back(
        {days_from_civil(2025 + i, 3, march[i]) * 86400 + 7 * 3600, standard, daylight});
    zone.changes.push_back(
        {days_from_civil(2025 + i, 11, november[i]) * 86400 + 6 * 3600, daylight, standard});
  }
  return zone;
}

TEST(IcsZone, YearlyChangesBecomeRulesAndOthersStandAlone) {
  local_zone zone = new_york_like();
  const zone_state standard = zone.at_start;
  std::string tzid;
  std::string text = time_zone_component(zone, tzid);
  EXPECT_EQ(tzid, "America/New_York");
  EXPECT_EQ(
      text,
      "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
      "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0500\r\n"
      "TZNAME:EST\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:20250309T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
      "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\nEND:DAYLIGHT\r\n"
      "BEGIN:STANDARD\r\nDTSTART:20251102T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
      "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\nEND:STANDARD\r\n"
      "END:VTIMEZONE\r\n");

  // The same changes, read on to 2031: they stopped after 2029 (UNTIL a day after
  // the last, which a reader that takes it for a local time still reaches).
  zone.span_to = days_from_civil(2031, 1, 1) * 86400;
  text = time_zone_component(zone, tzid);
  EXPECT_NE(text.find("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU;UNTIL=20290312T070000Z\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU;UNTIL=20291105T060000Z\r\n"),
            std::string::npos)
      << text;

  // One change for good: the offset before it from the start, then the change itself.
  local_zone moved;
  moved.name = "EST5EDT,M3.2.0";  // not a name a parameter holds as it is
  moved.at_start = standard;
  moved.changes.push_back(
      {days_from_civil(2026, 6, 1) * 86400, standard, {-3 * 3600 - 1800, false, ""}});
  text = time_zone_component(moved, tzid);
  EXPECT_EQ(tzid, "EST5EDT_M3.2.0");
  EXPECT_EQ(
      text,
      "BEGIN:VTIMEZONE\r\nTZID:EST5EDT_M3.2.0\r\n"
      "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0500\r\n"
      "TZNAME:EST\r\nEND:STANDARD\r\n"
      "BEGIN:STANDARD\r\nDTSTART:20260531T190000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0330\r\n"
      "END:STANDARD\r\nEND:VTIMEZONE\r\n");
}

TEST(IcsZone, AnAiringAcrossAChangeEndsByTheClock) {
  // From Sunday 2026-11-01, when New York goes back an hour at 02:00.
  calendar_settings settings;
  settings.from_day = days_from_civil(2026, 11, 1);
  const std::string calendar = calendar_text(
      channels_of({"1 総合"}),
      programmes_of({"深夜便 1 ooooooo 00:00:00-05:00:00", "夜 1 ------o 20:00:00-21:00:00"}),
      new_york_like(), settings);
  // The weekly event ends at 04:00 EST that first night: five hours, the length
  // every airing gets; that night's own event ends at 05:00. Every change from
  // then on to 2029 gets one; the evening programme none.
  EXPECT_EQ(joined(values_of(calendar, "DTEND")),
            "20261101T040000 | 20261101T050000 | 20270314T050000 | 20271107T050000 | "
            "20280312T050000 | 20281105T050000 | 20290311T050000 | 20291104T050000 | "
            "20261101T210000");
  EXPECT_EQ(joined(values_of(calendar, "RECURRENCE-ID")),
            "20261101T000000 | 20270314T000000 | 20271107T000000 | 20280312T000000 | "
            "20281105T000000 | 20290311T000000 | 20291104T000000");
  EXPECT_EQ(values_of(calendar, "UID").size(), 9u);
  EXPECT_EQ(values_of(calendar, "RRULE").size(), 4u);  // two events, two observances
}

// Windows reads its zone from its own settings, which windows.ics_e2e tests under wine.
const char* const tz_not_read = "TZ does not set the zone on Windows; windows.ics_e2e reads its own";

TEST(IcsZone, TheSystemZoneIsReadWithItsChanges) {
  if (!tz_applies()) GTEST_SKIP() << tz_not_read;
  const local_zone zone = [] {
    const tz_setting new_york("America/New_York");
    return read_local_zone(days_from_civil(2026, 1, 1) * 86400, days_from_civil(2027, 1, 1) * 86400);
  }();
  EXPECT_EQ(zone.name, "America/New_York");
  EXPECT_EQ(zone.at_start.offset, -5 * 3600);
  ASSERT_EQ(zone.changes.size(), 2u);
  // 2026-03-08 02:00 EST and 2026-11-01 02:00 EDT, to the second.
  EXPECT_EQ(zone.changes[0].at, days_from_civil(2026, 3, 8) * 86400 + 7 * 3600);
  EXPECT_EQ(zone.changes[0].after.offset, -4 * 3600);
  EXPECT_TRUE(zone.changes[0].after.daylight);
  EXPECT_EQ(zone.changes[1].at, days_from_civil(2026, 11, 1) * 86400 + 6 * 3600);
  EXPECT_EQ(zone.changes[1].after.abbreviation, "EST");
}

TEST(IcsArguments, DatesOfFrom) {
  const struct {
    const char* text;
    std::optional<std::int64_t> day;
  } cases[] = {
      {"2026-12-18", friday},
      {"1970-01-01", 0},
      {"2024-02-29", days_from_civil(2024, 2, 29)},
      {"2999-12-31", days_from_civil(2999, 12, 31)},
      {"2026-02-29", std::nullopt},
      {"2026-04-31", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"1969-12-31", std::nullopt},
      {"3000-01-01", std::nullopt},
      {"2026-1-18", std::nullopt},
      {"2026/12/18", std::nullopt},
      {"+026-12-18", std::nullopt},
      {"2026-12-18x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_from_date(c.text), c.day);
  }
}

TEST(IcsArguments, EachGivesItsStatus) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  temp_dir broken;
  broken.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  broken.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}));
  const std::string folder = dir.path();
  const std::string usage =
      "使い方: kiro-ics [オプション] [フォルダ]（詳しくは kiro-ics --help）\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_has, err;  // err: the whole of standard error, or "*" for any
  } cases[] = {
      {{"--version"}, 0, "kiro-ics 0.13\n", ""},
      {{"--help"}, 0, "使い方: kiro-ics [オプション] [フォルダ]\n", ""},
      {{"--from", "2026-12-18", folder}, 0, "SUMMARY:ニュース", ""},
      {{"--from=2026-12-18", "--alarm=10", folder}, 0, "TRIGGER:-PT10M", ""},
      {{"--alarm", "0", "--", folder}, 0, "TRIGGER:-PT0M", ""},
      {{broken.path()},
       1,
       "",
       folder_argument(broken.path().c_str()) +
           "kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」\n"
           "kiro-ics: kiro はこの時間割を読めないので、書き出しません（kiro-check "
           "ですべての問題を確かめられます）\n"},
      {{folder + "/missing"}, 1, "", "*"},
      {{"-x"}, 2, "", "kiro-ics: 不明なオプションです: 「-x」\n" + usage},
      {{"--alarm", "x"}, 2, "", "kiro-ics: 分は 0 から 10080 までの数で書きます: 「x」\n" + usage},
      {{"--alarm=10081"},
       2,
       "",
       "kiro-ics: 分は 0 から 10080 までの数で書きます: 「10081」\n" + usage},
      {{"--alarm", "-5"},
       2,
       "",
       "kiro-ics: 分は 0 から 10080 までの数で書きます: 「-5」\n" + usage},
      {{"--from", "2026-02-30"},
       2,
       "",
       "kiro-ics: 日付は 1970-01-01 から 2999-12-31 までの日を YYYY-MM-DD の形で書きます: "
       "「2026-02-30」\n" +
           usage},
      {{"--alarm"}, 2, "", "kiro-ics: --alarm のあとに分を書きます\n" + usage},
      {{"-o"}, 2, "", "kiro-ics: -o のあとにファイル名を書きます\n" + usage},
      {{"-o=x"}, 2, "", "kiro-ics: 不明なオプションです: 「-o=x」\n" + usage},
      {{folder, folder},
       2,
       "",
       "kiro-ics: フォルダは 1 つだけ書きます: 「" + folder + "」\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<const char*> argv = {"kiro-ics"};
    for (const std::string& arg : c.args) argv.push_back(arg.c_str());
    string_sink out, err;
    EXPECT_EQ(run_ics(static_cast<int>(argv.size()), argv.data(), out, err), c.status);
    // The calendar is UTF-8 already; the messages are Shift_JIS.
    const std::string out_text =
        c.status == 0 && c.args.front() != "--help" ? out.text : cp932_to_utf8(out.text);
    const bool told = c.args.front() == "--help" || c.args.front() == "--version";
    const std::string out_has = told ? with_system_line_ends(c.out_has) : c.out_has;
    EXPECT_NE(out_text.find(out_has), std::string::npos) << out_text;
    if (c.err != "*") {
      EXPECT_EQ(cp932_to_utf8(err.text), c.err);
    }
    if (c.status != 0) {
      EXPECT_EQ(out_text, "");
    }
  }
}

TEST(IcsArguments, AFileIsReplacedWholeOrLeftAlone) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  dir.write("old.ics", "old");
  const std::string target = dir.path() + "/old.ics";
  const auto run = [&](std::vector<std::string> args) {
    std::vector<const char*> argv = {"kiro-ics"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    string_sink out, err;
    const int status = run_ics(static_cast<int>(argv.size()), argv.data(), out, err);
    EXPECT_EQ(out.text, "");
    return std::pair{status, cp932_to_utf8(err.text)};
  };
  auto [status, err] = run({"-o", target, "--from", "2026-12-18", dir.path()});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
  const std::string written = read_bytes(target);
  EXPECT_TRUE(written.starts_with("BEGIN:VCALENDAR\r\n")) << written;
  EXPECT_NE(written.find("SUMMARY:ニュース\r\n"), std::string::npos);
  // A timetable kiro cannot read leaves the file as it was.
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}));
  std::tie(status, err) = run({"-o", target, dir.path()});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_bytes(target), written);
  // A folder that is not there: the reason, and nothing made.
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  std::tie(status, err) = run({"-o", dir.path() + "/no/such.ics", dir.path()});
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("kiro-ics: ファイルに書けません: 「" + dir.path() + "/no/such.ics」: ありません\n"),
            std::string::npos)
      << err;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file_system_path(dir.path()))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 3u);  // kiro.chn, kiro.prg, old.ics: no temporary file left
}

TEST(IcsArguments, AZoneTheSystemLacksIsSaid) {
  if (!tz_applies()) GTEST_SKIP() << tz_not_read;
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  tz_setting zone("UTC");
  const struct {
    const char* tz;
    const char* tzid;
    bool said;
  } cases[] = {
      {"Asia/Tokio", "UTC", true},
      {":Asia/Tokio", "UTC", true},
      {"JST", "UTC", true},  // a name alone, no offset: not a rule
      {"Asia/Tokyo", "Asia/Tokyo", false},
      {"JST-9", "JST-9", false},
      {"<+0930>-9:30", "_+0930_-9_30", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    zone.set(c.tz);
    const char* argv[] = {"kiro-ics", "--from", "2026-12-18", dir.path().c_str()};
    string_sink out, err;
    EXPECT_EQ(run_ics(4, argv, out, err), 0);
    EXPECT_EQ(cp932_to_utf8(err.text),
              c.said ? "kiro-ics: 警告: TZ のタイムゾーンがこのシステムにないので、UTC の時刻で書き出します"
                       "（名前を確かめてください。例: Asia/Tokyo）: 「" + std::string(c.tz) + "」\n"
                     : "");
    EXPECT_NE(out.text.find("\r\nTZID:" + std::string(c.tzid) + "\r\n"), std::string::npos);
  }
}

// -o never destroys: a link is written through, the mode is kept, and what is
// not a file of the user's own (a device, a FIFO, a folder, a read-only file,
// the timetable itself) is refused with nothing changed.
TEST(IcsArguments, TheOutputFileIsNeverDestroyed) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  dir.write("kiro.prg~", "older pair");
  const std::string at = dir.prefix();
  const auto run = [&](const std::string& target) {
    std::vector<const char*> argv = {"kiro-ics", "-o", target.c_str(), "--from", "2026-12-18",
                                     dir.path().c_str()};
    string_sink out, err;
    const int status = run_ics(static_cast<int>(argv.size()), argv.data(), out, err);
    return std::pair{status, cp932_to_utf8(err.text)};
  };
  // Links where the system lets a test make them (Windows wants a privilege).
  const auto link = [&](const char* target, const char* name) {
    std::error_code failed;
    std::filesystem::create_symlink(target, file_system_path(at + name), failed);
    return !failed;
  };
  const auto with_mode = [&](const char* name, int mode) {
    dir.write(name, "old");
    std::error_code failed;
    std::filesystem::permissions(file_system_path(at + name), std::filesystem::perms(mode), failed);
    return !failed;
  };
  const std::string timetable = read_bytes(at + "kiro.prg");
  const std::string not_regular = "普通のファイルではありません（デバイス、FIFO など）。何も書いていません\n";
  const std::string ours = "時間割のファイル（kiro.chn、kiro.prg とその ~）です。上書きしません\n";
  const struct {
    const char* what;
    std::function<bool()> make;  // false: cannot be had here
    std::string target;          // -o
    std::string reason;          // refused with this, or "" for written
    std::string written;         // the file that must then hold the calendar
    const char* kind;            // what `target` is afterwards (node_at_path)
    int mode;                    // and its permission bits, where files have them
  } cases[] = {
      {"a character device, as /dev/null is", [&] { return make_device(at + "null", 1, 3); },
       at + "null", not_regular, "", "other", 0644},
      {"a device that is always full, as /dev/full is", [&] { return make_device(at + "full", 1, 7); },
       at + "full", not_regular, "", "other", 0644},
      {"a FIFO", [&] { return make_fifo(at + "fifo"); }, at + "fifo", not_regular, "", "other", 0644},
      {"a folder", [&] { return std::filesystem::create_directory(file_system_path(at + "sub")); },
       at + "sub", "フォルダです。何も書いていません\n", "", "other", 0755},
      {"a link to a file: the file is written, the link stays",
       [&] {
         dir.write("real.ics", "old");
         return link("real.ics", "link.ics");
       },
       at + "link.ics", "", at + "real.ics", "link", 0777},
      {"a link to a file not there yet", [&] { return link("later.ics", "later-link.ics"); },
       at + "later-link.ics", "", at + "later.ics", "link", 0777},
      {"a private file keeps its mode", [&] { return has_file_modes() && with_mode("private.ics", 0600); },
       at + "private.ics", "", at + "private.ics", "file", 0600},
      {"a read-only file", [&] { return with_mode("kept.ics", 0444); }, at + "kept.ics",
       "読み出し専用のファイルです。上書きしません（書きこみを許せば書けます）\n", "", "file", 0444},
      {"the timetable", [] { return true; }, at + "kiro.prg", ours, "", "file", 0644},
      {"the timetable by another name", [] { return true; }, at + "./kiro.prg", ours, "", "file", 0644},
      {"the timetable through a link", [&] { return link("kiro.prg", "prg.ics"); }, at + "prg.ics", ours,
       "", "link", 0777},
      {"the older pair", [] { return true; }, at + "kiro.prg~", ours, "", "file", 0644},
  };
  const int mask = set_creation_mask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.make()) {
      std::cout << "skipped: " << c.what << " (cannot be made here)\n";
      continue;
    }
    const node_kind before = node_at_path(c.target);
    const auto [status, err] = run(c.target);
    const node_kind after = node_at_path(c.target);
    EXPECT_EQ(after.kind, c.kind);
    EXPECT_EQ(before.kind, c.kind);
    if (has_file_modes()) {
      EXPECT_EQ(after.mode, c.mode);
      EXPECT_EQ(before.mode, c.mode);
    }
    if (c.reason.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err, "");
      EXPECT_TRUE(read_bytes(c.written).starts_with("BEGIN:VCALENDAR\r\n"));
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err, "kiro-ics: ファイルに書けません: 「" + c.target + "」: " + c.reason);
    }
    EXPECT_EQ(read_bytes(at + "kiro.prg"), timetable);
    EXPECT_EQ(read_bytes(at + "kiro.prg~"), "older pair");
  }
  set_creation_mask(mask);
  EXPECT_EQ(read_bytes(at + "kept.ics"), "old");
  // Writable again, so that Windows lets the scratch folder go with it.
  std::error_code ignored;
  std::filesystem::permissions(file_system_path(at + "kept.ics"), std::filesystem::perms(0644), ignored);
  for (const auto& entry : std::filesystem::directory_iterator(file_system_path(dir.path())))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST(IcsArguments, TheFailureMessageIsReadyInShiftJis) {
  const char* argv[] = {"kiro-ics"};
  string_sink out, err;
  const int status = run_companion(1, argv, out, err, ics_texts(), [] { return std::nullopt; },
                                   [](companion_run&) -> int { throw std::bad_alloc(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.text,
            sjis("kiro-ics: 文字コードを変換できないか、メモリが足りないため、書き出せません。\n"));
}

}  // namespace
