// Tests of kiro-next: what it picks at a time, its lines, its JSON and its command line.
#include "next/next.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kiro_version.h"
#include "listing/airing.h"
#include "listing/listing.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "support.h"
#include "platform/console.h"

namespace {

// Channels 1 and 3 are defined and no others, so a programme on channel 9 shows as "Undefined".
// The table is parsed on the first call and then shared by reference.
const channel_table& sample_channels() {
  static const channel_table channels =
      parse_channels(sjis_file({"1 総合", "3 教育", ";END"})).table;
  return channels;
}

// The listing's entries at `now`, from a day list built at `now`.
struct listed_day {
  // Members are initialised in the order declared here, whatever order the constructor writes: the
  // day list is built from the programmes, and the listed entries from the programmes, the days
  // and the moment. Moving one of these up would let it read members that are not built yet.
  programme_table programmes;
  day_list days;
  next_moment moment;
  std::vector<listed_programme> listed;
  listed_day(programme_table table, const std::tm& now)
      : programmes(std::move(table)), days(build_day_list(programmes, fixed_clock(now))),
        moment(moment_of_local(now)), listed(airings_at(programmes, days, moment)) {}

  // The JSON report of every entry listed, with the sample channels.
  std::string json() const {
    string_sink out;
    // The list goes in twice because a report can hold fewer programmes than its class is judged
    // from, as --json with --within does. Here both are the whole list, so nothing is left out.
    json_report(listed, listed, programmes, days, sample_channels(), moment, out);
    return out.text;
  }
};

// The order of the lines matters. Seen on Friday evening, the film at 25:00 is Saturday 01:00 and
// the last line is Saturday 00:30, so the later line starts sooner. Tests use this to tell listing
// order from starting order.
programme_table friday_example() {
  return programmes_of({
      "ニュース 1 ooooo-- 19:00:00-19:54:00",
      "映画 3 ----o-- 25:00:00-27:00:00",
      "朝の番組 1 -----o- 00:30:00-01:00:00",
  });
}

// A clock that always reads the local time `now`.
instant_clock at_instant(const std::tm& now) {
  // The instant is worked out once and captured by value, so the clock does not depend on `now`
  // still existing when it is read.
  const std::int64_t instant = moment_of_local(now).instant;
  return [instant] { return instant; };
}

// A countdown runs to the end for a programme on the air and to the start for a coming one. At
// 19:30 the news ends at 19:54, 24 minutes away; the film at 25:00 is 5 h 30 min away; the 00:30
// entry counts as 24:30, 5 h away.
TEST(Next, ListsWhatTheListingListsWithItsCountdowns) {
  const listed_day day(friday_example(), friday_at(19, 30, 0));
  // Stops the test here if the count is wrong, since the loop below indexes the list without
  // checking.
  ASSERT_EQ(day.listed.size(), 3u);
  const struct {
    const char* title;
    bool on_air;
    long countdown;
  } expected[] = {{"ニュース", true, 24 * 60}, {"映画", false, 5 * 3600 + 30 * 60},
                  {"朝の番組", false, 5 * 3600}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].title);
    // Titles are held as CP932 bytes in the day list's own text, so the expected title is
    // converted before comparing.
    EXPECT_EQ(day.listed[i].programme->title(day.days.text), sjis(expected[i].title));
    EXPECT_EQ(day.listed[i].on_air, expected[i].on_air);
    EXPECT_EQ(day.listed[i].countdown, expected[i].countdown);
  }
  // The same countdowns as the listing's own lines, in the same order.
  string_sink listing;
  // The listing is rendered from the same day list at the same moment, so a difference can come
  // only from how the two count or write a countdown.
  show_day_list(day.days, sample_channels(), fixed_clock(friday_at(19, 30, 0)), listing,
                listing_options{false});
  // The ")" closes the channel column, which ties the countdown to the times of its own line.
  EXPECT_NE(listing.text.find(")19:00:00-19:54:00" + listed_countdown(day.listed[0].countdown)),
            std::string::npos);
  // The film written 25:00:00-27:00:00 is shown with its hours wrapped to 01:00:00-03:00:00, yet
  // its countdown still runs to the next day.
  EXPECT_NE(listing.text.find(")01:00:00-03:00:00" + listed_countdown(day.listed[1].countdown)),
            std::string::npos);
}

// An entry is taken when it is not on the air and 0 < countdown <= minutes * 60. From 19:55:00, a
// start at 20:00:00 is 300 seconds away and fits 5 minutes; 20:00:01 is 301 and does not. From
// 04:30:00, the next 04:29:59 is 86399 seconds away: within 1440 minutes (86400), but not within
// 1439 (86340).
TEST(Next, WithinTakesStartsAfterNowAndAtMostThatManyMinutesAway) {
  const struct {
    const char* what;
    std::tm now;
    const char* line;
    int minutes;
    // False also covers a programme at its very start: at 20:00:00 it is already on the air, so it
    // no longer counts as coming.
    bool taken;
  } cases[] = {
      {"exactly five minutes away", friday_at(19, 55, 0), "a 1 ooooooo 20:00:00-20:30:00", 5, true},
      {"a second more", friday_at(19, 55, 0), "a 1 ooooooo 20:00:01-20:30:00", 5, false},
      {"a second less", friday_at(19, 55, 1), "a 1 ooooooo 20:00:00-20:30:00", 5, true},
      {"starting this second", friday_at(20, 0, 0), "a 1 ooooooo 20:00:00-20:30:00", 5, false},
      {"already on the air", friday_at(20, 0, 1), "a 1 ooooooo 20:00:00-20:30:00", 5, false},
      {"ended", friday_at(20, 30, 0), "a 1 ooooooo 20:00:00-20:30:00", 5, false},
      {"one minute", friday_at(19, 59, 0), "a 1 ooooooo 20:00:00-20:30:00", 1, true},
      {"a next-day entry, exactly five away", friday_at(23, 58, 0), "a 1 -----o- 00:03:00-01:00:00",
       5, true},
      {"a next-day entry, a second more", friday_at(23, 58, 0), "a 1 -----o- 00:03:01-01:00:00", 5,
       false},
      {"after midnight of the night before", friday_at(23, 58, 0), "a 1 ----o-- 24:02:00-25:00:00",
       5, true},
      {"a whole day: the next-day entry a second short of it", friday_at(4, 30, 0),
       "a 1 -----o- 04:29:59-05:00:00", 1440, true},
      {"a whole day is not enough for its own start", friday_at(4, 30, 0),
       "a 1 -----o- 04:29:59-05:00:00", 1439, false},
      {"a programme of other days", friday_at(19, 55, 0), "a 1 oooo-oo 20:00:00-20:30:00", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With a single programme per case, the result holds either one entry or none, and the size
    // alone tells whether it was taken.
    const listed_day day(programmes_of({c.line}), c.now);
    const std::vector<listed_programme> starting = starting_within(day.listed, c.minutes, day.moment.instant);
    EXPECT_EQ(starting.size(), c.taken ? 1u : 0u);
    // The bounds are checked on the entries returned as well, so an entry taken for the wrong
    // reason, such as one on the air with a short time left, would fail here.
    for (const listed_programme& entry : starting) {
      EXPECT_FALSE(entry.on_air);
      EXPECT_GT(entry.countdown, 0);
      EXPECT_LE(entry.countdown, c.minutes * 60L);
    }
  }
}

// Two choices are made separately: among those on the air the one that started first, and among
// those coming the one with the smallest countdown. Neither follows the order of the file: 先, from
// 19:00, wins over 後, from 19:10, though it is written second. A part with no programme is dropped
// together with its separator.
TEST(Next, TheStatusLineSaysWhatIsOnAndWhatComesSoonest) {
  const struct {
    const char* what;
    std::tm now;
    programme_table programmes;
    // The expected line is UTF-8. The long title is cut after 20 full-width characters, which are
    // 40 bytes in CP932, the same width the listing gives its title column.
    const char* line;
  } cases[] = {
      // The night's programme at 00:30 starts before the evening's at 01:00.
      {"on the air and next", friday_at(19, 30, 0), friday_example(),
       "放送中 ニュース(総合) 残り 00:24:00 ／ 次 朝の番組(総合) あと 05:00:00"},
      {"nothing on the air", friday_at(18, 0, 0), friday_example(),
       "次 ニュース(総合) あと 01:00:00"},
      {"on the air, nothing after it", friday_at(19, 30, 0),
       programmes_of({"ニュース 1 ooooo-- 19:00:00-19:54:00"}), "放送中 ニュース(総合) 残り 00:24:00"},
      {"nothing left", friday_at(19, 54, 0), programmes_of({"ニュース 1 ooooo-- 19:00:00-19:54:00"}),
       "今日はもう番組がありません"},
      {"no programmes", friday_at(19, 54, 0), programmes_of({}), "今日はもう番組がありません"},
      {"the first of two on the air", friday_at(19, 30, 0),
       programmes_of({"後 3 ooooooo 19:10:00-20:00:00", "先 1 ooooooo 19:00:00-21:00:00"}),
       "放送中 先(総合) 残り 01:30:00"},
      {"cut as the listing cuts, an undefined channel", friday_at(19, 30, 0),
       programmes_of({"とても長い番組名のドラマスペシャル前後編一挙放送 9 ooooooo 20:00:00-21:00:00"}),
       "次 とても長い番組名のドラマスペシャル前後編(Undefined) あと 00:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is copied from the case, because the case is const and the day takes ownership of
    // its table.
    const listed_day day(c.programmes, c.now);
    EXPECT_EQ(cp932_to_utf8(status_line(day.listed, day.days, sample_channels())), c.line);
  }
}

// A --within line on its own.
std::string within_line(const listed_programme& entry, const day_list& days,
                        const channel_table& channels, std::int64_t now) {
  std::string line;
  // The line comes without a line end, which the command's own output does have.
  append_within_line(line, entry, days, channels, now);
  return line;
}

// The escape byte 0x1B becomes the two visible characters "^[", and the "[41m" after it stays as
// plain text. So the title prints as a^[[41mb and a timetable cannot change the terminal's
// colours. Both kinds of line are checked, since each is put together by its own function.
TEST(Next, LinesShowControlCharactersAsTheyCannotActOnTheTerminal) {
  const listed_day day(programmes_of({"a\x1b[41mb 1 ooooooo 20:00:00-21:00:00"}), friday_at(19, 30, 0));
  const std::string line = status_line(day.listed, day.days, sample_channels());
  EXPECT_EQ(line, sjis("次 a^[[41mb(総合) あと 00:30:00"));
  EXPECT_EQ(within_line(day.listed[0], day.days, sample_channels(), day.moment.instant),
            sjis("20:00:00 a^[[41mb(総合) あと 00:30:00"));
}

TEST(Next, AWithinLineGivesTheStartAsTheListingShowsIt) {
  const listed_day day(friday_example(), friday_at(23, 0, 0));
  // At 23:00 the news has ended, so the film is entry 0 and the 00:30 entry is entry 1. The
  // listing's order is kept even though the second starts sooner.
  ASSERT_EQ(day.listed.size(), 2u);
  EXPECT_EQ(cp932_to_utf8(within_line(day.listed[0], day.days, sample_channels(), day.moment.instant)),
            "01:00:00 映画(教育) あと 02:00:00");
  EXPECT_EQ(cp932_to_utf8(within_line(day.listed[1], day.days, sample_channels(), day.moment.instant)),
            "00:30:00 朝の番組(総合) あと 01:30:00");
}

// Hours are not capped at 24 or at two digits. A negative value carries its sign into each field,
// because division truncates towards zero: -3661 gives -1 hour, -1 minute and -1 second.
TEST(Next, CountdownsAreWrittenAsTheListingWritesThem) {
  const struct {
    long seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3600 + 61, "01:01:01"},
               {100 * 3600, "100:00:00"}, {-3661, "-01:-01:-01"}};
  for (const auto& c : cases) EXPECT_EQ(listed_countdown(c.seconds), c.text) << c.seconds;
}

// The local times of a line's hours past the day, in zones east and west of UTC.
TEST(Next, LocalTimesOfHoursPastTheDay) {
  const struct {
    int year, month, day;
    // Counted from midnight of the given date, and free to be negative or longer than a day: 25 h
    // 30 min on 18 December is 01:30 on the 19th, and -1 on 1 March is the last second of
    // February.
    long seconds;
    int offset;
    const char* text;
  } cases[] = {
      {2026, 12, 18, 19 * 3600, 9 * 3600, "2026-12-18T19:00:00+09:00"},
      {2026, 12, 18, 25 * 3600 + 30 * 60, 9 * 3600, "2026-12-19T01:30:00+09:00"},
      {2026, 12, 31, 24 * 3600, 0, "2027-01-01T00:00:00+00:00"},
      {2028, 2, 28, 47 * 3600 + 59 * 60 + 59, 5 * 3600 + 45 * 60, "2028-02-29T23:59:59+05:45"},
      {2026, 3, 1, -1, -(3 * 3600 + 30 * 60), "2026-02-28T23:59:59-03:30"},
      {2026, 12, 18, -32768L * 3600, -10 * 3600, "2023-03-23T16:00:00-10:00"},
      {2026, 12, 18, 32767L * 3600 + 32767L * 60 + 32767, 14 * 3600, "2030-10-06T10:13:07+14:00"},
      {1970, 1, 1, 0, 0, "1970-01-01T00:00:00+00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    local_zone zone;
    // The zone has a starting offset and no changes, so the test does not depend on the zone of
    // the machine it runs on.
    zone.at_start.offset = c.offset;
    const std::int64_t local = days_from_civil(c.year, c.month, c.day) * 86400 + c.seconds;
    // Subtracting the offset turns the local time into an instant, and the function must add it
    // back: 19:00 at +09:00 goes in as 10:00 UTC and comes out as 19:00. With a wrong sign the
    // result would be off by twice the offset.
    EXPECT_EQ(iso_local_time(local - c.offset, zone), c.text);
  }
}

// The fields are checked against each other and against the status line, not just against fixed
// text, so that the parts of one report cannot disagree about the same programme.
TEST(Next, TheJsonHoldsTheLineTheListingAndEachProgramme) {
  const std::tm now = friday_at(19, 30, 0);
  const listed_day day(friday_example(), now);
  const std::string text = day.json();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line
  // Anything beyond ASCII must have been escaped. The range also shuts out 0x7F, and it rejects
  // bytes from 0x80 up whether char is signed or not.
  for (const char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);

  const nlohmann::json report = nlohmann::json::parse(text);
  EXPECT_EQ(report["text"], cp932_to_utf8(status_line(day.listed, day.days, sample_channels())));
  EXPECT_EQ(report["class"], "on-air");
  // The listing's lines, with a word before each countdown.
  EXPECT_EQ(report["tooltip"],
            "現在：26/12/18(金) 19:30:00\n"
            "ニュース                                (総合        )19:00:00-19:54:00 残り 00:24:00\n"
            "映画                                    (教育        )01:00:00-03:00:00 あと 05:30:00\n"
            "朝の番組                                (総合        )00:30:00-01:00:00 あと 05:00:00");
  // 30 * 100 / 54 is 55.6, and the fraction is dropped rather than rounded.
  EXPECT_EQ(report["percentage"], 55);  // 30 of the news's 54 minutes
  ASSERT_EQ(report["programmes"].size(), 3u);
  const nlohmann::json& news = report["programmes"][0];
  EXPECT_EQ(news["title"], "ニュース");
  EXPECT_EQ(news["channel"], "総合");
  EXPECT_EQ(news["on_air"], true);
  EXPECT_EQ(news["countdown"], 24 * 60);
  // The first 19 characters are the date and time without the UTC offset, which depends on the
  // zone the test runs in.
  EXPECT_EQ(news["start"].get<std::string>().substr(0, 19), "2026-12-18T19:00:00");
  EXPECT_EQ(news["channel_number"], 1);
  EXPECT_EQ(news["end_epoch"].get<std::int64_t>() - news["start_epoch"].get<std::int64_t>(), 54 * 60);
  // The news began half an hour before the moment asked about, so its start lies in the past while
  // it is on the air.
  EXPECT_EQ(news["start_epoch"], day.moment.instant - 30 * 60);
  EXPECT_EQ(news["listed"], true);
  // The id is worked out again with the same function, so this checks that the report uses it for
  // this programme, not what an id looks like.
  EXPECT_EQ(news["id"], event_uid(day.programmes.entries[0].title(day.programmes.text),
                                  day.programmes.entries[0], 1));
  const nlohmann::json& film = report["programmes"][1];
  // The film belongs to Friday's line but airs after midnight, so the report gives Saturday's
  // date, with its hours brought below 24.
  EXPECT_EQ(film["start"].get<std::string>().substr(0, 19), "2026-12-19T01:00:00");
  EXPECT_EQ(film["end"].get<std::string>().substr(0, 19), "2026-12-19T03:00:00");
  EXPECT_EQ(film["on_air"], false);
  const nlohmann::json& morning = report["programmes"][2];  // a next-day entry
  EXPECT_EQ(morning["start"].get<std::string>().substr(0, 19), "2026-12-19T00:30:00");
  EXPECT_EQ(morning["countdown"], 5 * 3600);
}

TEST(Next, TheJsonClassAndWholeTitles) {
  const struct {
    std::tm now;
    const char* klass;
  } cases[] = {{friday_at(19, 30, 0), "on-air"}, {friday_at(20, 0, 0), "coming"}};
  // 24 full-width characters, longer than the status line shows. The report must give the title
  // uncut.
  const std::string title = "とても長い番組名のドラマスペシャル前後編一挙放送";
  for (const auto& c : cases) {
    const listed_day day(programmes_of({title + " 1 ooooooo 19:00:00-19:54:00",
                                        "夜 9 ooooooo 23:00:00-23:30:00"}),
                         c.now);
    const nlohmann::json report =
        nlohmann::json::parse(day.json());
    EXPECT_EQ(report["class"], c.klass);
    // The last entry is the 23:00 programme at both times, and its channel 9 is not in the table.
    EXPECT_EQ(report["programmes"].back()["channel"], "Undefined");
    // At 20:00 the long-titled programme is over and entry 0 is the 23:00 one, so the title can be
    // compared only in the first case.
    if (report["class"] == "on-air") {
      EXPECT_EQ(report["programmes"][0]["title"], title);
    }
  }
  const listed_day none(programmes_of({}), friday_at(12, 0, 0));
  const nlohmann::json empty = nlohmann::json::parse(
      none.json());
  EXPECT_EQ(empty["class"], "none");
  EXPECT_EQ(empty["text"], "今日はもう番組がありません");
  EXPECT_EQ(empty["tooltip"], "現在：26/12/18(金) 12:00:00");
  // With nothing to report the key still holds an empty array, neither null nor left out, so a
  // reader can loop over it without a special case.
  EXPECT_TRUE(empty["programmes"].is_array() && empty["programmes"].empty());
}

// The JSON is written by hand; its bytes are those nlohmann-json writes for the
// same values (every character beyond ASCII and every control as \\uXXXX).
TEST(Next, TheJsonIsWrittenAsAJsonLibraryWritesIt) {
  // The titles cover plain Japanese, the characters JSON treats specially or might (quote,
  // backslash, slash), control bytes 0x01 and 0x7F, and half-width kana with symbols.
  const std::string titles[] = {"ニュース", "a\"b\\c/d", "\x01x\x7f", "ｶﾅ〓①"};
  for (const std::string& title : titles) {
    SCOPED_TRACE(title);
    const listed_day day(programmes_of({title + " 1 ooooooo 19:00:00-19:54:00",
                                        "夜 9 ooooooo 23:00:00-23:30:00"}),
                         friday_at(19, 30, 0));
    const std::string text =
        day.json();
    // ordered_json keeps the keys in the order they were read. The plain json type sorts them, so
    // its dump would differ from the text even when the values are right.
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(text);
    // The round trip below would also hold for a wrong title, so the title itself is checked
    // first.
    EXPECT_EQ(report["programmes"][0]["title"], title);
    // An indent of -1 asks for one compact line and the last argument escapes everything beyond
    // ASCII. dump writes no line end, so it is added.
    EXPECT_EQ(report.dump(-1, ' ', true) + '\n', text);
  }
}

// Runs kiro-next on a folder at Friday 19:30:00.
struct run_result {
  // In these tests 0 means an answer was given, 1 that --within found nothing, and 2 a wrong
  // command line, an unreadable timetable or lost output.
  int status;
  std::string out, err;
};

run_result next_on(const std::vector<std::string>& args, const std::tm& now = friday_at(19, 30, 0)) {
  std::vector<const char*> argv = {"kiro-next"};
  // The pointers borrow the strings in `args`, so the loop must take references: a pointer into a
  // copy would dangle once its round ended.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  string_sink out, err;
  const int status =
      run_next(static_cast<int>(argv.size()), argv.data(), at_instant(now), out, err);
  return {status, out.text, err.text};
}

struct timetable {
  temp_dir dir;
  // Both texts are expected already encoded, as sjis_file gives them. Either may be deliberately
  // wrong or empty.
  timetable(const std::string& chn, const std::string& prg) {
    dir.write("kiro.chn", chn);
    dir.write("kiro.prg", prg);
  }
};

// Options may come before or after the folder, take a value as the next argument or after "=", and
// end at "--". --at with a time alone takes the date from the clock: 18:55 with the clock at
// Friday noon is Friday 18:55, five minutes before the news.
TEST(Next, ModesAndTheirExitStatus) {
  const timetable files(sjis_file({"1 総合", "3 教育", ";END"}),
                        sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00",
                                   "映画 3 ----o-- 25:00:00-27:00:00", ";END"}));
  const std::string dir = files.dir.path();
  const struct {
    std::vector<std::string> args;
    std::tm now;
    int status;
    const char* out;
  } cases[] = {
      {{dir}, friday_at(19, 30, 0), 0, "放送中 ニュース(総合) 残り 00:24:00 ／ 次 映画(教育) あと 05:30:00\n"},
      {{"--within", "5", dir}, friday_at(18, 55, 0), 0, "19:00:00 ニュース(総合) あと 00:05:00\n"},
      {{"--within=5", "--", dir}, friday_at(18, 55, 0), 0, "19:00:00 ニュース(総合) あと 00:05:00\n"},
      {{dir, "--within", "5"}, friday_at(19, 30, 0), 1, ""},
      {{"--within", "1440", dir}, friday_at(19, 30, 0), 0, "01:00:00 映画(教育) あと 05:30:00\n"},
      // Leading zeros or not, one number.
      {{"--within", "00005", dir}, friday_at(18, 55, 0), 0, "19:00:00 ニュース(総合) あと 00:05:00\n"},
      // --at answers for another moment, whatever the clock says.
      {{"--at", "2026-12-18T18:55:00", "--within", "5", dir}, friday_at(12, 0, 0), 0,
       "19:00:00 ニュース(総合) あと 00:05:00\n"},
      {{"--at=18:55", "--within=5", dir}, friday_at(12, 0, 0), 0,
       "19:00:00 ニュース(総合) あと 00:05:00\n"},
      {{"--at", "2026-12-19T00:55:00", dir}, friday_at(12, 0, 0), 0, "次 映画(教育) あと 00:05:00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.out);
    const run_result result = next_on(c.args, c.now);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(cp932_to_utf8(result.out), c.out);
    EXPECT_EQ(result.err, "");
  }
  // --json with --within: the programmes that --within lists, and its status.
  const run_result none = next_on({"--json", "--within", "5", dir});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(nlohmann::json::parse(none.out)["programmes"].empty());
  EXPECT_EQ(nlohmann::json::parse(none.out)["class"], "on-air");
  const run_result some = next_on({"--json", "--within", "5", dir}, friday_at(18, 55, 0));
  EXPECT_EQ(some.status, 0);
  EXPECT_EQ(nlohmann::json::parse(some.out)["programmes"].size(), 1u);
}

// After midnight, Friday's programmes written 25:00:00 and 26:30:00 air on
// Saturday at 01:00 and 02:30: on the air or coming at those times until the
// day boundary, beside Saturday's own lines or without them.
TEST(Next, TheNightAfterMidnightHoldsTheDayBeforesLateProgrammes) {
  const std::vector<std::string> friday = {"映画 3 ----o-- 25:00:00-27:00:00",
                                           "深夜 1 ----o-- 26:30:00-27:30:00"};
  const std::vector<std::string> saturday = {"土曜 1 -----o- 01:00:00-01:20:00",
                                             "夜明け 1 -----o- 04:00:00-05:00:00"};
  const auto saturday_at = [&](int hour, int minute, int second) {
    return local_time(2026, 12, 19, hour, minute, second);
  };
  const struct {
    bool own_lines;  // Saturday's lines too
    std::tm now;
    // When the film and 土曜 both start at 01:00, the line names the film, which stands first in the
    // list.
    const char* line;
    // Empty when nothing starts in time: at 23:59 the film is 61 minutes away, one too many.
    const char* within;  // --within 60
    std::vector<std::string> titles;  // --json's programmes, in order
  } cases[] = {
      {false, friday_at(23, 59, 0), "次 映画(教育) あと 01:01:00", "", {"映画", "深夜"}},
      {false, saturday_at(0, 0, 0), "次 映画(教育) あと 01:00:00",
       "01:00:00 映画(教育) あと 01:00:00\n", {"映画", "深夜"}},
      {false, saturday_at(0, 55, 0), "次 映画(教育) あと 00:05:00",
       "01:00:00 映画(教育) あと 00:05:00\n", {"映画", "深夜"}},
      {false, saturday_at(1, 30, 0), "放送中 映画(教育) 残り 01:30:00 ／ 次 深夜(総合) あと 01:00:00",
       "02:30:00 深夜(総合) あと 01:00:00\n", {"映画", "深夜"}},
      {false, saturday_at(4, 29, 59), "今日はもう番組がありません", "", {}},
      {false, saturday_at(4, 30, 0), "今日はもう番組がありません", "", {}},
      {true, friday_at(23, 59, 0), "次 映画(教育) あと 01:01:00", "", {"映画", "深夜", "土曜", "夜明け"}},
      {true, saturday_at(0, 0, 0), "次 映画(教育) あと 01:00:00",
       "01:00:00 映画(教育) あと 01:00:00\n01:00:00 土曜(総合) あと 01:00:00\n",
       {"映画", "深夜", "土曜", "夜明け"}},
      {true, saturday_at(0, 55, 0), "次 映画(教育) あと 00:05:00",
       "01:00:00 映画(教育) あと 00:05:00\n01:00:00 土曜(総合) あと 00:05:00\n",
       {"映画", "深夜", "土曜", "夜明け"}},
      {true, saturday_at(1, 30, 0), "放送中 映画(教育) 残り 01:30:00 ／ 次 深夜(総合) あと 01:00:00",
       "02:30:00 深夜(総合) あと 01:00:00\n", {"映画", "深夜", "夜明け"}},
      {true, saturday_at(4, 29, 59), "放送中 夜明け(総合) 残り 00:30:01", "", {"夜明け"}},
      {true, saturday_at(4, 30, 0), "放送中 夜明け(総合) 残り 00:30:00", "", {"夜明け"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = friday;
    if (c.own_lines) lines.insert(lines.end(), saturday.begin(), saturday.end());
    std::string prg;
    for (const std::string& line : lines) prg += sjis(line) + "\r\n";
    const timetable files(sjis_file({"1 総合", "3 教育", ";END"}), prg + ";END\r\n");
    const std::string dir = files.dir.path();
    SCOPED_TRACE(std::string(c.own_lines ? "with" : "without") + " Saturday's lines, at " +
                 std::to_string(c.now.tm_mday) + " " + std::to_string(c.now.tm_hour) + ":" +
                 std::to_string(c.now.tm_min) + ":" + std::to_string(c.now.tm_sec));
    const run_result line = next_on({dir}, c.now);
    EXPECT_EQ(cp932_to_utf8(line.out), std::string(c.line) + "\n");
    const run_result within = next_on({"--within", "60", dir}, c.now);
    EXPECT_EQ(cp932_to_utf8(within.out), c.within);
    // An empty expected text means no programme was found, which is status 1.
    EXPECT_EQ(within.status, *c.within ? 0 : 1);
    const run_result json = next_on({"--json", dir}, c.now);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["text"], c.line);
    std::vector<std::string> titles;
    const std::int64_t now = moment_of_local(c.now).instant;
    for (const nlohmann::json& p : report["programmes"]) {
      titles.push_back(p["title"]);
      // Every countdown counts to the real start, or to the real end on the air.
      const std::int64_t to = p["on_air"] ? p["end_epoch"] : p["start_epoch"];
      // The epochs and the countdown must come from the same moment, or they would differ by the
      // time between two readings.
      EXPECT_EQ(p["countdown"].get<std::int64_t>(), to - now) << p["title"];
      // kiro lists all but Friday's, once Friday is over.
      EXPECT_EQ(p["listed"], c.now.tm_mday == 18 || (p["title"] != "映画" && p["title"] != "深夜"))
          << p["title"];
    }
    EXPECT_EQ(titles, c.titles);
    // The class follows from the status line: "on-air" when the line opens with a programme on the
    // air, "none" when the list is empty, and "coming" otherwise.
    EXPECT_EQ(report["class"], std::string(c.line).starts_with("放送中") ? "on-air"
                               : titles.empty()                        ? "none"
                                                                       : "coming");
  }
}

// The message quotes the argument as it was typed, even an empty one or a number too large for 32
// bits. After "--", --json is a folder name, so "b" is the second folder and is refused. 2026 is
// not a leap year, so its 29 February is no valid time.
TEST(Next, WrongCommandLinesExitTwo) {
  const std::string usage = "使い方: kiro-next [オプション] [フォルダ]（詳しくは kiro-next --help）\n";
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--x"}, "kiro-next: 不明なオプションです: 「--x」\n"},
      {{"-h"}, "kiro-next: 不明なオプションです: 「-h」\n"},
      {{"a", "b"}, "kiro-next: フォルダは 1 つだけ書きます: 「b」\n"},
      {{"--within", "x"}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「x」\n"},
      {{"--within", "0"}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「0」\n"},
      {{"--within", "1441"}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「1441」\n"},
      {{"--within", "-5"}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「-5」\n"},
      {{"--within=", "."}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「」\n"},
      {{"--within", "99999999999"}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「99999999999」\n"},
      {{"--within"}, "kiro-next: --within のあとに分を書きます\n"},
      {{"--within", "000000"}, "kiro-next: 分は 1 から 1440 までの数で書きます: 「000000」\n"},
      {{"--at"}, "kiro-next: --at のあとに時刻を書きます\n"},
      {{"--at", "24:00"}, "kiro-next: 時刻は YYYY-MM-DDTHH:MM:SS か HH:MM の形で書きます: 「24:00」\n"},
      {{"--at", "2026-02-29T12:00:00"},
       "kiro-next: 時刻は YYYY-MM-DDTHH:MM:SS か HH:MM の形で書きます: 「2026-02-29T12:00:00」\n"},
      {{"--", "--json", "b"}, "kiro-next: フォルダは 1 つだけ書きます: 「b」\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const run_result result = next_on(c.args);
    EXPECT_EQ(result.status, 2);
    // Nothing may reach standard output on a wrong command line, so a script reading it never
    // takes an error for an answer.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(cp932_to_utf8(result.err), std::string(c.message) + usage);
  }
  const run_result help = next_on({"--help"});
  EXPECT_EQ(help.status, 0);
  // Just the opening is compared, so the option descriptions can change without touching this
  // test.
  EXPECT_TRUE(cp932_to_utf8(help.out)
                  .starts_with(with_system_line_ends("使い方: kiro-next [オプション] [フォルダ]\n\n")));
  const run_result version = next_on({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version is joined to the text as adjacent string literals, so KIRO_VERSION must be a
  // string literal.
  EXPECT_EQ(version.out, with_system_line_ends("kiro-next " KIRO_VERSION "\n"));
}

TEST(Next, ATimetableKiroCannotReadIsItsFirstProblemAndStatusTwo) {
  const std::string good_chn = sjis_file({"1 総合", ";END"});
  const std::string good_prg = sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"});
  const std::string unreadable =
      "kiro-next: kiro はこの時間割を読めません。kiro-check ですべての問題を確かめられます\n";
  const struct {
    std::string chn, prg;
    const char* file;
    // Line and column of the first problem; the second broken line of the first case must not
    // appear. Columns count characters, not bytes: the four kana of ニュース count as 4, which puts
    // the time at column 16, where CP932 bytes would give 20.
    const char* problem;
  } cases[] = {
      {good_chn, sjis_file({"ニュース 1 ooooo-- 19:00-19:54", "b 1", ";END"}), "kiro.prg",
       ":1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」\n"},
      {sjis_file({"1 総合", "x name", ";END"}), "", "kiro.chn",
       ":2:1: エラー: チャンネル番号を数字で書きます: 「x」\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const timetable files(c.chn, c.prg);
    // The plain, --json and --within runs must fail alike, with no half-written JSON or line on
    // standard output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{files.dir.path()}, {"--json", files.dir.path()},
          {"--within", "5", files.dir.path()}}) {
      const run_result result = next_on(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(cp932_to_utf8(result.err),
                folder_argument(files.dir.path().c_str()) + c.file + c.problem + unreadable);
    }
  }
  // With neither file present, kiro.chn is the one reported, so the channels are read before the
  // programmes.
  temp_dir empty;
  const run_result missing = next_on({empty.path()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(cp932_to_utf8(missing.err)
                  .starts_with(folder_argument(empty.path().c_str()) + "kiro.chn: エラー: ファイルを開けません"))
      << missing.err;
}

TEST(Next, OutputThatIsLostIsAFailure) {
  const timetable files(sjis_file({"1 総合", ";END"}),
                        sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  const std::string dir = files.dir.path();
  std::vector<const char*> argv = {"kiro-next", dir.c_str()};
  // Called directly because next_on supplies sinks that keep what they are given. The error sink
  // still works, so the failure can be told there, and the status is 2 so that it is not taken for
  // "nothing found".
  failing_sink out;
  string_sink err;
  EXPECT_EQ(run_next(2, argv.data(), at_instant(friday_at(19, 30, 0)), out, err), 2);
  EXPECT_EQ(cp932_to_utf8(err.text), "kiro-next: 標準出力に書きこめません\n");
}

TEST(Next, TheClockIsReadOnce) {
  const timetable files(sjis_file({"1 総合", ";END"}),
                        sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  const std::string dir = files.dir.path();
  std::vector<const char*> argv = {"kiro-next", "--json", dir.c_str()};
  int readings = 0;
  // A clock that moves on at every reading: the end of the programme comes at
  // the second reading, so two readings would disagree.
  const instant_clock moving = [&readings] {
    // The first reading is 19:53:59. A second one would ask for second 60, which carries over to
    // 19:54:00.
    return moment_of_local(friday_at(19, 53, 59 + readings++)).instant;
  };
  string_sink out, err;
  EXPECT_EQ(run_next(3, argv.data(), moving, out, err), 0);
  EXPECT_EQ(readings, 1);
  const nlohmann::json report = nlohmann::json::parse(out.text);
  // One second before its end the programme is still listed; at 19:54:00 it would be gone.
  EXPECT_EQ(report["programmes"].size(), 1u);
  EXPECT_NE(report["tooltip"].get<std::string>().find("19:53:59\n"), std::string::npos);
}

}  // namespace
