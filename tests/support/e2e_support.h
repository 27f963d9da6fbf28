// End-to-end test helpers: run the real kiro in a folder of its own, with the clock frozen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"

struct outcome {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out, err;
};

struct launch {
  std::string program{};          // what to execute; a bare name is looked up on PATH
  std::vector<std::string> args{};  // after argv[0], which is `program`
  std::string cwd{};
  std::string now = "2026-12-18 19:30:00";  // a Friday
  std::vector<std::string> env{};   // settings of its own, which win over the fixed ones
  // A guard against a hang, not a measure of speed (a test that wants promptness sets its
  // own): sanitized runs on the largest timetable take seconds each on a busy machine.
  int timeout_seconds = 120;
  // Where standard output and standard error go: a capture file read back into
  // the outcome, /dev/full (every write fails), or nowhere (the descriptor
  // closed; the clock is then not frozen).
  enum class stream { capture, full, closed };
  stream out_to = stream::capture, err_to = stream::capture;
  std::size_t memory_limit = 0;  // bytes of address space (RLIMIT_AS); 0: no limit
  bool env_alone = false;  // `env` and nothing else: no fixed settings, no frozen clock
  std::string argv0{};     // argv[0] when not `program`, as a launcher may pass it
};

// Whether this build runs the program under AddressSanitizer, which needs
// address space far beyond any memory limit.
constexpr bool sanitized_build =
#ifdef KIRO_SANITIZED
    true;
#else
    false;
#endif

// The settings a sanitized program needs under libfaketime (none otherwise);
// a report ends it with status 86.
std::vector<std::string> sanitizer_env();

// Runs a program with LC_ALL=C, TZ=UTC and the clock frozen at `now`; a run
// past its time-out is killed and fails the test.
outcome run_program(const launch& how);

// A scratch folder holding a copy of the built program.
struct installed {
  temp_dir dir;
  std::string program;

  // The copy goes into `subfolder` of the scratch folder, made if needed.
  explicit installed(const std::string& subfolder = "");
  std::string folder() const;
  // Writes a file beside the program.
  void put(const std::string& name, std::string_view bytes) const;
  // Copies a file of tests/data beside the program, under another name.
  void put_fixture(const std::string& name, const std::string& fixture) const;
  // Puts the Friday example beside the program: tests/data/channels.chn and
  // programmes.prg as kiro.chn and kiro.prg.
  void put_example() const;
  // Runs the program from its own folder at `now`.
  outcome run(const std::string& now = "2026-12-18 19:30:00") const;
};

// Puts the timetable of each fuzz seed of `corpus` beside `where`'s program and
// calls visit(seed's path) once it is there. A run seed holds both files after
// five bytes of settings (its fifth byte's bits 1 and 2 leave kiro.chn or
// kiro.prg out); a loader seed is one file, beside the good other one. A folder
// of the corpus without a seed fails the test.
void for_each_seed_timetable(const installed& where, const std::string& corpus,
                             const std::string& good_chn, const std::string& good_prg,
                             const std::function<void(const std::string& seed)>& visit);
