// kiro-next - what is on now and what comes next, for a status bar, a reminder or a script.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "listing/day_list.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

// One line of kiro's listing at one time, as the listing decides it.
struct listed_programme {
  const programme_entry* programme = nullptr;
  short next_day = 0;
  bool on_air = false;
  long countdown = 0;  // seconds: to the end while on the air, else to the start
};

// The entries kiro lists at `now` (the time its day list was built at), in
// its order: those that have not ended.
std::vector<listed_programme> listed_at(const day_list& days, const std::tm& now);

// The ones --within picks: coming, starting after now and at most `minutes`
// minutes away. A timer that runs every `minutes` minutes so meets each start once.
std::vector<listed_programme> starting_within(const std::vector<listed_programme>& listed,
                                              int minutes);

// "%.2d:%.2d:%.2d" of seconds / 3600, seconds % 3600 / 60 and seconds % 60,
// as kiro writes its countdowns.
std::string countdown_text(long seconds);

// The status line, Shift_JIS, without a newline: the first programme on the
// air with the time it has left, and the soonest to start with the time until
// it does, each as TITLE(NAME) cut as the listing cuts them; or a line saying
// that nothing is left. Control characters show as ^ and a letter.
std::string status_line(const std::vector<listed_programme>& listed, const day_list& days,
                        const channel_table& channels);

// A --within line, Shift_JIS, without a newline: the start as the listing shows
// it, TITLE(NAME) and the time until the start.
std::string within_line(const listed_programme& entry, const day_list& days,
                        const channel_table& channels);

// A date and time of day as ISO 8601 local time with its UTC offset, for the
// day of `now` (the next day for a next-day entry) and `seconds` of that day,
// which may be 24 hours or more (the following dates) or negative.
std::string iso_local_time(const std::tm& now, int next_day, int seconds);

// The wall-clock part alone ("2026-12-19T01:00:00"), with no time zone.
std::string iso_date_time(int year, int month, int day, long seconds);

// waybar's object, on one line and in ASCII (every other character as a \u
// escape, so any reader's character set takes it): "text" (the status line),
// "tooltip" (kiro's listing without colour), "class" ("on-air", "coming" or
// "none") and "programmes": `shown`, each with "title", "channel", "start",
// "end", "on_air" and "countdown". Texts are converted from Shift_JIS.
std::string json_report(const std::vector<listed_programme>& listed,
                        const std::vector<listed_programme>& shown, const day_list& days,
                        const channel_table& channels, const std::tm& now);

// The whole program: `argv[1..]` are its arguments ([--within MINUTES] [--json]
// [DIR], --help, --version), `argv[0]` what it was started by, for the folder
// kiro reads when no DIR is given. The clock is read once. Returns the exit
// status: 0 after its output (with --within, when one or more start), 1 when
// --within finds none, 2 after a wrong command line, a timetable kiro cannot
// read (its first problem on `err`, as kiro-check words it) or any other
// failure (its message on `err`).
int run_next(int argc, const char* const* argv, const local_clock& clock, output_sink& out,
             output_sink& err);
