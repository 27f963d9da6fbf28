// Tests of the companions' entry: the option loop, the folder, the pair, the output, the catch.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "check/messages.h"
#include "companion/entry.h"
#include "ics/messages.h"
#include "kiro_version.h"
#include "next/messages.h"
#include "platform/encoding.h"
#include "platform/console.h"
#include "support.h"
#include "week/messages.h"

namespace {

std::string fault_line(usage_fault fault, std::string_view argument) {
  const char* what = fault == usage_fault::unknown_option  ? "unknown"
                     : fault == usage_fault::value_missing ? "missing"
                                                           : "extra";
  return std::string(what) + " " + std::string(argument) + "\n";
}

// A companion of ASCII words, so that each text reads as it is written, which
// words its usage faults its own way; its failure status is 3, to tell it
// from the others.
const companion_texts texts{.program = "fake",
                            .help = "help\n",
                            .usage = "usage\n",
                            .no_folder = "no folder\n",
                            .unreadable = "unreadable\n",
                            .output_failed = "output failed\n",
                            .file_unwritable = "unwritable",
                            .failed = "failed",
                            .failed_unchanged = "; nothing changed\n",
                            .failure_status = 3,
                            .usage_fault_text = fault_line};

struct result {
  int status;
  std::string out, err;
  std::string seen;  // the options taken and the operands, as the work saw them
};

// Runs the entry on `args` with --flag, --value V and -s V; the work takes at
// most `max_operands` operands and then does `then`.
result run_entry(std::vector<std::string> args, const std::function<int(companion_run&)>& then = {},
                 const companion_folder_finder& finder = [] { return std::nullopt; },
                 std::size_t max_operands = 1) {
  std::vector<const char*> argv = {"fake"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  string_sink out, err;
  std::string seen;
  const int status = run_companion(
      static_cast<int>(argv.size()), argv.data(), out, err, texts, finder, [&](companion_run& run) {
        const std::vector<const char*> operands = run.arguments(
            {{"--flag"}, {"--value", true}, {"-s", true}}, max_operands,
            [&](std::string_view name, const char* value) {
              seen += std::string(name) + (value ? "=" + std::string(value) : "") + " ";
            });
        for (const char* operand : operands) seen += "[" + std::string(operand) + "]";
        return then ? then(run) : 0;
      });
  return {status, out.text, err.text, seen};
}

TEST(Entry, OneOptionLoopForEveryCompanion) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
    const char* seen;
  } cases[] = {
      {{}, 0, "", "", ""},
      {{"--flag", "dir"}, 0, "", "", "--flag [dir]"},
      {{"--value", "v", "--value=w", "-s", "x"}, 0, "", "", "--value=v --value=w -s=x "},
      {{"--value="}, 0, "", "", "--value= "},
      {{"--value", "--flag"}, 0, "", "", "--value=--flag "},
      {{"-"}, 0, "", "", "[-]"},
      {{"--", "--help"}, 0, "", "", "[--help]"},
      {{"--", "--", }, 0, "", "", "[--]"},
      {{"--help"}, 0, "help\n", "", ""},
      {{"--version", "--bogus"}, 0, "fake " KIRO_VERSION "\n", "", ""},
      {{"--bogus", "--help"}, 2, "", "unknown --bogus\nusage\n", ""},
      {{"--flag=1"}, 2, "", "unknown --flag=1\nusage\n", ""},
      {{"-s=x"}, 2, "", "unknown -s=x\nusage\n", ""},
      {{"--help=1"}, 2, "", "unknown --help=1\nusage\n", ""},
      {{"--value"}, 2, "", "missing --value\nusage\n", ""},
      {{"-s"}, 2, "", "missing -s\nusage\n", ""},
      {{"a", "b", "--bogus"}, 2, "", "extra b\nusage\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const result r = run_entry(c.args);
    EXPECT_EQ(r.status, c.status);
    // A Windows build ends the lines of --help and --version in CR LF.
    EXPECT_EQ(r.out, with_system_line_ends(c.out));
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0 && r.out.empty()) {
      EXPECT_EQ(r.seen, c.seen);
    }
  }
}

// The entry words every companion's usage faults from the program's name and
// the names of its options' values.
TEST(Entry, UsageFaultsInEachCompanionsWords) {
  using enum usage_fault;
  const struct {
    const companion_texts& texts;
    usage_fault fault;
    const char* argument;
    const char* line;
  } cases[] = {
      {check_texts(), unknown_option, "-x", "kiro-check: 不明なオプションです: 「-x」\n"},
      {check_texts(), extra_operand, "b", "kiro-check: フォルダは 1 つだけ書きます: 「b」\n"},
      {ics_texts(), unknown_option, "--alarm=", "kiro-ics: 不明なオプションです: 「--alarm=」\n"},
      {ics_texts(), extra_operand, "フォルダ", "kiro-ics: フォルダは 1 つだけ書きます: 「フォルダ」\n"},
      {ics_texts(), value_missing, "--alarm", "kiro-ics: --alarm のあとに分を書きます\n"},
      {ics_texts(), value_missing, "--from", "kiro-ics: --from のあとに日付を書きます\n"},
      {ics_texts(), value_missing, "-o", "kiro-ics: -o のあとにファイル名を書きます\n"},
      {next_texts(), unknown_option, "--x", "kiro-next: 不明なオプションです: 「--x」\n"},
      {next_texts(), extra_operand, "b", "kiro-next: フォルダは 1 つだけ書きます: 「b」\n"},
      {next_texts(), value_missing, "--within", "kiro-next: --within のあとに分を書きます\n"},
      {next_texts(), value_missing, "--at", "kiro-next: --at のあとに時刻を書きます\n"},
      {week_texts(), unknown_option, "-h", "kiro-week: 不明なオプションです: 「-h」\n"},
      {week_texts(), extra_operand, "b", "kiro-week: フォルダは 1 つだけ書きます: 「b」\n"},
      {week_texts(), value_missing, "--from", "kiro-week: --from のあとに日付を書きます\n"},
      {week_texts(), value_missing, "-o", "kiro-week: -o のあとにファイル名を書きます\n"},
      // A control character typed in an argument is shown, not sent to the terminal.
      {week_texts(), unknown_option, "-\x1b[2J", "kiro-week: 不明なオプションです: 「-^[[2J」\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.texts.program) + " " + c.argument);
    EXPECT_EQ(cp932_to_utf8(usage_fault_line(c.texts, c.fault, c.argument)), c.line);
  }
}

// Each companion's failure message is ready before the work begins, in its
// name and its words, with its status.
TEST(Entry, AFailureIsSaidInEachCompanionsWords) {
  const struct {
    const companion_texts& texts;
    int status;
    const char* message;
  } cases[] = {
      {check_texts(), 1, "kiro-check: 文字コードを変換できないか、メモリが足りないため、確かめられません。\n"},
      {ics_texts(), 1, "kiro-ics: 文字コードを変換できないか、メモリが足りないため、書き出せません。\n"},
      {next_texts(), 2,
       "kiro-next: 文字コードを変換できないか、メモリが足りないため、番組を調べられません。\n"},
      {week_texts(), 1, "kiro-week: 文字コードを変換できないか、メモリが足りないため、書き出せません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.program);
    const char* argv[] = {"fake"};
    string_sink out, err;
    const int status = run_companion(1, argv, out, err, c.texts, [] { return std::nullopt; },
                                     [](companion_run&) -> int { throw std::bad_alloc(); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(cp932_to_utf8(err.text), c.message);
  }
}

// A wrong value is said in the program's name, with the usage line under it.
TEST(Entry, AValueGivenWrongIsAUsageError) {
  const result r = run_entry({}, [](companion_run& run) -> int {
    return static_cast<int>(run.from_date("2026-02-30"));
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(cp932_to_utf8(r.err),
            "fake: 日付は 1970-01-01 から 2999-12-31 までの日を YYYY-MM-DD の形で書きます: "
            "「2026-02-30」\nusage\n");
}

TEST(Entry, TheFolderIsTheOneGivenOrTheOneFound) {
  const auto folder_of = [](std::vector<std::string> args, const companion_folder_finder& finder) {
    std::string folder;
    const result r = run_entry(
        args,
        [&folder](companion_run& run) {
          folder = run.folder(nullptr);
          return 0;
        },
        finder);
    return std::pair{r, folder};
  };
  const auto [found, folder] = folder_of({}, [] { return std::optional<std::string>("/x/"); });
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(folder, "/x/");
  const auto [none, unused] = folder_of({}, [] { return std::nullopt; });
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.err, "fake: no folder\n");

  // A folder given is taken as it is, with its separator, and nothing is looked for.
  std::string given;
  const result r = run_entry({"dir"}, [&given](companion_run& run) {
    given = run.folder("dir");
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(given, std::string("dir") + folder_separator());
}

TEST(Entry, APairKiroCannotReadEndsWithItsFirstProblem) {
  temp_dir dir;
  dir.write("kiro.chn", "1 NHK\n;END\n");
  dir.write("kiro.prg", "news 1 ooooo-- 19:00\n;END\n");
  const result r = run_entry({}, [&](companion_run& run) {
    run.load(dir.prefix());
    return 0;
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(cp932_to_utf8(r.err), dir.prefix() +
                                      "kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます"
                                      ": 「19:00」\nfake: unreadable\n");

  dir.write("kiro.prg", "news 1 ooooo-- 19:00:00-19:54:00\n;END\n");
  std::size_t programmes = 0;
  const result loaded = run_entry({}, [&](companion_run& run) {
    programmes = run.load(dir.prefix()).programmes.table.entries.size();
    return 0;
  });
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.err, "");
  EXPECT_EQ(programmes, 1u);
}

TEST(Entry, OutputThatDidNotArriveIsAFailure) {
  const char* argv[] = {"fake", "--help"};
  failing_sink out;
  string_sink err;
  const int status = run_companion(2, argv, out, err, texts, [] { return std::nullopt; },
                                   [](companion_run& run) { return run.arguments({}, 1, {}), 0; });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err.text, "fake: output failed\n");
}

// Anything else thrown ends the run with the failure message, which says that
// nothing was changed until the work says it has changed something.
TEST(Entry, AnythingThrownIsTheFailureMessage) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    const result r = run_entry({}, [changed](companion_run& run) -> int {
      run.out.write("partial");
      if (changed) run.changed();
      throw std::bad_alloc();
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "partial");
    EXPECT_EQ(r.err, changed ? "fake: failed\n" : "fake: failed; nothing changed\n");
  }
}

}  // namespace

namespace {

TEST(Entry, ADocumentGoesOutAsItIsOrReplacesItsFile) {
  temp_dir dir;
  const std::string document = "\xe6\x9c\x88 UTF-8\n";  // 月, as it is whatever the terminal
  const auto deliver = [&](std::optional<std::string> file) {
    return run_entry({}, [&](companion_run& run) {
      return run.deliver_document(file, document, dir.prefix());
    });
  };
  const result out = deliver(std::nullopt);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, document);

  dir.write("week.html", "old");
  const result file = deliver(dir.prefix() + "week.html");
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(read_bytes(dir.prefix() + "week.html"), document);

  // A file that cannot be written, or one of the timetable's, is the program's failure.
  dir.write("kiro.prg", "kept");
  for (const std::string name : {"missing/week.html", "kiro.prg"}) {
    SCOPED_TRACE(name);
    const result unwritable = deliver(dir.prefix() + name);
    EXPECT_EQ(unwritable.status, 3);
    EXPECT_TRUE(unwritable.err.starts_with("fake: unwritable: " + sjis("「") + dir.prefix() + name +
                                           sjis("」") + ": "))
        << unwritable.err;
  }
  EXPECT_EQ(read_bytes(dir.prefix() + "kiro.prg"), "kept");
}

}  // namespace
