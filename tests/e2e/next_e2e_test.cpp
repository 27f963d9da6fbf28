// End-to-end tests of the real kiro-next beside the real kiro: the two agree at every
// frozen second, every JSON it writes reads in jq and Python, and the recipes of the
// README work as written.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "e2e_support.h"
#include "listing/listing.h"
#include "next/next.h"
#include "platform/encoding.h"
#include "platform/local_time.h"
#include "worst_case.h"

namespace fs = std::filesystem;

namespace {

// A copy of kiro with a copy of kiro-next beside it.
struct pair_installed : installed {
  std::string next;
  explicit pair_installed(const std::string& subfolder = "") : installed(subfolder) {
    next = folder() + "/kiro-next";
    fs::copy_file(KIRO_NEXT_BINARY, next);
  }
  outcome run_next(std::vector<std::string> args, const std::string& now,
                   std::vector<std::string> env = {}) const {
    launch how{next, std::move(args), dir.path()};
    how.now = now;
    how.env = std::move(env);
    return run_program(how);
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One line of kiro's coloured listing, taken apart: the fields are fixed bytes
// under LC_ALL=C, the colour says which countdown it is.
struct kiro_line {
  std::string title, channel;  // without the padding
  bool on_air = false;
  std::string countdown;
};

std::optional<kiro_line> parse_kiro_line(const std::string& line) {
  if (line.size() < 54 || line[40] != '(' || line[53] != ')') return std::nullopt;
  const auto colour = line.find("\x1b[4", 54);
  const auto reset = line.rfind("\x1b[0m");
  if (colour == std::string::npos || reset == std::string::npos || reset < colour + 5)
    return std::nullopt;
  kiro_line parsed;
  const auto trimmed = [](std::string field) {
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
  };
  parsed.title = trimmed(line.substr(0, 40));
  parsed.channel = trimmed(line.substr(41, 12));
  parsed.on_air = line.compare(colour, 5, "\x1b[41m") == 0;
  parsed.countdown = line.substr(colour + 5, reset - colour - 5);
  return parsed;
}

// Every JSON text kiro-next wrote, one a line, for jq and Python to read at the end.
struct json_outputs {
  temp_dir dir;
  std::string lines;
  std::size_t count = 0;
  void add(const std::string& json) {
    lines += json;
    ++count;
  }
  // jq reads every object and Python every line, each giving waybar's three strings.
  void expect_readers_agree() const {
    dir.write("all.jsonl", lines);
    const std::string file = dir.prefix() + "all.jsonl";
    launch jq{"jq", {"-r", R"(if (.text|type) == "string" and (.tooltip|type) == "string" and (.class|type) == "string" and (.programmes|type) == "array" then "ok" else "bad" end)", file}, dir.path()};
    jq.env = {"PATH=/usr/bin:/bin"};
    jq.env_alone = true;
    const outcome read_by_jq = run_program(jq);
    ASSERT_EQ(read_by_jq.status, 0) << read_by_jq.err;
    EXPECT_EQ(read_by_jq.out, [this] {
      std::string oks;
      for (std::size_t i = 0; i < count; ++i) oks += "ok\n";
      return oks;
    }());
    launch python{"python3",
                  {"-c",
                   "import json, sys\n"
                   "n = 0\n"
                   "for line in open(sys.argv[1], encoding='utf-8'):\n"
                   "    o = json.loads(line)\n"
                   "    assert all(isinstance(o[k], str) for k in ('text', 'tooltip', 'class'))\n"
                   "    assert o['class'] in ('on-air', 'coming', 'none')\n"
                   "    for p in o['programmes']:\n"
                   "        assert isinstance(p['on_air'], bool) and isinstance(p['countdown'], int)\n"
                   "    n += 1\n"
                   "print(n)\n",
                   file},
                  dir.path()};
    python.env = {"PATH=/usr/bin:/bin"};
    python.env_alone = true;
    const outcome read_by_python = run_program(python);
    EXPECT_EQ(read_by_python.status, 0) << read_by_python.err;
    EXPECT_EQ(read_by_python.out, std::to_string(count) + "\n");
  }
};

// kiro and kiro-next on the same files at the same frozen second: kiro-next
// fails exactly when kiro does; otherwise its programmes are kiro's lines, in
// order, with the same countdowns, its tooltip is kiro's listing, its line is
// the JSON's text, and --within lists what the JSON says starts that soon.
void expect_agreement(const pair_installed& both, const std::string& now, json_outputs& outputs) {
  SCOPED_TRACE("at " + now);
  const outcome listing = both.run(now);
  const outcome json = both.run_next({"--json"}, now);
  ASSERT_NE(listing.status, -1);
  if (listing.status != 0) {
    EXPECT_EQ(json.status, 2) << json.out;
    EXPECT_EQ(json.out, "");
    EXPECT_NE(json.err.find(sjis(": エラー: ")), std::string::npos) << json.err;
    return;
  }
  ASSERT_EQ(json.status, 0) << json.err;
  outputs.add(json.out);
  const nlohmann::json report = nlohmann::json::parse(json.out);

  const std::vector<std::string> lines = lines_of(listing.out);
  std::size_t header = 0;
  while (header < lines.size() && !lines[header].starts_with(sjis("現在："))) ++header;
  ASSERT_LT(header, lines.size());
  // Its programmes are kiro's lines, after the night before's late ones,
  // which kiro no longer lists after midnight.
  nlohmann::json programmes = nlohmann::json::array();
  std::size_t night = 0;
  bool any_on_air = false;
  for (const nlohmann::json& p : report["programmes"]) {
    any_on_air = any_on_air || p["on_air"].get<bool>();
    if (p["listed"].get<bool>()) {
      programmes.push_back(p);
    } else {
      EXPECT_TRUE(programmes.empty()) << "the night before's come first";
      ++night;
    }
  }
  ASSERT_EQ(programmes.size(), lines.size() - header - 1);
  const std::vector<std::string> tooltip = lines_of(sjis(report["tooltip"].get<std::string>()));
  ASSERT_EQ(tooltip.size(), 1 + night + programmes.size());
  EXPECT_EQ(tooltip[0], lines[header]);
  for (std::size_t i = 0; i < programmes.size(); ++i) {
    const std::string& line = lines[header + 1 + i];
    SCOPED_TRACE(cp932_to_utf8(line));
    const std::optional<kiro_line> parsed = parse_kiro_line(line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(programmes[i]["on_air"], parsed->on_air);
    EXPECT_EQ(listed_countdown(programmes[i]["countdown"].get<long>()), parsed->countdown);
    EXPECT_TRUE(tooltip[1 + night + i].ends_with(sjis(parsed->on_air ? " 残り " : " あと ") +
                                                 parsed->countdown));
    // What the listing shows of the title and name begins the whole of each.
    EXPECT_TRUE(programmes[i]["title"].get<std::string>().starts_with(cp932_to_utf8(parsed->title)));
    EXPECT_TRUE(
        programmes[i]["channel"].get<std::string>().starts_with(cp932_to_utf8(parsed->channel)));
  }
  EXPECT_EQ(report["class"],
            any_on_air ? "on-air" : report["programmes"].empty() ? "none" : "coming");

  const outcome line = both.run_next({}, now);
  EXPECT_EQ(line.status, 0);
  EXPECT_EQ(cp932_to_utf8(line.out), report["text"].get<std::string>() + "\n");
  const outcome soon = both.run_next({"--within", "30"}, now);
  std::size_t starting = 0;
  for (const nlohmann::json& p : report["programmes"])
    if (!p["on_air"].get<bool>() && p["countdown"] > 0 && p["countdown"] <= 30 * 60) ++starting;
  EXPECT_EQ(lines_of(soon.out).size(), starting) << cp932_to_utf8(soon.out);
  EXPECT_EQ(soon.status, starting > 0 ? 0 : 1);
}

// A random second of 2026 and 2027, often on a boundary that matters.
std::string random_time(std::mt19937& random) {
  const int day = static_cast<int>(random() % 730);
  int hour = static_cast<int>(random() % 24), minute = static_cast<int>(random() % 60),
      second = static_cast<int>(random() % 60);
  switch (random() % 4) {
    case 0: second = 0; break;                               // on the minute, as starts are
    case 1: hour = 4, minute = 29 + static_cast<int>(random() % 2); break;  // the day boundary
    case 2: hour = 23, minute = 59, second = 59; break;
    default: break;
  }
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} +
                                         std::chrono::days{day}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour,
                minute, second);
  return text;
}

TEST(NextEndToEnd, AgreesWithKiroOnTheFuzzSeedsAtRandomTimes) {
  // Every fuzz seed's timetable; a loader's seed beside the good other file.
  const std::string good_chn = sjis_file({"1 総合", "3 教育", ";END"});
  const std::string good_prg = sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00",
                                          "深夜 3 ooooooo 01:00:00-02:00:00", ";END"});
  std::mt19937 random(20261220);
  json_outputs outputs;
  pair_installed both;
  for_each_seed_timetable(both, KIRO_FUZZ_CORPUS, good_chn, good_prg, [&](const std::string& seed) {
    SCOPED_TRACE(seed);
    expect_agreement(both, random_time(random), outputs);
  });
  outputs.expect_readers_agree();
}

TEST(NextEndToEnd, AgreesWithKiroOnRandomTimetablesAtRandomTimes) {
  const std::vector<std::string> titles = {
      "ニュース", "映画", "#家族募集", "Q&A<b>", "とても長い番組名のドラマスペシャル前後編一挙放送",
      "ﾃｽﾄ番組", "深夜アニメ「星の海」", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq"};
  std::mt19937 random(18122026);
  json_outputs outputs;
  pair_installed both;
  for (int round = 0; round < 40; ++round) {
    std::string chn = sjis_file({"1 総合", "3 教育", "4 とても長いチャンネル名です"});
    std::string prg;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      std::string days;
      for (int d = 0; d < 7; ++d) days += random() % 2 ? 'o' : '-';
      const int start_hour = static_cast<int>(random() % 30);
      const int start_minute = static_cast<int>(random() % 10 == 0 ? 60 + random() % 30 : random() % 60);
      const int length = static_cast<int>(random() % 240) - 10;  // a few end before they start
      const int end = start_hour * 60 + start_minute + length;
      char times[64];
      std::snprintf(times, sizeof times, "%02d:%02d:%02d-%02d:%02d:00", start_hour, start_minute,
                    static_cast<int>(random() % 60), end / 60, end % 60);
      prg += sjis(titles[random() % titles.size()] + " " + std::to_string(random() % 6) + " " + days +
                  " " + times) +
             "\r\n";
    }
    both.put("kiro.chn", chn + ";END\r\n");
    both.put("kiro.prg", prg + ";END\r\n");
    SCOPED_TRACE(cp932_to_utf8(prg));
    for (int t = 0; t < 3; ++t) expect_agreement(both, random_time(random), outputs);
  }
  outputs.expect_readers_agree();
}

TEST(NextEndToEnd, AgreesWithKiroOnTheLargestTimetable) {
  // At 03:00:00 each of its 32,767 programmes is listed twice, far from file order.
  pair_installed both;
  const worst_case_files files = make_worst_case();
  both.put("kiro.chn", files.channels);
  both.put("kiro.prg", files.programmes);
  json_outputs outputs;
  expect_agreement(both, "2026-12-18 03:00:00", outputs);
  ASSERT_EQ(outputs.count, 1u);
  EXPECT_EQ(nlohmann::json::parse(outputs.lines)["programmes"].size(), 2u * worst_case_records);
  outputs.expect_readers_agree();
}

TEST(NextEndToEnd, TimesCarryTheOffsetInForceThen) {
  pair_installed both;
  both.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  both.put("kiro.prg", sjis_file({"夜 1 -----oo 23:30:00-24:30:00", "深夜 1 ------o 03:30:00-04:00:00",
                                  ";END"}));
  const struct {
    const char* zone;
    const char* now;
    std::vector<std::string> times;  // start and end of each programme
  } cases[] = {
      {"TZ=UTC", "2026-10-24 23:00:00",
       {"2026-10-24T23:30:00+00:00", "2026-10-25T00:30:00+00:00", "2026-10-25T03:30:00+00:00",
        "2026-10-25T04:00:00+00:00"}},
      {"TZ=Asia/Tokyo", "2026-10-24 23:00:00",
       {"2026-10-24T23:30:00+09:00", "2026-10-25T00:30:00+09:00", "2026-10-25T03:30:00+09:00",
        "2026-10-25T04:00:00+09:00"}},
      // Summer time ends at 03:00 that night: the night's programme is an hour later in UTC.
      {"TZ=Europe/Berlin", "2026-10-24 23:00:00",
       {"2026-10-24T23:30:00+02:00", "2026-10-25T00:30:00+02:00", "2026-10-25T03:30:00+01:00",
        "2026-10-25T04:00:00+01:00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const outcome result = both.run_next({"--json"}, c.now, {c.zone});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json programmes = nlohmann::json::parse(result.out)["programmes"];
    std::vector<std::string> times;
    for (const nlohmann::json& p : programmes) {
      times.push_back(p["start"]);
      times.push_back(p["end"]);
    }
    EXPECT_EQ(times, c.times);
  }
}

// A local time the clock shows twice (autumn) or skips (spring) is one instant in
// every mode: the first of the two, or the time read with the offset before the
// change; --within counts the real seconds to it.
TEST(NextEndToEnd, ATimeAroundAChangeOfTheClockIsOneInstantInEveryMode) {
  pair_installed both;
  both.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  both.put("kiro.prg", sjis_file({"二時半 1 ------o 02:30:00-03:30:00", "三時 1 ------o 03:00:00-04:00:00",
                                  ";END"}));
  const struct {
    const char* now;
    const char* half_past_two;
    const char* three;
    const char* within;  // --within 240
  } cases[] = {
      {"2026-10-24 23:00:00", "2026-10-25T02:30:00+02:00", "2026-10-25T03:00:00+01:00",
       "02:30:00 二時半(総合) あと 03:30:00\n"},
      {"2026-03-28 23:00:00", "2026-03-29T03:30:00+02:00", "2026-03-29T03:00:00+02:00",
       "02:30:00 二時半(総合) あと 03:30:00\n03:00:00 三時(総合) あと 03:00:00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    const std::vector<std::string> berlin = {"TZ=Europe/Berlin", "LC_ALL=C.UTF-8"};
    const outcome all = both.run_next({"--json"}, c.now, berlin);
    const outcome soon = both.run_next({"--json", "--within", "240"}, c.now, berlin);
    const outcome lines = both.run_next({"--within", "240"}, c.now, berlin);
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(soon.status, 0) << soon.err;
    const nlohmann::json listed = nlohmann::json::parse(all.out)["programmes"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["start"], c.half_past_two);
    EXPECT_EQ(listed[1]["start"], c.three);
    // Named: a range-for over a part of a temporary outlives the temporary.
    const nlohmann::json soon_json = nlohmann::json::parse(soon.out);
    for (const nlohmann::json& p : soon_json["programmes"])
      EXPECT_EQ(p["start"], p["title"] == "二時半" ? c.half_past_two : c.three);
    EXPECT_EQ(lines.out, c.within);
  }
}

// The timer's run for a week of the sample: `--within 5` every five minutes on
// the clock announces each airing once, at its real start, across the night
// after midnight and either change of the clock. Run in this process, with the
// zone set, since 2016 runs of the program would take far longer.
TEST(NextEndToEnd, AWeekOfTheTimerAnnouncesEveryAiringOnce) {
  const std::string prg = read_bytes(KIRO_SAMPLE_DIR "/kiro.prg");
  struct line_of_sample {
    std::string title, days;
    int start;  // seconds from its day's midnight, 24:00:00 or later for the night
  };
  std::vector<line_of_sample> sample;
  for (const std::string& line : lines_of(prg)) {
    if (line.starts_with(";END")) break;
    std::istringstream fields(line);
    line_of_sample l;
    std::string channel, times;
    fields >> l.title >> channel >> l.days >> times;
    l.start = std::stoi(times.substr(0, 2)) * 3600 + std::stoi(times.substr(3, 2)) * 60 +
              std::stoi(times.substr(6, 2));
    sample.push_back(l);
  }
  ASSERT_EQ(sample.size(), 28u);
  const char* const old_tz = std::getenv("TZ");
  const std::string kept_tz = old_tz != nullptr ? old_tz : "";
  const struct {
    const char* zone;
    int year, month, day;  // a Monday: the week runs from its 00:00 to the next Monday's
  } weeks[] = {{"Asia/Tokyo", 2026, 12, 14}, {"Europe/Berlin", 2026, 3, 23}, {"Europe/Berlin", 2026, 10, 19}};
  for (const auto& w : weeks) {
    SCOPED_TRACE(std::string(w.zone) + " " + std::to_string(w.month));
    ::setenv("TZ", w.zone, 1);
    ::tzset();
    const std::int64_t monday = days_from_civil(w.year, w.month, w.day);
    const std::int64_t from = local_instant(monday * 86400), to = local_instant((monday + 7) * 86400);
    // Each airing by its real start, from the day it is written on (Monday is
    // the first of the seven marks).
    std::multimap<std::int64_t, std::string> due;
    for (std::int64_t day = monday - 2; day < monday + 8; ++day) {
      const int weekday = static_cast<int>(((day % 7) + 7 + 3) % 7);  // 1970-01-01 was a Thursday
      for (const line_of_sample& l : sample) {
        if (l.days[weekday] != 'o') continue;
        const std::int64_t start = local_instant(day * 86400 + l.start);
        if (start > from && start <= to) due.emplace(start, l.title);
      }
    }
    std::size_t announced = 0;
    for (std::int64_t now = from; now < to; now += 300) {
      const char* argv[] = {"kiro-next", "--within", "5", KIRO_SAMPLE_DIR};
      string_sink out, err;
      const int status = run_next(4, argv, [now] { return now; }, out, err);
      ASSERT_EQ(status, out.text.empty() ? 1 : 0) << err.text;
      for (const std::string& line : lines_of(out.text)) {
        // START TITLE(NAME) あと HH:MM:SS: the countdown is real seconds to the start.
        const std::string title = line.substr(9, line.rfind('(') - 9);
        const std::string left = line.substr(line.size() - 8);
        const std::int64_t start = now + std::stoi(left.substr(0, 2)) * 3600 +
                                   std::stoi(left.substr(3, 2)) * 60 + std::stoi(left.substr(6, 2));
        auto [first, last] = due.equal_range(start);
        while (first != last && !first->second.starts_with(title)) ++first;
        EXPECT_NE(first, last) << "announced twice, or no airing: " << line << " at " << now;
        if (first != last) due.erase(first);
        ++announced;
      }
    }
    EXPECT_TRUE(due.empty()) << due.size() << " never announced, first at " << due.begin()->first;
    EXPECT_GT(announced, 120u);
  }
  if (old_tz != nullptr) ::setenv("TZ", kept_tz.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST(NextEndToEnd, ReadsTheTimetableOfTheKiroOnPath) {
  pair_installed on_path("on-path");
  on_path.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  on_path.put("kiro.prg", sjis_file({"パス 1 ooooooo 20:00:00-21:00:00", ";END"}));
  pair_installed own("own");
  own.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  own.put("kiro.prg", sjis_file({"自分 1 ooooooo 20:00:00-21:00:00", ";END"}));
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string path;
    bool bare;  // started by its bare name, as a shell finds it on PATH
    const char* line;
  } cases[] = {
      {"bare name: the kiro on PATH", {}, on_path.folder() + ":" + own.folder() + ":/usr/bin:/bin",
       true, "次 パス(総合) あと 00:30:00\n"},
      {"bare name, no kiro on PATH: its own folder", {}, own.folder() + ":/usr/bin:/bin", true,
       "次 自分(総合) あと 00:30:00\n"},
      {"started by its path: beside it, as kiro", {}, on_path.folder() + ":/usr/bin:/bin", false,
       "次 自分(総合) あと 00:30:00\n"},
      {"a folder given", {on_path.folder()}, "/usr/bin:/bin", false, "次 パス(総合) あと 00:30:00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launch how{own.next, c.args, own.dir.path()};
    how.env = {"PATH=" + c.path, "LC_ALL=C.UTF-8"};
    if (c.bare) how.argv0 = "kiro-next";
    const outcome result = run_program(how);
    EXPECT_EQ(result.out, c.line);
    EXPECT_EQ(result.status, 0) << result.err;
  }
}

TEST(NextEndToEnd, OutputLostOrATimetableMissingIsStatusTwo) {
  pair_installed both;
  both.put_example();
  launch how{both.next, {}, both.dir.path()};
  how.out_to = launch::stream::full;
  const outcome full = run_program(how);
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, sjis("kiro-next: 標準出力に書きこめません\n"));
  // A reader that closes the pipe at once: the same status and message, not SIGPIPE's 141.
  const worst_case_files files = make_worst_case();
  both.put("kiro.chn", files.channels);
  both.put("kiro.prg", files.programmes);
  launch closed{"bash",
                {"-c", "'" + both.next + "' --json --at 2026-12-18T03:00:00 | exec 0<&-; "
                       "echo \"${PIPESTATUS[0]}\""},
                both.dir.path()};
  closed.env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TZ=UTC"};
  closed.env_alone = true;
  const outcome pipe = run_program(closed);
  EXPECT_EQ(pipe.out, "2\n");
  EXPECT_EQ(pipe.err, sjis("kiro-next: 標準出力に書きこめません\n"));
  fs::remove(both.folder() + "/kiro.prg");
  const outcome missing = both.run_next({}, "2026-12-18 19:30:00", {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.err.starts_with(both.folder() + "/kiro.prg: エラー: ファイルを開けません"))
      << missing.err;
}

// The README's lines for a recipe: those of the code block after `marker`
// that start with `prefix`.
std::vector<std::string> readme_lines(const std::string& marker, const std::string& prefix) {
  const std::string readme = read_bytes(KIRO_SOURCE_DIR "/README.md");
  const std::size_t at = readme.find(marker);
  EXPECT_NE(at, std::string::npos) << "the README has no " << marker;
  // Its code blocks: up to the next paragraph in bold or the next heading.
  const std::size_t end = std::min(readme.find("\n**", at + 1), readme.find("\n## ", at + 1));
  std::vector<std::string> found;
  for (std::size_t open = readme.find("```", at); open < end; open = readme.find("```", open)) {
    const std::size_t close = readme.find("\n```", open + 3);
    for (const std::string& line : lines_of(readme.substr(open, close - open)))
      if (line.starts_with(prefix)) found.push_back(line);
    open = close + 4;
  }
  EXPECT_FALSE(found.empty()) << "no " << prefix << " line after " << marker;
  return found;
}

// A folder for PATH whose kiro-next starts the real one with its clock frozen,
// for a caller that does not run under libfaketime itself. The real one is
// started by its bare name, as the caller started this one.
struct frozen_next {
  temp_dir dir;
  explicit frozen_next(const std::string& now) {
    fs::create_directories(dir.prefix() + "real");
    fs::create_symlink(KIRO_NEXT_BINARY, dir.prefix() + "real/kiro-next");
    std::string settings;
    for (const std::string& option : sanitizer_env()) settings += "'" + option + "' ";
    const std::string script = "#!/bin/sh\nPATH='" + dir.prefix() + "real':$PATH exec env " + settings +
                               "LD_PRELOAD='" KIRO_FAKETIME_LIB "' FAKETIME='" + now +
                               "' TZ=UTC kiro-next \"$@\"\n";
    dir.write("kiro-next", script);
    fs::permissions(dir.prefix() + "kiro-next", fs::perms::owner_all);
  }
};

TEST(NextEndToEnd, TheTmuxRecipeShowsTheLineInTheStatusBar) {
  ASSERT_EQ(::access("/usr/bin/tmux", X_OK), 0) << "tmux is missing: install the tmux package";
  // A kiro on PATH with its timetable, one title with tmux's own # in it.
  installed kiro;
  kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  // Titles and names as long as kiro shows them: the longest line, 150 columns.
  kiro.put("kiro.chn", sjis_file({"1 総合", "2 長い名前の局です", ";END"}));
  kiro.put("kiro.prg", sjis_file({"#家族募集#{host} 1 ooooooo 19:00:00-20:00:00",
                                  "夜 1 ooooooo 21:00:00-22:00:00", ";END"}));
  installed longest;
  longest.put("kiro.chn", sjis_file({"1 総合", "2 長い名前の局です", ";END"}));
  longest.put("kiro.prg",
              sjis_file({"一二三四五六七八九十一二三四五六七八九十 2 ooooooo 19:00:00-20:00:00",
                         "十九八七六五四三二一十九八七六五四三二一 2 ooooooo 21:00:00-22:00:00", ";END"}));
  const frozen_next next("2026-12-18 19:30:00");
  temp_dir tmux_dir;
  std::string conf;
  for (const std::string& line : readme_lines("In tmux's status line", "set ")) conf += line + "\n";
  tmux_dir.write("tmux.conf", conf);

  // A tmux whose status line holds the recipe, shown on a terminal of another
  // tmux whose screen the test can read.
  std::vector<std::string> env = {
      "PATH=" + next.dir.path() + ":" + kiro.folder() + ":/usr/bin:/bin", "HOME=" + tmux_dir.path(),
      "TMUX_TMPDIR=" + tmux_dir.path(), "LC_ALL=C.UTF-8", "TERM=xterm-256color"};
  const auto tmux = [&](std::vector<std::string> args) {
    launch how{"/usr/bin/tmux", std::move(args), tmux_dir.path()};
    how.env = env;
    how.env_alone = true;
    return run_program(how);
  };
  const std::string inner = "kiro-next-inner-" + std::to_string(::getpid());
  const std::string outer = "kiro-next-outer-" + std::to_string(::getpid());
  const struct {
    const char* what;
    std::string folder;
    const char* expected;
  } cases[] = {
      {"tmux's own # in a title", kiro.folder(),
       "放送中 #家族募集#{host}(総合) 残り 00:30:00 ／ 次 夜(総合) あと 01:30:00"},
      {"the longest line, whole",  longest.folder(),
       "放送中 一二三四五六七八九十一二三四五六七八九十(長い名前の局) 残り 00:30:00 ／ "
       "次 十九八七六五四三二一十九八七六五四三二一(長い名前の局) あと 01:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    env[0] = "PATH=" + next.dir.path() + ":" + c.folder + ":/usr/bin:/bin";
    // Room for the status line's left part beside the 150 columns of the right.
    EXPECT_EQ(tmux({"-L", inner, "-f", tmux_dir.prefix() + "tmux.conf", "new-session", "-d", "-s",
                    "in", "-x", "200", "-y", "5", "sleep 600"})
                  .status,
              0);
    EXPECT_EQ(tmux({"-L", outer, "-f", "/dev/null", "new-session", "-d", "-s", "out", "-x", "200",
                    "-y", "6", "env -u TMUX /usr/bin/tmux -L " + inner + " attach -t in"})
                  .status,
              0);
    std::string status_line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> screen =
          lines_of(tmux({"-L", outer, "capture-pane", "-p", "-t", "out"}).out);
      status_line = screen.empty() ? "" : screen.back();
      if (status_line.find(c.expected) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    tmux({"-L", outer, "kill-server"});
    tmux({"-L", inner, "kill-server"});
    EXPECT_NE(status_line.find(c.expected), std::string::npos) << status_line;
  }
}

TEST(NextEndToEnd, TheWaybarRecipeGivesWaybarItsThreeStrings) {
  const std::vector<std::string> exec = readme_lines("In a waybar module", "    \"exec\": ");
  const std::vector<std::string> type = readme_lines("In a waybar module", "    \"return-type\": ");
  ASSERT_EQ(exec.size(), 1u);
  ASSERT_EQ(type.size(), 1u);
  EXPECT_EQ(type[0], "    \"return-type\": \"json\",");
  // "exec": "COMMAND", as waybar runs it: through sh -c, here with a user
  // service's PATH, where a kiro of the system's own may lie.
  const std::string command = exec[0].substr(13, exec[0].rfind('"') - 13);
  temp_dir home;
  fs::create_directories(home.prefix() + ".local/bin");
  home.write(".local/bin/kiro.chn", read_bytes(KIRO_SOURCE_DIR "/tests/data/channels.chn"));
  home.write(".local/bin/kiro.prg", read_bytes(KIRO_SOURCE_DIR "/tests/data/programmes.prg"));
  // The links of the README's install, to programs in another folder with a
  // timetable of their own.
  installed system_kiro("usr-bin");
  system_kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  system_kiro.put("kiro.prg", sjis_file({"別の 1 ooooooo 19:00:00-23:00:00", ";END"}));
  fs::copy_file(KIRO_NEXT_BINARY, system_kiro.folder() + "/kiro-next");
  fs::create_symlink(system_kiro.folder() + "/kiro", home.prefix() + ".local/bin/kiro");
  fs::create_symlink(system_kiro.folder() + "/kiro-next", home.prefix() + ".local/bin/kiro-next");
  launch how{"/bin/sh", {"-c", command}, home.path()};
  how.env = {"HOME=" + home.path(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  const outcome result = run_program(how);
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["text"], "放送中 ニュース(総合) 残り 00:24:00 ／ 次 朝の番組(総合) あと 05:00:00");
  EXPECT_EQ(report["class"], "on-air");
  EXPECT_TRUE(report["tooltip"].get<std::string>().starts_with("現在：26/12/18(金) 19:30:00\n"));
}

// The words systemd makes of an ExecStart= value: %h the home folder and %%
// a per cent sign first, then words split at blanks outside quotes, \\ a
// backslash and $$ a dollar sign. What else systemd would change fails.
std::vector<std::string> as_systemd_runs(const std::string& value, const std::string& home) {
  std::string line;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      line += value[i];
      continue;
    }
    const char specifier = i + 1 < value.size() ? value[++i] : '\0';
    if (specifier == 'h') line += home;
    else if (specifier == '%') line += '%';
    else ADD_FAILURE() << "a specifier %" << specifier << " in " << value;
  }
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = '\0';
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote == '\0' && c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == quote) {
      quote = '\0';
    } else if (quote == '\0' && (c == '\'' || c == '"')) {
      quote = c;
    } else if (c == '\\') {
      if (i + 1 < line.size() && line[i + 1] == '\\') word += line[++i];
      else ADD_FAILURE() << "an escape systemd reads otherwise at " << line.substr(i);
    } else if (c == '$') {
      if (i + 1 < line.size() && line[i + 1] == '$') word += line[++i];
      else ADD_FAILURE() << "a variable systemd would expand at " << line.substr(i);
    } else {
      word += c;
    }
  }
  EXPECT_EQ(quote, '\0') << "a quote left open in " << value;
  if (in_word) words.push_back(word);
  return words;
}

TEST(NextEndToEnd, TheTimerRecipeNotifiesEachStartWithinFiveMinutes) {
  const std::vector<std::string> exec = readme_lines("A reminder from a systemd user timer", "ExecStart=");
  ASSERT_EQ(exec.size(), 1u);
  // The service counts kiro-next's 1 (nothing starts) as success.
  EXPECT_EQ(readme_lines("A reminder from a systemd user timer", "SuccessExitStatus="),
            std::vector<std::string>{"SuccessExitStatus=1"});
  const std::string value = exec[0].substr(std::string("ExecStart=").size());

  const struct {
    const char* what;
    const char* now;
    std::vector<std::string> programmes;
    int status;
    const char* notified;  // the body notify-send is given, or "" when not run
  } cases[] = {
      {"two start within five minutes", "2026-12-18 18:55:00",
       {"ニュース 1 ooooooo 19:00:00-19:54:00", "映画 3 ooooooo 18:58:30-20:00:00",
        "遅い 1 ooooooo 19:00:01-20:00:00"},
       0, "18:58:30 映画(教育) あと 00:03:30\n19:00:00 ニュース(総合) あと 00:05:00"},
      {"the one five minutes on, once", "2026-12-18 19:00:00",
       {"ニュース 1 ooooooo 19:00:00-19:54:00", "次 1 ooooooo 19:05:00-20:00:00"}, 0,
       "19:05:00 次(総合) あと 00:05:00"},
      {"markup in a title, escaped", "2026-12-18 18:58:00",
       {"R&B<新>だ 1 ooooooo 19:00:00-19:54:00", "&amp; 3 ooooooo 19:01:00-19:54:00"}, 0,
       "19:00:00 R&amp;B&lt;新&gt;だ(総合) あと 00:02:00\n19:01:00 &amp;amp;(教育) あと 00:03:00"},
      {"nothing starts", "2026-12-18 19:30:00", {"ニュース 1 ooooooo 19:00:00-19:54:00"}, 1, ""},
      {"a timetable kiro cannot read", "2026-12-18 19:30:00", {"ニュース 1 ooooooo 19:00-19:54"}, 2,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A home folder with a space, and in it the links of the README's install.
    temp_dir top;
    const std::string home = top.prefix() + "ユーザー の家";
    fs::create_directories(home + "/.local/bin");
    top.write("ユーザー の家/.local/bin/kiro.chn", sjis_file({"1 総合", "3 教育", ";END"}));
    std::string prg;
    for (const std::string& line : c.programmes) prg += sjis(line) + "\r\n";
    top.write("ユーザー の家/.local/bin/kiro.prg", prg + ";END\r\n");
    installed system_kiro("usr-bin");
    fs::copy_file(KIRO_NEXT_BINARY, system_kiro.folder() + "/kiro-next");
    fs::create_symlink(system_kiro.folder() + "/kiro-next", home + "/.local/bin/kiro-next");
    // notify-send as a script that keeps what it was given.
    temp_dir tools;
    tools.write("notify-send",
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" +
                    tools.prefix() + "notified'\n");
    fs::permissions(tools.prefix() + "notify-send", fs::perms::owner_all);

    const std::vector<std::string> words = as_systemd_runs(value, home);
    ASSERT_FALSE(words.empty());
    launch how{words[0], {words.begin() + 1, words.end()}, home};
    // As the unit sets it, and a user manager's PATH, which lacks ~/.local/bin.
    how.env = {"PATH=" + tools.path() + ":/usr/bin:/bin", "HOME=" + home, "LC_ALL=C.UTF-8"};
    how.now = c.now;
    const outcome result = run_program(how);
    EXPECT_EQ(result.status, c.status) << result.err;
    const std::string notified = read_bytes(tools.prefix() + "notified");
    if (*c.notified == '\0') {
      EXPECT_EQ(notified, "");
    } else {
      EXPECT_NE(notified.find("--\n" + std::string(c.notified) + "\n--\n"), std::string::npos)
          << notified;
    }
  }
}

TEST(NextEndToEnd, TheManPageShowsTheRecipesOfTheReadme) {
  const outcome page = run_program(
      {"groff", {"-man", "-Tutf8", "-P", "-bcu", KIRO_SOURCE_DIR "/kiro-next.1"}, KIRO_SOURCE_DIR});
  ASSERT_EQ(page.status, 0) << page.err;
  for (const auto& [marker, prefix] :
       {std::pair{"In tmux's status line", "set "}, {"In a waybar module", "    \"exec\": "},
        {"A reminder from a systemd user timer", "ExecStart="}, {"A reminder from a systemd user timer", "OnCalendar="}}) {
    for (const std::string& line : readme_lines(marker, prefix)) {
      std::string trimmed = line;
      trimmed.erase(0, trimmed.find_first_not_of(' '));
      EXPECT_NE(page.out.find(trimmed), std::string::npos) << trimmed;
    }
  }
}

}  // namespace
