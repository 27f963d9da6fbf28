// Test helpers: Shift_JIS from readable text, fixed times, captured output, scratch folders.
#pragma once

#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"
#include "platform/console.h"
#include "run/fatal_error.h"
#include "schedule/programmes.h"

// The Shift_JIS bytes of UTF-8 text, so tests can be written in Japanese.
std::string sjis(std::string_view utf8);

// Broken-down local time for a date and time, with its weekday filled in.
std::tm local_time(int year, int month, int day, int hour, int minute, int second);

// A clock that always reads `time`.
local_clock fixed_clock(const std::tm& time);

// Friday 18 December 2026.
inline std::tm friday_at(int hour, int minute, int second) {
  return local_time(2026, 12, 18, hour, minute, second);
}

// Collects everything written to it.
struct string_sink final : output_sink {
  std::string text;
  void write(std::string_view bytes) override { text.append(bytes); }
};

// Takes everything and keeps nothing, like a full disk.
struct failing_sink final : output_sink {
  void write(std::string_view) override {}
  bool flush() override { return false; }
};

// A new empty folder, removed with all it holds when the object goes.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::string& path() const { return path_; }
  // The folder's path with a trailing '/'.
  std::string prefix() const { return path_ + "/"; }
  // Writes `bytes` to the file `name` inside the folder.
  void write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The std::filesystem form of a path as read_file takes it (UTF-8 on Windows).
std::filesystem::path file_system_path(const std::string& path);

// The platform's parts (support_posix.cpp, support_win32.cpp).
// A new empty folder for scratch files, as a path read_file takes.
std::string make_scratch_folder();
// The folder of the running executable with its separator, as data_directory gives it.
std::string running_program_folder();
// Makes the file at `path` one that opening for reading refuses as access
// denied; false where that cannot be had.
bool make_unreadable(const std::string& path);
// The system's own separator of folders: '\\' on Windows, '/' elsewhere.
char folder_separator();
// Whether the XML reader is XmlLite (Windows) rather than expat, which name another
// column of the same token where they stop.
bool xml_reader_is_xmllite();
// Whether the tests run under wine, whose own XmlLite lacks ISO-8859-1 (Windows' has it).
bool under_wine();

// What is at a path, the path itself and not a link's target: "file", "link", "other"
// (a folder, a device, a FIFO) or "none"; and its permission bits where the system has
// them (nothing on Windows).
struct node_kind {
  std::string kind;
  std::optional<int> mode;
};
node_kind node_at_path(const std::string& path);
// Whether files have permission bits that a test can set (not on Windows).
bool has_file_modes();
// Sets the mask of new files' permission bits and returns the one before (umask);
// nothing on Windows.
int set_creation_mask(int mask);
// Makes a character device `major`, `minor` at `path`; false where that cannot be had
// (not root, or Windows).
bool make_device(const std::string& path, int major, int minor);
// Makes a FIFO at `path`; false where the system has none (Windows).
bool make_fifo(const std::string& path);

// Whether TZ sets the zone that the programs read; Windows reads its own settings.
bool tz_applies();
// Sets TZ (nothing: unsets it) for the C library; nothing where TZ does not apply.
void put_tz(const std::optional<std::string>& tz);

// TZ set while it lives, then put back as it was.
class tz_setting {
 public:
  explicit tz_setting(const char* tz);
  ~tz_setting() { put_tz(before_); }
  tz_setting(const tz_setting&) = delete;
  tz_setting& operator=(const tz_setting&) = delete;
  void set(const char* tz) { put_tz(std::string(tz)); }

 private:
  std::optional<std::string> before_;
};

// A test's work in a process of its own, registered by name at namespace scope
//   const bool registered = register_child_work("name", [](const std::string& argument) {...});
// so that a system without fork can start the test program again to do it.
using child_work = void (*)(const std::string& argument);
bool register_child_work(const char* name, child_work work);
// The work registered as `name`, or null.
child_work child_work_named(const std::string& name);
// Runs the work `name` with `argument` in a child process, waits for its end and
// returns its status, as ended_outright and ended_by read it. A work that returns
// ends its process with status 0.
int run_child(const char* name, const std::string& argument);
// Ends the running process at once, with no handler, destructor or exit routine run
// (SIGKILL; TerminateProcess on Windows).
[[noreturn]] void end_outright();
bool ended_outright(int status);
// The requests to end that a program gets from its user or the system (SIGINT,
// SIGTERM, SIGHUP), with their names; none where a test cannot make them (Windows:
// Ctrl+C reaches a program through a console of its own, which a test has not).
struct termination_request {
  int code;
  const char* name;
};
std::vector<termination_request> termination_requests();
// Makes `request` of the running process.
void request_termination(int request);
bool ended_by(int status, int request);

// The bytes of a file, or "" if it does not open.
std::string read_bytes(const std::string& path);

// A Shift_JIS file of these lines, written in UTF-8 here: each line ends in
// CR LF, as a DOS editor saves it.
std::string sjis_file(std::initializer_list<std::string_view> lines);

// The banner every run starts with, as bytes.
std::string expected_banner();

// A programme table of these lines (UTF-8 here), with the end marker added.
programme_table programmes_of(std::initializer_list<std::string_view> lines);

// A pair of data files that ends a run in one of its failures, and the
// message it gives (UTF-8 here): the table both the run's tests and the real
// program's hold to.
struct failure_case {
  const char* what;
  std::optional<std::string> chn, prg;  // nothing: the file is missing
  std::string message;
};
std::vector<failure_case> failure_cases();

// The code of the first error in a loaded list, or nothing when it has none.
template <class Table>
std::optional<problem_code> first_error_of(const loaded_list<Table>& list) {
  const list_problem* error = list.problems.first_error();
  if (error == nullptr) return std::nullopt;
  return error->code;
}

// The code that `action` ends the run with, or nothing if it returns normally.
template <class Action>
std::optional<error_code> failure_of(Action action) {
  try {
    action();
  } catch (const fatal& failure) {
    return failure.code;
  }
  return std::nullopt;
}
