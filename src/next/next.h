// kiro-next - what is on now and what comes next, for a status bar, a reminder or a script.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "listing/day_list.h"
#include "platform/local_time.h"
#include "platform/console.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

// One line of kiro's listing at one time, as the listing decides it, and the
// instants it airs at.
struct listed_programme {
  const programme_entry* programme = nullptr;
  long countdown = 0;  // seconds, as the listing counts: to the end while on the air, else to the start
  std::int64_t starts = 0, ends = 0;  // seconds since 1970 UTC; the end after the start
  short next_day = 0;
  bool on_air = false;
  bool listed = true;  // in kiro's listing at this second (not a late one of the day before)
};

// The moment kiro-next answers for: one reading of the clock, the local date
// and time it is, and the zone around it, read once.
struct next_moment {
  std::int64_t instant = 0;
  std::tm local{};
  local_zone zone;
};
next_moment moment_at(std::int64_t instant);

// The moment of a local date and time (`local`'s date, hour, minute and
// second), as instant_of reads one the clock shows twice or skips.
next_moment moment_of_local(const std::tm& local);

// The entries kiro lists at `now` (the time its day list was built at), in
// its order: those that have not ended. An entry that ends at or before its
// start ends on the following day.
std::vector<listed_programme> listed_at(const day_list& days, const next_moment& now);

// Between midnight and the day boundary (04:30), the programmes of the day
// before that are still on the air or to come at their real times: those
// written 24:00:00 or later, or ending after midnight. kiro, whose weekday has
// moved on, no longer lists them. Their countdowns are real seconds; none are
// listed. At any other time, none.
std::vector<listed_programme> night_before(const programme_table& programmes,
                                           const next_moment& now);

// What kiro-next answers with: the night before's, then kiro's listing's.
std::vector<listed_programme> airings_at(const programme_table& programmes, const day_list& days,
                                         const next_moment& now);

// Whether --within picks `entry`: coming, starting after `now` (seconds since
// 1970) and at most `minutes` minutes of real time away, a change of the clock
// included. A timer that runs every `minutes` minutes so meets each start once.
bool starts_within(const listed_programme& entry, int minutes, std::int64_t now);

// The ones of `listed` --within picks, in its order.
std::vector<listed_programme> starting_within(const std::vector<listed_programme>& listed,
                                              int minutes, std::int64_t now);

// The status line, Shift_JIS, without a newline: the first programme on the
// air with the time it has left, and the soonest to start (by its real start)
// with the time until it does, each as TITLE(NAME) cut as the listing cuts them; or a line saying
// that nothing is left. Control characters show as ^ and a letter.
std::string status_line(const std::vector<listed_programme>& listed, const day_list& days,
                        const channel_table& channels);

// Appends a --within line to `out`, Shift_JIS, without a newline: the start as
// the listing shows it, TITLE(NAME) and the real time from `now` until the start.
void append_within_line(std::string& out, const listed_programme& entry, const day_list& days,
                        const channel_table& channels, std::int64_t now);

// An instant as ISO 8601 local time with the UTC offset in force then
// ("2026-12-19T01:00:00+09:00"), for the years 0 to 9999 and offsets under
// 100 hours, as every zone has.
std::string iso_local_time(std::int64_t instant, const local_zone& zone);

// How far through its airing the first programme on the air is, 0 to 100; 0
// when none is.
int percentage_of(const std::vector<listed_programme>& listed, std::int64_t now);

// Writes waybar's object to `out`, on one line and in ASCII (every other
// character as a \u escape, so any reader's character set takes it):
// - "text": the status line;
// - "tooltip": the listing's header, then a line for each of `listed`:
//   TITLE(NAME) padded as the listing pads them, the start and end as it shows
//   them, and 残り or あと before the countdown; controls as ^ and a letter;
// - "class": "on-air", "coming" or "none";
// - "percentage": percentage_of;
// - "programmes": `shown`, each with "title", "channel", "channel_number",
//   "start" and "end" (ISO 8601 with the offset), "start_epoch" and
//   "end_epoch" (seconds since 1970 UTC), "on_air", "countdown", "listed" and
//   "id" (kiro-ics's UID of its line).
// Texts are converted from Shift_JIS. It goes out in pieces, as json_writer
// writes.
void json_report(const std::vector<listed_programme>& listed,
                 const std::vector<listed_programme>& shown, const programme_table& programmes,
                 const day_list& days, const channel_table& channels, const next_moment& now,
                 output_sink& out);

// The moment of --at's TIME: "YYYY-MM-DDTHH:MM:SS", or "HH:MM" on the date of
// `today` (seconds since 1970 UTC, read only for it). A time the clock shows
// twice or skips is read as instant_of reads it. Nothing for any other text.
std::optional<std::int64_t> at_time(std::string_view text, const std::function<std::int64_t()>& today);

// What kiro-next reads the time from: seconds since 1970 UTC.
using instant_clock = std::function<std::int64_t()>;

// The whole program: `argv[1..]` are its arguments ([--within MINUTES] [--json]
// [--at TIME] [DIR], --help, --version), `argv[0]` what it was started by, for the folder
// kiro reads when no DIR is given. The clock is read once. Returns the exit
// status: 0 after its output (with --within, when one or more start), 1 when
// --within finds none, 2 after a wrong command line, a timetable kiro cannot
// read (its first problem on `err`, as kiro-check words it) or any other
// failure (its message on `err`).
int run_next(int argc, const char* const* argv, const instant_clock& clock, output_sink& out,
             output_sink& err);
