// End-to-end tests: the real kiro-import on guides, and the real kiro on what it wrote.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "e2e_support.h"
#include "gzip_support.h"

namespace fs = std::filesystem;

namespace {

// One programme as the generated guide holds it, in Tokyo's wall-clock time:
// the calendar day (0 = Monday 14 December 2026) and minutes from its midnight.
struct planned {
  int day;
  int start, end;  // minutes; an end past 1440 is the next day
  int channel;     // from 1
  std::string title;
};

const char* const channel_names[] = {"総合", "教育", "BS1", "ＭＸ"};
const char* const offsets[] = {"+0000", "+0900", "+0900", "-0500"};
const int offset_minutes[] = {0, 540, 540, -300};
const char* const titles[] = {"ニュース", "天気", "アニメ", "映画", "ドラマ", "Sports", "Talk Show", "料理"};

// A week of four channels from 04:00 to past midnight, back to back. Weekdays
// repeat one plan per channel, so series merge; Wednesday and the weekend vary.
std::vector<planned> plan_week(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<planned> week;
  for (int channel = 1; channel <= 4; ++channel) {
    std::vector<std::pair<int, std::string>> weekday_plan;
    for (int day = 0; day < 7; ++day) {
      const bool regular = day < 5 && day != 2 && !weekday_plan.empty();
      std::vector<std::pair<int, std::string>> plan;
      if (regular) {
        plan = weekday_plan;
      } else {
        for (int minute = 4 * 60 + static_cast<int>(random() % 30); minute < 26 * 60;) {
          const int length = 5 + static_cast<int>(random() % 24) * 5;
          plan.emplace_back(length, titles[random() % std::size(titles)]);
          minute += length;
        }
        if (day == 0) weekday_plan = plan;
      }
      int minute = 4 * 60 + (regular || day == 0 ? 0 : static_cast<int>(random() % 30));
      for (const auto& [length, title] : plan) {
        week.push_back({day, minute, minute + length, channel, title});
        minute += length;
        if (minute >= 26 * 60) break;
      }
    }
  }
  return week;
}

// An XMLTV time for day and minute in Tokyo, written at the channel's offset.
std::string guide_time(int day, int minute, int channel) {
  std::tm fields{};
  fields.tm_year = 126;
  fields.tm_mon = 11;
  fields.tm_mday = 14 + day;
  fields.tm_min = minute - 540 + offset_minutes[channel - 1];
  const std::time_t moment = ::timegm(&fields);
  std::tm shown{};
  ::gmtime_r(&moment, &shown);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S ", &shown);
  return text + std::string(offsets[channel - 1]);
}

std::string guide_of(const std::vector<planned>& week) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
  for (int c = 1; c <= 4; ++c)
    xml += " <channel id=\"ch" + std::to_string(c) + ".example\"><display-name>" +
           channel_names[c - 1] + "</display-name></channel>\n";
  for (const auto& p : week)
    xml += " <programme start=\"" + guide_time(p.day, p.start, p.channel) + "\" stop=\"" +
           guide_time(p.day, p.end, p.channel) + "\" channel=\"ch" + std::to_string(p.channel) +
           ".example\"><title lang=\"ja\">" + p.title +
           "</title><desc lang=\"ja\">説明</desc></programme>\n";
  return xml + "</tv>\n";
}

// The guide of one source: the channels of `week` in `numbers` (from 1), each
// under an id of that source's own, so that a channel two sources share is
// known by its name alone.
std::string source_guide(const std::vector<planned>& week, const std::set<int>& numbers,
                         const std::string& source) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
  const auto id = [&](int c) { return source + std::to_string(c) + ".example"; };
  for (const int c : numbers)
    xml += " <channel id=\"" + id(c) + "\"><display-name>" + channel_names[c - 1] +
           "</display-name></channel>\n";
  for (const auto& p : week)
    if (numbers.contains(p.channel))
      xml += " <programme start=\"" + guide_time(p.day, p.start, p.channel) + "\" stop=\"" +
             guide_time(p.day, p.end, p.channel) + "\" channel=\"" + id(p.channel) +
             "\"><title lang=\"ja\">" + p.title + "</title></programme>\n";
  return xml + "</tv>\n";
}

std::string padded(std::string bytes, std::size_t width) {
  bytes.resize(std::max(bytes.size(), width), ' ');
  return bytes;
}

std::string two_digits(int a, int b, int c) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", a, b, c);
  return text;
}

// What kiro must list on `day` at `now` seconds after midnight, worked out
// from the plan: that day's programmes not yet ended, then the next day's
// before 04:30 (the week wraps: after Sunday comes the plan's Monday).
std::string expected_listing(const std::vector<planned>& week, int day, int now) {
  static const char* const weekday[] = {"月", "火", "水", "木", "金", "土", "日"};
  std::string out = expected_banner() + sjis("現在：26/12/" + std::to_string(14 + day) + "(" +
                                             weekday[day] + ") " +
                                             two_digits(now / 3600, now / 60 % 60, now % 60) + "\n");
  using entry = std::tuple<int, int, int, int, std::string>;  // next day, start, end, channel, title
  std::set<entry> entries;
  for (planned p : week) {
    // A programme after midnight belongs to its own calendar day; the week
    // imported ends with Sunday, so what starts after Sunday's midnight is out.
    const int carried = p.start / 1440;
    p.day += carried;
    p.start -= carried * 1440;
    p.end -= carried * 1440;
    if (p.day > 6) continue;
    if (p.day == day && p.end * 60 > now) entries.insert({0, p.start, p.end, p.channel, p.title});
    if (p.day == (day + 1) % 7 && p.start * 60 < 4 * 3600 + 30 * 60)
      entries.insert({1, p.start, p.end, p.channel, p.title});
  }
  for (const auto& [next_day, start, end, channel, title] : entries) {
    std::string token = title;
    for (std::size_t at; (at = token.find(' ')) != std::string::npos;) token.replace(at, 1, "　");
    out += padded(sjis(token), 40) + "(" + padded(sjis(channel_names[channel - 1]), 12) + ")" +
           two_digits(start / 60 % 24, start % 60, 0) + "-" + two_digits(end / 60 % 24, end % 60, 0);
    const bool coming = next_day == 1 || start * 60 >= now;
    const int left = coming ? start * 60 - now + next_day * 86400 : end * 60 - now;
    out += std::string(coming ? "\x1b[46m" : "\x1b[41m") +
           two_digits(left / 3600, left / 60 % 60, left % 60) + "\x1b[0m\n";
  }
  return out;
}

// The bytes with every import mark taken out: the same lines as a person writes them.
std::string without_marks(std::string bytes) {
  for (std::size_t at; (at = bytes.find(" #kiro-import")) != std::string::npos;) bytes.erase(at, 13);
  return bytes;
}

// kiro run on `folder` on day `day` of the week (0 = Monday 14 December) at
// `now` seconds after midnight in Tokyo.
outcome kiro_at(const installed& kiro, int day, int now) {
  launch how{kiro.program, {}, kiro.folder()};
  how.now = "2026-12-" + std::to_string(14 + day) + " " +
            two_digits(now / 3600, now / 60 % 60, now % 60);
  how.env = {"TZ=Asia/Tokyo"};
  return run_program(how);
}

const int times_of_day[] = {10 * 60, 3 * 3600 + 59 * 60 + 59, 4 * 3600 + 30 * 60,
                            12 * 3600 + 34 * 60 + 56, 19 * 3600 + 30 * 60, 23 * 3600 + 59 * 60 + 59};

// kiro-import copied beside a copy of kiro.
struct import_setup {
  installed kiro;
  std::string importer;
  import_setup() : importer(kiro.folder() + "/kiro-import") {
    fs::copy_file(KIRO_IMPORT_BINARY, importer);
  }
  outcome import(std::vector<std::string> args, std::vector<std::string> env = {}) const {
    launch how{importer, std::move(args), kiro.folder()};
    how.now = "2026-12-16 12:00:00";
    how.env = std::move(env);
    how.env.push_back("TZ=Asia/Tokyo");
    return run_program(how);
  }
};

TEST(ImportEndToEnd, KiroListsWhatTheGuideSaysAcrossTheWeek) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::vector<planned> week = plan_week(seed);
    import_setup setup;
    setup.kiro.put("guide.xml", guide_of(week));
    // No folder given: the files go beside the program (PATH holds no other kiro, even
    // while a package of it is installed on this machine).
    const outcome imported =
        setup.import({"--from", "2026-12-14", "guide.xml"}, {"PATH=" + setup.kiro.folder()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.err.find(sjis("読んだ番組 " + std::to_string(week.size()))), std::string::npos);
    // kiro-check finds nothing to say of what was written, not even a warning.
    const outcome checked = run_program({KIRO_CHECK_BINARY, {setup.kiro.folder()}, setup.kiro.folder()});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find(sjis("エラー 0 件、警告 0 件")), std::string::npos) << checked.out;
    // The same lines without the import's mark, for kiro to list beside them.
    installed unmarked;
    for (const char* name : {"kiro.chn", "kiro.prg"}) {
      const std::string bytes = read_bytes(setup.kiro.folder() + "/" + name);
      EXPECT_NE(without_marks(bytes), bytes) << name;
      unmarked.put(name, without_marks(bytes));
    }
    for (int day = 0; day < 7; ++day)
      for (const int now : times_of_day) {
        SCOPED_TRACE(testing::Message() << "day " << day << " at " << now);
        const outcome listed = kiro_at(setup.kiro, day, now);
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.err, "");
        ASSERT_EQ(listed.out, expected_listing(week, day, now));
        ASSERT_EQ(kiro_at(unmarked, day, now).out, listed.out);
      }
  }
}

TEST(ImportEndToEnd, TheUsersLinesStayAndListAsTheyDid) {
  const std::vector<planned> week = plan_week(4);
  // A local station the guide lacks, names the guide has, a programme the
  // guide has too (on Monday only), and notes after the end marker.
  const std::vector<std::string> own_channels = {"12 地元局", "1 総合", "2 教育"};
  const std::vector<std::string> own_programmes = {
      "祭り中継 12 -----o- 10:00:00-12:00:00", "深夜の再放送 2 o-o-o-- 25:00:00-26:00:00 録画",
      "手話ニュース 12 ooooo-- 19:30:00-19:45:00"};
  const std::string chn =
      sjis_file({own_channels[0], own_channels[1], own_channels[2], ";END", "メモ: 地元局は手で"});
  std::string prg = sjis_file({own_programmes[0], own_programmes[1], own_programmes[2], ";END"});
  const planned& monday_first = week.front();
  const std::string same_as_guide =
      monday_first.title + " 1 o------ " +
      two_digits(monday_first.start / 60, monday_first.start % 60, 0) + "-" +
      two_digits(monday_first.end / 60, monday_first.end % 60, 0);
  ASSERT_EQ(monday_first.day, 0);
  ASSERT_EQ(monday_first.title.find(' '), std::string::npos);
  prg.insert(0, sjis_file({same_as_guide}));

  import_setup setup;
  setup.kiro.put("guide.xml", guide_of(week));
  setup.kiro.put("kiro.chn", chn);
  setup.kiro.put("kiro.prg", prg);
  const std::vector<std::string> args = {"--from", "2026-12-14", "guide.xml", setup.kiro.folder()};
  const outcome imported = setup.import(args);
  ASSERT_EQ(imported.status, 0) << imported.err;
  const std::string new_chn = read_bytes(setup.kiro.folder() + "/kiro.chn");
  const std::string new_prg = read_bytes(setup.kiro.folder() + "/kiro.prg");
  // Every line of the user's is there, byte for byte and in its order; the
  // guide's channel of the user's name is not listed twice, nor the programme.
  std::size_t from = 0;
  for (const auto& line : own_channels) {
    from = new_chn.find(sjis(line) + "\r\n", from);
    EXPECT_NE(from, std::string::npos) << line;
  }
  EXPECT_EQ(new_chn.find(sjis("総合 #kiro-import")), std::string::npos);
  EXPECT_EQ(new_chn.find(sjis("教育 #kiro-import")), std::string::npos);
  EXPECT_NE(new_chn.find(sjis("3 BS1 #kiro-import")), std::string::npos);
  EXPECT_TRUE(new_chn.ends_with(sjis("\r\n;END\r\nメモ: 地元局は手で\r\n")));
  from = 0;
  for (const auto& line : std::vector<std::string>{same_as_guide, own_programmes[0], own_programmes[1], own_programmes[2]}) {
    from = new_prg.find(sjis(line) + "\r\n", from);
    EXPECT_NE(from, std::string::npos) << line;
  }
  EXPECT_EQ(new_prg.rfind(sjis(same_as_guide)), 0u);
  // The import's line for it leaves Monday to the user's (Wednesday has a plan of its own).
  const std::string times = same_as_guide.substr(same_as_guide.size() - 17);
  const std::size_t imported_line = new_prg.find(sjis(" " + times + " #kiro-import"));
  ASSERT_NE(imported_line, std::string::npos);
  EXPECT_EQ(new_prg.substr(imported_line - 8, 8), " -o-oo--") << new_prg.substr(0, imported_line);
  // kiro-check has nothing to say of the two kinds of line together.
  const outcome checked = run_program({KIRO_CHECK_BINARY, {setup.kiro.folder()}, setup.kiro.folder()});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find(sjis("エラー 0 件、警告 0 件")), std::string::npos) << checked.out;
  // The next import of the same guide writes the same pair.
  ASSERT_EQ(setup.import(args).status, 0);
  EXPECT_EQ(read_bytes(setup.kiro.folder() + "/kiro.chn"), new_chn);
  EXPECT_EQ(read_bytes(setup.kiro.folder() + "/kiro.prg"), new_prg);

  installed unmarked;
  unmarked.put("kiro.chn", without_marks(new_chn));
  unmarked.put("kiro.prg", without_marks(new_prg));
  bool local_listed = false;
  for (int day = 0; day < 7; ++day)
    for (const int now : times_of_day) {
      SCOPED_TRACE(testing::Message() << "day " << day << " at " << now);
      const outcome listed = kiro_at(setup.kiro, day, now);
      EXPECT_EQ(listed.status, 0);
      EXPECT_EQ(listed.err, "");
      ASSERT_EQ(kiro_at(unmarked, day, now).out, listed.out);
      local_listed = local_listed || listed.out.find(sjis("地元局")) != std::string::npos;
    }
  EXPECT_TRUE(local_listed);
}

TEST(ImportEndToEnd, ReadsStandardInputGzipAndSaysWhereItWrote) {
  import_setup setup;
  temp_dir target;
  const std::string week = std::string(KIRO_TEST_DATA) + "/import/week.xml";
  launch how{"/bin/sh",
             {"-c", "gzip -c \"$1\" | TZ=Asia/Tokyo LC_ALL=C.UTF-8 \"$2\" --from 2026-12-14 - \"$3\"",
              "sh", week,
              setup.importer, target.path()},
             target.path()};
  how.env = {"TZ=Asia/Tokyo", "LC_ALL=C.UTF-8"};
  const outcome result = run_program(how);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_bytes(target.prefix() + "kiro.prg"),
            read_bytes(std::string(KIRO_TEST_DATA) + "/import/week.prg"));
  // In a UTF-8 locale the summary reads in UTF-8.
  EXPECT_EQ(result.err, "チャンネル 4、読んだ番組 18、残した番組 17、書いた行 6、〓にした文字 1\n" +
                            target.path() + "/ に kiro.chn と kiro.prg を書きました。\n");
}

TEST(ImportEndToEnd, BadGuidesAndAFolderItCannotWriteChangeNothing) {
  const std::string week = read_bytes(std::string(KIRO_TEST_DATA) + "/import/week.xml");
  const struct {
    const char* what;
    std::string guide;
    bool read_only;
    std::string message;
  } cases[] = {
      {"malformed", "<tv>\n <programme start=\"1\">\n</tv>\n", false,
       "guide.xml:3:3: XML として正しくありません（終わりのタグが始めのタグと合いません）。何も書いていません。\n"},
      {"truncated", week.substr(0, 1000), false, "guide.xml:"},
      {"empty", "", false, "guide.xml: 番組表のファイルが空です。何も書いていません。\n"},
      {"read-only folder", week, true, "書けません（許可がありません）。何も変えていません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    import_setup setup;
    setup.kiro.put_example();
    setup.kiro.put("guide.xml", c.guide);
    const std::string chn = read_bytes(setup.kiro.folder() + "/kiro.chn");
    const std::string prg = read_bytes(setup.kiro.folder() + "/kiro.prg");
    std::vector<std::string> args = {"--from", "2026-12-14", "guide.xml"};
    std::vector<std::string> env = {"LC_ALL=C.UTF-8"};
    outcome result;
    if (c.read_only) {
      // Root writes anywhere: the run goes as an ordinary user, in a folder it may only read.
      fs::permissions(setup.kiro.dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
      ::chmod(setup.kiro.folder().c_str(), 0555);
      launch how{"/usr/bin/setpriv", {}, setup.kiro.folder()};
      if (::geteuid() == 0)
        how.args = {"--reuid=65534", "--regid=65534", "--clear-groups", setup.importer};
      else
        how.program = setup.importer;
      how.args.insert(how.args.end(), args.begin(), args.end());
      // libfaketime cannot share its clock across users; the dates come from --from.
      how.env = {"TZ=Asia/Tokyo", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
      for (const std::string& option : sanitizer_env()) how.env.push_back(option);
      how.env_alone = true;
      result = run_program(how);
      ::chmod(setup.kiro.folder().c_str(), 0755);
    } else {
      result = setup.import(args, env);
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(read_bytes(setup.kiro.folder() + "/kiro.chn"), chn);
    EXPECT_EQ(read_bytes(setup.kiro.folder() + "/kiro.prg"), prg);
    EXPECT_FALSE(fs::exists(setup.kiro.folder() + "/kiro.chn~"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(setup.kiro.folder())) ++files;
    EXPECT_EQ(files, 5u);  // kiro, kiro-import, the guide and the pair: nothing left behind
  }
}

TEST(ImportEndToEnd, SourcesAddUpAndKeepEachOthersLines) {
  const std::vector<planned> week = plan_week(5);
  // Two tuner servers: terrestrial and satellite, both with 総合.
  const std::string terrestrial = source_guide(week, {1, 2}, "gr");
  const std::string satellite = source_guide(week, {1, 3, 4}, "bs");
  const std::string own_chn = sjis_file({"12 地元局", ";END", "メモ: 手で書いた行"});
  const std::string own_prg = sjis_file({"祭り中継 12 -----o- 10:00:00-12:00:00", ";END"}) + "\x1a";
  const auto setup_with = [&](bool own_lines) {
    auto setup = std::make_unique<import_setup>();
    setup->kiro.put("gr.xml", terrestrial);
    setup->kiro.put("bs.xml.gz", gzip_member(satellite));
    if (own_lines) {
      setup->kiro.put("kiro.chn", own_chn);
      setup->kiro.put("kiro.prg", own_prg);
    }
    return setup;
  };
  const auto import_source = [](const import_setup& setup, const std::string& source) {
    const outcome imported = setup.import({"--from", "2026-12-14", "--source", source,
                                           source == "gr" ? "gr.xml" : "bs.xml.gz", setup.kiro.folder()});
    EXPECT_EQ(imported.status, 0) << imported.err;
    return imported;
  };
  const auto pair_of = [](const import_setup& setup) {
    return std::pair{read_bytes(setup.kiro.folder() + "/kiro.chn"),
                     read_bytes(setup.kiro.folder() + "/kiro.prg")};
  };

  // In turn, then again the other way round: nothing moves.
  const auto in_turn = setup_with(true);
  import_source(*in_turn, "gr");
  import_source(*in_turn, "bs");
  const auto [chn, prg] = pair_of(*in_turn);
  EXPECT_TRUE(chn.starts_with(sjis("12 地元局\r\n")));
  EXPECT_TRUE(chn.ends_with(sjis(";END\r\nメモ: 手で書いた行\r\n"))) << chn;
  EXPECT_TRUE(prg.starts_with(sjis("祭り中継 12 -----o- 10:00:00-12:00:00\r\n")));
  EXPECT_TRUE(prg.ends_with(";END\r\n\x1a"));
  // 総合 is one line, the first source's; each source marks its own.
  EXPECT_NE(chn.find(sjis("1 総合 #kiro-import gr\r\n")), std::string::npos) << chn;
  EXPECT_EQ(chn.find(sjis("総合 #kiro-import bs")), std::string::npos) << chn;
  EXPECT_NE(chn.find(sjis("BS1 #kiro-import bs\r\n")), std::string::npos) << chn;
  const outcome again = import_source(*in_turn, "bs");
  EXPECT_NE(again.err.find(sjis("、そのまま残した印のない行 2、書きかえた印のある行 ")), std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find(sjis("、そのまま残したほかの取りこみの行 ")), std::string::npos) << again.err;
  import_source(*in_turn, "gr");
  EXPECT_EQ(pair_of(*in_turn), std::pair(chn, prg));

  // The other order keeps every line as well, and lists the same.
  const auto other_order = setup_with(true);
  import_source(*other_order, "bs");
  import_source(*other_order, "gr");
  const auto [chn2, prg2] = pair_of(*other_order);
  EXPECT_TRUE(chn2.starts_with(sjis("12 地元局\r\n")));
  EXPECT_TRUE(prg2.ends_with(";END\r\n\x1a"));
  import_source(*other_order, "gr");
  import_source(*other_order, "bs");
  EXPECT_EQ(pair_of(*other_order), std::pair(chn2, prg2));

  // Both guides in one run, and in turn into an empty folder: the week as the plan has it.
  const auto one_run = setup_with(false);
  const outcome both = one_run->import({"--from", "2026-12-14", "gr.xml", "bs.xml.gz", one_run->kiro.folder()});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.err.find(sjis("チャンネル 4、読んだ番組 ")), std::string::npos) << both.err;
  const auto empty_in_turn = setup_with(false);
  import_source(*empty_in_turn, "gr");
  import_source(*empty_in_turn, "bs");
  for (int day = 0; day < 7; ++day)
    for (const int now : times_of_day) {
      SCOPED_TRACE(testing::Message() << "day " << day << " at " << now);
      const std::string listed = kiro_at(one_run->kiro, day, now).out;
      ASSERT_EQ(listed, expected_listing(week, day, now));
      ASSERT_EQ(kiro_at(empty_in_turn->kiro, day, now).out, listed);
      ASSERT_EQ(kiro_at(other_order->kiro, day, now).out, kiro_at(in_turn->kiro, day, now).out);
    }
  // Without --source, an import replaces the lines of the mark alone and keeps the sources'.
  const outcome unnamed = in_turn->import({"--from", "2026-12-14", "--channel", "教育", "gr.xml",
                                           in_turn->kiro.folder()});
  ASSERT_EQ(unnamed.status, 0) << unnamed.err;
  const auto [chn3, prg3] = pair_of(*in_turn);
  EXPECT_NE(chn3.find(sjis("1 総合 #kiro-import gr\r\n")), std::string::npos) << chn3;
  EXPECT_NE(chn3.find(sjis("2 教育 #kiro-import gr\r\n")), std::string::npos) << chn3;
  EXPECT_EQ(chn3.find(sjis("教育 #kiro-import\r\n")), std::string::npos) << chn3;
}

TEST(ImportEndToEnd, TheSampleWeekAsShippedIsReplacedByTheFirstImport) {
  const std::string week = std::string(KIRO_TEST_DATA) + "/import/week.xml";
  const std::string sample_chn = read_bytes(KIRO_SAMPLE_DIR "/kiro.chn");
  const std::string sample_prg = read_bytes(KIRO_SAMPLE_DIR "/kiro.prg");
  import_setup empty;
  ASSERT_EQ(empty.import({"--from", "2026-12-14", week, empty.kiro.folder()}).status, 0);

  import_setup shipped;
  shipped.kiro.put("kiro.chn", sample_chn);
  shipped.kiro.put("kiro.prg", sample_prg);
  const outcome first = shipped.import({"--from", "2026-12-14", week, shipped.kiro.folder()}, {"LC_ALL=C.UTF-8"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("注意: kiro.chn と kiro.prg は配布したままの例の 1 週間だったので、残さずに全部を書きなおしました"
                           "（例は kiro.chn~ と kiro.prg~ に残しました）。\n"),
            std::string::npos)
      << first.err;
  EXPECT_EQ(first.err.find("そのまま残した印のない行"), std::string::npos) << first.err;
  for (const char* name : {"kiro.chn", "kiro.prg"})
    EXPECT_EQ(read_bytes(shipped.kiro.folder() + "/" + name), read_bytes(empty.kiro.folder() + "/" + name)) << name;
  EXPECT_EQ(read_bytes(shipped.kiro.folder() + "/kiro.chn~"), sample_chn);
  EXPECT_EQ(read_bytes(shipped.kiro.folder() + "/kiro.prg~"), sample_prg);
  // The next import is an ordinary one.
  const outcome second = shipped.import({"--from", "2026-12-14", week, shipped.kiro.folder()}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(second.err.find("配布したまま"), std::string::npos) << second.err;

  // One byte of the user's in it, and it is the user's timetable, kept as ever.
  import_setup edited;
  edited.kiro.put("kiro.chn", sample_chn);
  ASSERT_TRUE(sample_prg.ends_with("\r\n;END\r\n"));
  edited.kiro.put("kiro.prg", sample_prg.substr(0, sample_prg.size() - 6) +
                                  sjis_file({"自分 1 ooooooo 05:00:00-05:10:00", ";END"}));
  const outcome kept = edited.import({"--from", "2026-12-14", week, edited.kiro.folder()}, {"LC_ALL=C.UTF-8"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.err.find("配布したまま"), std::string::npos) << kept.err;
  EXPECT_NE(kept.err.find("、そのまま残した印のない行 "), std::string::npos) << kept.err;
  EXPECT_TRUE(read_bytes(edited.kiro.folder() + "/kiro.chn").starts_with(sample_chn.substr(0, 10)));
}

TEST(ImportEndToEnd, QuietSaysOnlyProblemsAndAnEmptyInputIsNoGuide) {
  const std::string week = std::string(KIRO_TEST_DATA) + "/import/week.xml";
  import_setup setup;
  const outcome quiet = setup.import({"--quiet", "--from", "2026-12-14", week, setup.kiro.folder()});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(read_bytes(setup.kiro.folder() + "/kiro.prg"), read_bytes(std::string(KIRO_TEST_DATA) + "/import/week.prg"));
  // A problem still speaks.
  const outcome warned = setup.import({"--quiet", "--channel", "nope", "--channel", "総合", "--from",
                                       "2026-12-14", week, setup.kiro.folder()}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err, "kiro-import: 警告: このチャンネルは番組表にありません: nope\n");
  // A server that is down sends nothing down the pipe.
  launch how{"/bin/sh", {"-c", "\"$1\" --quiet - \"$2\" </dev/null", "sh", setup.importer, setup.kiro.folder()},
             setup.kiro.folder()};
  const std::string before = read_bytes(setup.kiro.folder() + "/kiro.prg");
  const outcome empty = run_program(how);
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, sjis("-: 番組表が届きませんでした（標準入力が空です。番組表を送るサーバーが止まっていませんか）。"
                            "何も書いていません。\n"));
  EXPECT_EQ(read_bytes(setup.kiro.folder() + "/kiro.prg"), before);
}

// A guide in an encoding the parser cannot read is refused with the command
// that converts it, and that command, run as given, gives a guide it reads.
TEST(ImportEndToEnd, AGuideInAJapaneseEncodingComesWithItsConversion) {
  const std::string guide =
      "<?xml version=\"1.0\" encoding=\"@\"?>\n<tv><channel id=\"c\"><display-name>総合</display-name></channel>\n"
      "<programme start=\"20261218190000 +0900\" stop=\"20261218200000 +0900\" channel=\"c\">"
      "<title>ニュース①</title></programme></tv>\n";
  const struct {
    const char* encoding;
    const char* made;  // how the test makes the guide from its UTF-8
    const char* name;
    std::string advice;  // the line after the refusal
    const char* converted = "";  // the file it writes
  } cases[] = {
      {"EUC-JP", "iconv -f UTF-8 -t EUC-JP-MS guide8.xml", "my guide.xml",
       "  iconv -f EUC-JP-MS -t UTF-8 'my guide.xml' | sed '1s/EUC-JP/UTF-8/' > 'my guide-utf8.xml'\n",
       "my guide-utf8.xml"},
      {"Shift_JIS", "iconv -f UTF-8 -t CP932 guide8.xml | gzip", "bs.xml.gz",
       "  gzip -dc bs.xml.gz | iconv -f CP932 -t UTF-8 | sed '1s/Shift_JIS/UTF-8/' > bs-utf8.xml\n",
       "bs-utf8.xml"},
      {"EUC-JP", "iconv -f UTF-8 -t EUC-JP-MS guide8.xml", "-",
       "  | iconv -f EUC-JP-MS -t UTF-8 | sed '1s/EUC-JP/UTF-8/' |\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    import_setup setup;
    const std::string folder = setup.kiro.folder();
    std::string text = guide;
    text.replace(text.find('@'), 1, c.encoding);
    setup.kiro.put("guide8.xml", text);
    const std::string file = std::string(c.name) == "-" ? "guide.xml" : c.name;
    ASSERT_EQ(run_program({"/bin/sh", {"-c", std::string(c.made) + " > '" + file + "'"}, folder}).status, 0);
    const std::string feed = std::string(c.name) == "-" ? "\"$1\" --from 2026-12-14 - \"$2\" < guide.xml"
                                                        : "\"$1\" --from 2026-12-14 \"$3\" \"$2\"";
    const auto importer = [&](const std::string& script) {
      // The shell passes on the last of two settings of a name, not the first.
      launch how{"/bin/sh", {"-c", "export TZ=Asia/Tokyo; " + script, "sh", setup.importer, folder, c.name},
                 folder};
      how.now = "2026-12-16 12:00:00";
      return run_program(how);
    };
    const outcome refused = importer(feed);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.starts_with(std::string(c.name) + ":1:")) << refused.err;
    EXPECT_NE(refused.err.find(sjis("（読めない文字コード " + std::string(c.encoding) + " です）。何も書いていません。\n"
                                    "UTF-8 に変えれば読めます（XML 宣言の " + c.encoding + " も UTF-8 に変えます）")),
              std::string::npos) << refused.err;
    ASSERT_TRUE(refused.err.ends_with(":\n" + c.advice)) << refused.err;
    EXPECT_FALSE(fs::exists(folder + "/kiro.prg"));

    // The advice as it stands: a command, or the steps a pipe takes.
    const std::string advice = c.advice.substr(2, c.advice.size() - 3);
    const outcome converted = importer(
        std::string(c.name) == "-" ? "cat guide.xml " + advice + " \"$1\" --from 2026-12-14 - \"$2\""
                                   : advice + " && \"$1\" --from 2026-12-14 \"" + c.converted + "\" \"$2\"");
    EXPECT_EQ(converted.status, 0) << converted.err;
    launch list{setup.kiro.program, {}, folder};
    list.env = {"TZ=Asia/Tokyo"};
    const outcome listed = run_program(list);
    EXPECT_NE(listed.out.find(sjis("ニュース①")), std::string::npos) << listed.out;
  }
}

TEST(ImportEndToEnd, StatusTwoForAWrongCommandLine) {
  import_setup setup;
  const outcome result = setup.import({"--days", "x", "guide.xml"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "kiro-import: --days は 1 から 366 までの数です: 「x」\n"
            "使い方: kiro-import [オプション] 番組表... [フォルダ]（詳しくは kiro-import --help）\n");
  EXPECT_FALSE(fs::exists(setup.kiro.folder() + "/kiro.chn"));
}

}  // namespace
