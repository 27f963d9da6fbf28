// End-to-end tests of the program at home on today's terminals: the listing in
// the terminal's character set, UTF-8 data files, NO_COLOR, a real terminal.
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "e2e_support.h"

namespace {

// The banner and the Friday 19:30:00 listing of tests/data/channels.chn and
// programmes.prg, as a UTF-8 terminal shows them.
std::string friday_example_utf8() {
  std::string rule;
  for (int i = 0; i < 39; ++i) rule += "＝";
  rule += "\n";
  return "\n" + rule + std::string(19, ' ') + "テレビ番組スケジューラ KIRO.EXE Ver 0.13\n" +
         std::string(15, ' ') + "Copyright (C) 1995-2026 kiro 開発チーム\n" + rule + "\n" +
         "現在：26/12/18(金) 19:30:00\n"
         "ニュース                                (総合        )19:00:00-19:54:00"
         "\x1b[41m00:24:00\x1b[0m\n"
         "映画                                    (ソフト表示  )01:00:00-03:00:00"
         "\x1b[46m05:30:00\x1b[0m\n"
         "朝の番組                                (総合        )00:30:00-01:00:00"
         "\x1b[46m05:00:00\x1b[0m\n";
}

// A fixture as an editor of today saves it: UTF-8, with the same Ctrl-Z and
// the same text after the marker, which is never read.
std::string utf8_of_fixture(const std::string& fixture) {
  temp_dir dir;
  const outcome converted = run_program(
      {"iconv", {"-f", "CP932", "-t", "UTF-8", std::string(KIRO_TEST_DATA "/") + fixture}, dir.path()});
  EXPECT_EQ(converted.status, 0) << converted.err;
  return converted.out;
}

// `bytes` as iconv converts them from CP932 into `codeset`.
std::string iconv_from_cp932(const std::string& bytes, const std::string& codeset) {
  temp_dir dir;
  dir.write("in", bytes);
  const outcome converted =
      run_program({"iconv", {"-f", "CP932", "-t", codeset, dir.prefix() + "in"}, dir.path()});
  EXPECT_EQ(converted.status, 0) << converted.err;
  return converted.out;
}

outcome run_with(const installed& kiro, std::vector<std::string> env) {
  launch how{kiro.program, {}, kiro.folder()};
  how.env = std::move(env);
  return run_program(how);
}

// The Shift_JIS listing, as the program has always written it.
std::string shift_jis_listing() {
  installed kiro;
  kiro.put_example();
  const outcome result = kiro.run();
  EXPECT_EQ(result.out, sjis(friday_example_utf8()));
  return result.out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Terminal, ListingIsInTheCharacterSetOfTheLocale) {
  const std::string listing = shift_jis_listing();
  const std::string utf8 = iconv_from_cp932(listing, "UTF-8");
  ASSERT_EQ(utf8, friday_example_utf8());
  // run_program sets LC_ALL=C after these; the first setting of a name wins,
  // and an empty LC_ALL counts as unset.
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::string codeset;  // "": the Shift_JIS bytes as they are
  } cases[] = {
      {"LC_ALL=C", {}, ""},
      {"LC_ALL=POSIX", {"LC_ALL=POSIX"}, ""},
      {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8"}, "UTF-8"},
      {"LC_ALL wins over LC_CTYPE and LANG", {"LC_ALL=C.UTF-8", "LC_CTYPE=C", "LANG=C"}, "UTF-8"},
      {"LC_ALL=C wins over LANG", {"LANG=C.UTF-8"}, ""},
      {"LC_CTYPE without LC_ALL", {"LC_ALL=", "LC_CTYPE=C.UTF-8", "LANG=C"}, "UTF-8"},
      {"LC_CTYPE=C wins over LANG", {"LC_ALL=", "LC_CTYPE=C", "LANG=C.UTF-8"}, ""},
      {"LANG alone", {"LC_ALL=", "LANG=C.UTF-8"}, "UTF-8"},
      {"no locale at all", {"LC_ALL="}, ""},
      {"a UTF-8 locale that is not installed", {"LC_ALL=xx_XX.UTF-8"}, "UTF-8"},
      {"a Shift_JIS locale", {"LC_ALL=ja_JP.SJIS"}, ""},
      {"an EUC-JP locale", {"LC_ALL=ja_JP.eucJP"}, "EUC-JP-MS"},
      {"a bare UTF-8, as another system sends it", {"LC_ALL=", "LC_CTYPE=UTF-8"}, "UTF-8"},
      {"a bare utf8 in LANG", {"LC_ALL=", "LANG=utf8"}, "UTF-8"},
      {"a set iconv does not know", {"LC_ALL=xx_XX.NO-SUCH-SET"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    installed kiro;
    kiro.put_example();
    const outcome result = run_with(kiro, c.env);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string expected = c.codeset.empty() ? listing : iconv_from_cp932(listing, c.codeset);
    EXPECT_EQ(lines_of(result.out), lines_of(expected));
    EXPECT_EQ(result.out, expected);
  }
}

TEST(Terminal, Utf8FilesListLikeShiftJisFilesInEitherLocale) {
  const std::string listing = shift_jis_listing();
  const std::string chn = utf8_of_fixture("channels.chn"), prg = utf8_of_fixture("programmes.prg");
  ASSERT_NE(chn.find("ソフト表示"), std::string::npos);
  const struct {
    const char* what;
    std::string chn, prg;
    std::vector<std::string> env;
    std::string expected;
  } cases[] = {
      {"UTF-8 files, LC_ALL=C", chn, prg, {}, listing},
      {"UTF-8 files, LC_ALL=C.UTF-8", chn, prg, {"LC_ALL=C.UTF-8"}, friday_example_utf8()},
      {"UTF-8 files with a byte-order mark", "\xef\xbb\xbf" + chn, "\xef\xbb\xbf" + prg,
       {"LC_ALL=C.UTF-8"}, friday_example_utf8()},
      {"one file of each kind", chn, read_bytes(KIRO_TEST_DATA "/programmes.prg"),
       {"LC_ALL=C.UTF-8"}, friday_example_utf8()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    installed kiro;
    kiro.put("kiro.chn", c.chn);
    kiro.put("kiro.prg", c.prg);
    const outcome result = run_with(kiro, c.env);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.expected);
  }
}

TEST(Terminal, WhatDoesNotConvertShowsAsGetaInItsColumns) {
  installed kiro;
  // Half-width katakana, a byte that is no character, and a pair with none.
  kiro.put("kiro.chn", sjis_file({"1 ﾃｽﾄ局", ";END"}));
  kiro.put("kiro.prg", "A\x80" "B\x85\x40" "C 1 ----o-- 20:00:00-21:00:00\r\n;END\r\n");
  const outcome result = run_with(kiro, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 0);
  // 〓 takes two columns, though the byte 0x80 it stands for took one: the
  // padding counts the columns shown, so the parenthesis keeps its column.
  const std::string line = "A〓B〓C" + std::string(33, ' ') + "(ﾃｽﾄ局" + std::string(7, ' ') +
                           ")20:00:00-21:00:00\x1b[46m00:30:00\x1b[0m\n";
  EXPECT_NE(result.out.find("\n" + line), std::string::npos) << result.out;

  // A set without Japanese, and without 〓 either.
  const outcome latin = run_with(kiro, {"LC_ALL=en_US.ISO-8859-1"});
  EXPECT_NE(latin.out.find("\n???26/12/18(?) 19:30:00\n"), std::string::npos) << latin.out;
}

// A locale of this machine that is installed, or nothing.
bool installed_locale(const char* name) {
  const locale_t loaded = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (loaded == static_cast<locale_t>(nullptr)) return false;
  ::freelocale(loaded);
  return true;
}

// Characters that take other columns on the terminal than their Shift_JIS
// bytes: each counts the columns it is shown in, and a field never passes
// its width, so the parenthesis after it stays in column 41.
TEST(Terminal, EachCharacterCountsTheColumnsItIsShownIn) {
  std::string geta20;
  for (int i = 0; i < 20; ++i) geta20 += "〓";
  const struct {
    const char* what;
    const char* locale;
    std::string title;    // Shift_JIS
    std::string shown;    // the field's characters, as the terminal gets them
    std::size_t columns;  // that they take
  } cases[] = {
      // 〓 takes two columns for one byte: twenty of them fill the field.
      {"bytes that are no character", "C.UTF-8", std::string(40, '\xfd'), geta20, 40},
      {"one such byte after 39 letters", "C.UTF-8", std::string(39, 'a') + "\xfd",
       std::string(39, 'a'), 39},
      // 髙 﨑 are three bytes of EUC-JP's JIS X 0212 form, two columns each.
      {"IBM kanji on EUC-JP", "ja_JP.eucJP", sjis("髙﨑") + "x",
       iconv_from_cp932(sjis("髙﨑") + "x", "EUC-JP-MS"), 5},
      // A set without kanji shows each as one '?'.
      {"kanji on a Latin set not installed", "en_US.ISO-8859-1", sjis("ニュース"), "????", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.locale) == "ja_JP.eucJP" && !installed_locale(c.locale)) {
      ADD_FAILURE() << "the ja_JP.eucJP locale is missing: tests/run generates it";
      continue;
    }
    installed kiro;
    kiro.put("kiro.chn", sjis_file({"1 Sports", ";END"}));
    kiro.put("kiro.prg", c.title + " 1 ooooo-- 19:00:00-19:54:00\r\n;END\r\n");
    const outcome result = run_with(kiro, {std::string("LC_ALL=") + c.locale});
    EXPECT_EQ(result.status, 0);
    const std::string& shown = c.shown;
    const std::string line = shown + std::string(40 - c.columns, ' ') +
                             "(Sports      )19:00:00-19:54:00\x1b[41m00:24:00\x1b[0m\n";
    EXPECT_NE(result.out.find("\n" + line), std::string::npos) << result.out;
  }
}

// Titles and names whose characters take two bytes in Shift_JIS but one column
// on a UTF-8 terminal, beside ones that take two there too; with the columns
// each takes under C.UTF-8.
const struct {
  const char* title;
  std::size_t columns;
  const char* channel;  // 1 総合, 2 ★ＢＳ (5 columns)
  const char* kept = nullptr;  // what the cut keeps, when it cuts
} wide_and_narrow[] = {
    {"★ドラマ☆最終回", 14, "1"},
    {"♪うた○●×→", 9, "2"},
    {"①②※…“”特集", 10, "1"},
    {"～「」【】ＡＢ", 14, "2"},
    {"ニュース", 8, "1"},
    // 42 bytes: the cut keeps twenty ★, twenty columns.
    {"★★★★★★★★★★★★★★★★★★★★★", 20, "1", "★★★★★★★★★★★★★★★★★★★★"},
};

void put_wide_and_narrow(const installed& kiro) {
  kiro.put("kiro.chn", sjis_file({"1 総合", "2 ★ＢＳ", ";END"}));
  std::vector<std::string> lines;
  int minute = 0;  // one minute apart, so the listing keeps this order
  for (const auto& c : wide_and_narrow)
    lines.push_back(std::string(c.title) + " " + c.channel + " ----o-- 20:0" +
                    std::to_string(minute++) + ":00-21:00:00");
  std::string prg;
  for (const auto& line : lines) prg += sjis(line) + "\r\n";
  kiro.put("kiro.prg", prg + ";END\r\n");
}

// The listing lines of those titles on a UTF-8 terminal, at 19:30:00.
std::vector<std::string> wide_and_narrow_utf8() {
  std::vector<std::string> lines;
  int minute = 0;
  for (const auto& c : wide_and_narrow) {
    const std::string title = c.kept ? c.kept : c.title;
    const std::string name = c.channel[0] == '1' ? "総合" + std::string(8, ' ') : "★ＢＳ" + std::string(7, ' ');
    const std::string at = std::to_string(minute++);
    lines.push_back(title + std::string(40 - c.columns, ' ') + "(" + name + ")20:0" + at +
                    ":00-21:00:00\x1b[46m00:3" + at + ":00\x1b[0m");
  }
  return lines;
}

TEST(Terminal, FieldsArePaddedToTheColumnsTheTerminalShows) {
  installed kiro;
  put_wide_and_narrow(kiro);
  const struct {
    const char* what;
    std::vector<std::string> env;
  } cases[] = {
      {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8"}},
      {"a UTF-8 locale that is not installed", {"LC_ALL=xx_XX.UTF-8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const outcome result = run_with(kiro, c.env);
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines = lines_of(result.out);
    ASSERT_GE(lines.size(), std::size(wide_and_narrow));
    lines.erase(lines.begin(), lines.end() - std::size(wide_and_narrow));
    EXPECT_EQ(lines, wide_and_narrow_utf8());
  }
  // Shift_JIS and the C locale keep the byte layout.
  const outcome plain = run_with(kiro, {});
  EXPECT_NE(plain.out.find(sjis("★ドラマ☆最終回") + std::string(24, ' ') + "("), std::string::npos);
}

TEST(Terminal, AnEucJpTerminalGetsTheSignsOfItsOwnSet) {
  installed kiro;
  kiro.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  kiro.put("kiro.prg", sjis_file({"－∥￠￡￢～ 1 ----o-- 20:00:00-21:00:00", ";END"}));
  const outcome result = run_with(kiro, {"LC_ALL=ja_JP.eucJP"});
  EXPECT_EQ(result.status, 0);
  // －∥￠￡￢～ in their JIS X 0208 places, two bytes each.
  const std::string title = "\xa1\xdd\xa1\xc2\xa1\xf1\xa1\xf2\xa2\xcc\xa1\xc1";
  EXPECT_NE(result.out.find("\n" + title + std::string(28, ' ') + "(\xc1\xed\xb9\xe7"),
            std::string::npos)
      << result.out;
}

TEST(Terminal, AConversionTheSystemCannotOpenLeavesTheBytesAsTheyAre) {
  installed kiro;
  kiro.put_example();
  // The loader takes the last LD_PRELOAD, so this launch sets everything itself.
  launch how{kiro.program, {}, kiro.folder()};
  how.env = {"LC_ALL=C.UTF-8", "TZ=UTC", "PATH=/usr/bin:/bin",
             "LD_PRELOAD=" KIRO_FAKETIME_LIB ":" KIRO_NO_ICONV_SHIM, "FAKETIME=2026-12-18 19:30:00"};
  for (const std::string& option : sanitizer_env()) how.env.push_back(option);
  how.env_alone = true;
  const outcome result = run_program(how);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, sjis(friday_example_utf8()));
}

TEST(Terminal, MessagesAreInTheTerminalsSetToo) {
  installed kiro;
  const outcome result = run_with(kiro, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "KIRO.CHNをオープンできません。\n");
  EXPECT_EQ(result.out, iconv_from_cp932(expected_banner(), "UTF-8"));
}

std::string without_escapes(std::string text) {
  for (auto at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at)) {
    const auto end = text.find('m', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return text;
}

TEST(Terminal, NoColorOrADumbTerminalLeaveOutTheEscSequencesAlone) {
  const std::string listing = shift_jis_listing();
  const struct {
    const char* what;
    std::vector<std::string> env;
    bool colour;
  } cases[] = {
      {"NO_COLOR=1", {"NO_COLOR=1"}, false},
      {"NO_COLOR set but empty", {"NO_COLOR="}, true},
      {"TERM=dumb", {"TERM=dumb"}, false},
      {"TERM=xterm", {"TERM=xterm"}, true},
      {"NO_COLOR=1 on a UTF-8 terminal", {"NO_COLOR=1", "LC_ALL=C.UTF-8"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    installed kiro;
    kiro.put_example();
    const outcome result = run_with(kiro, c.env);
    EXPECT_EQ(result.status, 0);
    const bool utf8 = c.env.back() == "LC_ALL=C.UTF-8";
    const std::string coloured = utf8 ? friday_example_utf8() : listing;
    EXPECT_EQ(result.out, c.colour ? coloured : without_escapes(coloured));
  }
}

// A tmux server of its own, on a socket in a scratch folder, with no user
// configuration; killed, with what runs in it, when the test ends.
class tmux_server {
 public:
  tmux_server() : name_("kiro-e2e-" + std::to_string(::getpid())) {}
  ~tmux_server() { tmux({"kill-server"}); }

  outcome tmux(const std::vector<std::string>& args) const {
    launch how{"/usr/bin/tmux", {"-L", name_, "-f", "/dev/null"}, dir_.path()};
    how.args.insert(how.args.end(), args.begin(), args.end());
    how.env = {"PATH=/usr/bin:/bin", "HOME=" + dir_.path(), "TMUX_TMPDIR=" + dir_.path(),
               "LC_ALL=C.UTF-8", "TERM=xterm-256color"};
    how.env_alone = true;
    return run_program(how);
  }

 private:
  temp_dir dir_;
  std::string name_;
};

// What a 100-column UTF-8 terminal in tmux shows of a run of `kiro`, with the
// colours in tmux's own words; the test fails unless kiro ended with status 0.
std::vector<std::string> tmux_screen(const installed& kiro, const std::string& locale) {
  tmux_server server;
  // The shell keeps the terminal open after kiro: tmux can lose the output of
  // a program that ends at once. The last line says that kiro has ended.
  const std::string done = "[kiro ended: ";
  std::vector<std::string> command = {
      "new-session", "-d", "-s", "kiro", "-x", "100", "-y", "30", "/bin/sh", "-c",
      "\"$@\"; echo \"" + done + "$?]\"; exec sleep 600", "sh", "/usr/bin/env", "TZ=UTC",
      "LC_ALL=" + locale, "LD_PRELOAD=" KIRO_FAKETIME_LIB, "FAKETIME=2026-12-18 19:30:00"};
  for (const std::string& option : sanitizer_env()) command.push_back(option);
  command.push_back(kiro.program);
  const outcome started = server.tmux(command);
  EXPECT_EQ(started.status, 0) << started.err;

  outcome screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    screen = server.tmux({"capture-pane", "-p", "-e", "-t", "kiro"});
    if (screen.out.find(done) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(screen.status, 0) << screen.err;
  EXPECT_NE(screen.out.find(done + "0]"), std::string::npos) << "kiro did not end well:\n" << screen.out;
  return lines_of(screen.out);
}

// The terminal column, from 0, at which byte `at` of a UTF-8 line shows, by
// the widths of C.UTF-8 (which tmux, started under it, uses too).
std::size_t column_of(const std::string& line, std::size_t at) {
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  EXPECT_NE(utf8, static_cast<locale_t>(nullptr));
  const locale_t previous = ::uselocale(utf8);
  std::size_t column = 0;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < at;) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, line.data() + i, at - i, &state);
    if (used == 0 || used > at - i) break;
    column += static_cast<std::size_t>(std::max(0, ::wcwidth(wide)));
    i += used;
  }
  ::uselocale(previous);
  ::freelocale(utf8);
  return column;
}

TEST(Terminal, AUtf8TerminalShowsTheTextAndTheColouredCountdowns) {
  ASSERT_EQ(::access("/usr/bin/tmux", X_OK), 0) << "tmux is missing: install the tmux package";
  installed kiro;
  kiro.put_example();
  const std::vector<std::string> shown = tmux_screen(kiro, "C.UTF-8");
  const std::vector<std::string> expected = lines_of(friday_example_utf8());
  ASSERT_GE(shown.size(), expected.size());
  std::string screen;
  for (const auto& line : shown) screen += line + "\n";
  SCOPED_TRACE("screen:\n" + screen);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    // The screen keeps no trailing blanks; the colours come back in tmux's own words.
    std::string text = without_escapes(shown[i]);
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, without_escapes(expected[i]));
  }
  EXPECT_NE(shown[7].find(")19:00:00-19:54:00\x1b[41m00:24:00"), std::string::npos) << shown[7];
  EXPECT_NE(shown[8].find(")01:00:00-03:00:00\x1b[46m05:30:00"), std::string::npos) << shown[8];
  EXPECT_NE(shown[9].find(")00:30:00-01:00:00\x1b[46m05:00:00"), std::string::npos) << shown[9];
}


TEST(Terminal, EveryParenthesisStandsInOneColumnOnAUtf8Terminal) {
  ASSERT_EQ(::access("/usr/bin/tmux", X_OK), 0) << "tmux is missing: install the tmux package";
  installed kiro;
  put_wide_and_narrow(kiro);
  const std::vector<std::string> shown = tmux_screen(kiro, "C.UTF-8");
  std::size_t listed = 0;
  for (const std::string& line : shown) {
    const std::string text = without_escapes(line);
    const auto end = text.find("-21:00:00");
    if (end == std::string::npos) continue;  // the banner and the header
    const auto open = text.rfind('(', end), close = text.rfind(')', end);
    SCOPED_TRACE(text);
    ++listed;
    EXPECT_EQ(column_of(text, open), 40u);
    EXPECT_EQ(column_of(text, close), 53u);
    EXPECT_EQ(column_of(text, end), 62u);
  }
  EXPECT_EQ(listed, std::size(wide_and_narrow));
}

}  // namespace
