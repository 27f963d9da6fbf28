// Companion entry - what every companion does around its own work: the command
// line, the timetable's folder, loading the pair, delivering the output and
// the one catch at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/texts.h"
#include "platform/console.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

// One option a companion takes besides --help and --version.
struct option_spec {
  std::string_view name;     // "--json", "--within", "-o"
  bool takes_value = false;  // as "NAME VALUE", or "NAME=VALUE" where NAME begins with "--"
};

// A message made before anything can fail, as `err` takes it, so that writing
// it allocates nothing. Until it is prepared (or when that failed), its
// Shift_JIS parts as they are, one after another.
class prepared_message {
 public:
  explicit prepared_message(std::initializer_list<std::string_view> sjis);
  void prepare(output_sink& err);
  void write(output_sink& err) const;

 private:
  std::string_view parts_[4];
  char text_[512];
  std::size_t size_ = 0;
};

// Where a companion finds the timetable when no folder is given: beside the
// path it was started by, else the kiro on PATH, else its own (timetable_directory).
using companion_folder_finder = std::function<std::optional<std::string>()>;

// One run of a companion, as run_companion hands it to the program's own work.
// Each way it ends the run (a usage error, a failure, --help) writes its
// message first and throws what run_companion catches.
class companion_run {
 public:
  // `argv[1..argc - 1]` are the arguments.
  companion_run(int argc, const char* const* argv, output_sink& out, output_sink& err,
                const companion_texts& texts, const companion_folder_finder& find_folder)
      : out(out), err(err), argc_(argc), argv_(argv), texts_(texts), find_folder_(find_folder) {}

  output_sink& out;
  output_sink& err;

  // The one option loop. Reads the arguments in order: "--" ends the options;
  // --help and --version write their text to `out` and end the run (0 once it
  // is out); an option of `options` is handed to `take` with its value (null
  // for one that takes none; a value is NUL-terminated, inside the argument
  // it came in); "-" and anything not beginning with '-' are operands. Returns
  // the operands, at most `max_operands` of them. An unknown option, a value
  // missing or one operand too many is a usage error, the first met in order.
  std::vector<const char*> arguments(
      const std::vector<option_spec>& options, std::size_t max_operands,
      const std::function<void(std::string_view name, const char* value)>& take);

  // Ends the run with a usage error: `fault` in words (usage_fault_line), and
  // the usage line; status 2.
  [[noreturn]] void usage_error(usage_fault fault, std::string_view argument) const;
  // The same for a fault of the program's own: `message` (Shift_JIS, with its
  // newline) before the usage line.
  [[noreturn]] void usage_error(const std::string& message) const;
  // The same for a value given wrong: "PROGRAM: WORDS: 「VALUE」", `words` in
  // UTF-8.
  [[noreturn]] void bad_value(std::string_view words, std::string_view value) const;
  // The day of a --from date (parse_from_date); one given wrong ends the run
  // with its usage error.
  std::int64_t from_date(const char* value) const;

  // The timetable's folder as a prefix for its files: `dir` when the command
  // line gave one (folder_argument), else the one the finder gives; with
  // none, the run ends with the "no folder" message.
  std::string folder(const char* dir) const;

  struct timetable {
    loaded_list<channel_table> channels;
    loaded_list<programme_table> programmes;
  };
  // Both lists of `folder`, as kiro loads them and stopping where kiro stops.
  // A problem kiro stops at ends the run with it, as kiro-check words it, and
  // the "cannot read" line. A file cut short while read ends it with the
  // failure message.
  timetable load(const std::string& folder) const;

  // `status` once `out` has taken all it was given; otherwise the run ends
  // with the "output failed" message.
  int delivered(int status) const;

  // A document (UTF-8 whatever the terminal's set) delivered: to `out` as it
  // is, or replacing `file` whole when -o named one (write_output_file, never
  // over the timetable in `folder`). Returns 0 once it is there; otherwise the
  // run ends with the "output failed" or "file unwritable" message.
  int deliver_document(const std::optional<std::string>& file, std::string_view document,
                       const std::string& folder) const;

  // Ends the run with `message` (Shift_JIS, with its newline) on `err` and
  // the failure status.
  [[noreturn]] void fail(std::string_view message) const;

  // From now on the failure message no longer says that nothing was changed.
  void changed() { failed_ = &after_change_; }

  // For run_companion alone.
  struct end {
    int status;
  };
  void prepare() {
    until_change_.prepare(err);
    after_change_.prepare(err);
  }
  int report_failure() const;

 private:
  // `words` (UTF-8) after the program's name, in Shift_JIS.
  std::string said(std::string_view words) const;

  int argc_;
  const char* const* argv_;
  const companion_texts& texts_;
  const companion_folder_finder& find_folder_;
  std::string_view failed() const;
  prepared_message until_change_{{texts_.program, ": ", failed(), texts_.failed_unchanged}};
  prepared_message after_change_{
      {texts_.program, ": ", failed(), texts_.failed_unchanged.empty() ? "" : "\n"}};
  const prepared_message* failed_ = &until_change_;
};

// The whole of a companion: `argv[1..]` its arguments, `work` its own part
// (int(companion_run&), the exit status), all inside one guard. Whatever
// `work` throws besides the run's own ends is reported by the failure message
// prepared before anything could fail, with the failure status; nothing else
// can end the process but a signal.
template <class Work>
int run_companion(int argc, const char* const* argv, output_sink& out, output_sink& err,
                  const companion_texts& texts, const companion_folder_finder& find_folder,
                  Work&& work) {
  companion_run run(argc, argv, out, err, texts, find_folder);
  try {
    run.prepare();
    return work(run);
  } catch (const companion_run::end& end) {
    return end.status;
  } catch (...) {
    return run.report_failure();
  }
}

// A usage fault's line as the companions word it, Shift_JIS: `what` (UTF-8),
// ": " and the argument in 「」 as the terminal should show it (quoted), and a
// newline.
std::string usage_line(std::string_view what, std::string_view argument);

// A file named on the command line (-o FILE) in the system's path form:
// folder_argument's conversion, without the separator it adds for a folder.
std::string file_argument(const char* argument);

// The finder of every companion started as `argv0`: timetable_directory.
companion_folder_finder timetable_of(const char* argv0);
