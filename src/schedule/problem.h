// Schedule files - what is wrong with a list file, as values its reader hands back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Each kind of problem a list file can have. The errors are lines or files
// that the loaders reject; the warnings are lines that load but will not list
// as their author most likely meant.
enum class problem_code {
  // Errors of the file as a whole.
  file_missing,       // it does not open, or is a folder
  file_denied,        // the user may not read it
  file_unreadable,    // an error part way through reading it, or no memory for it
  file_too_large,     // more than max_list_bytes before its end
  file_utf16,         // saved as UTF-16 (Notepad's "Unicode"), which kiro cannot read
  too_many_records,   // more than max_list_records record lines
  // Errors of one record line.
  blank_line,           // nothing but white space
  title_missing,        // the text ends (at a NUL) before the first field
  number_missing,       // a channel number was expected
  number_out_of_range,  // a number beyond -32768..32767
  name_missing,         // a channel's name was expected after its number
  days_missing,         // a programme's days were expected after its channel
  time_missing,         // the times were expected after the days
  time_malformed,       // the times are not HH:MM:SS-HH:MM:SS
  // Errors of one record line that what an input method leaves explains
  // (kiro-check finds them where a line was rejected).
  full_width_space_after_title,   // 　 between the title and the channel number
  full_width_space_before_times,  // 　 between the days and the times
  full_width_space_at_start,      // 　 before a channel's number
  full_width_number,              // a channel number in full-width digits, wholly or in part
  full_width_time,                // full-width forms, ｰ or spaces in the times (the whole times found)
  marker_spoiled,                 // the end marker with spaces around it, in lower case or full width
  // Warnings.
  marker_missing,       // no ";END" line: the file ends the list
  channel_repeated,     // a number given before: this line is never used
  name_has_more_words,  // only the first word of the name is shown
  channel_undefined,    // a programme's channel number is not in the channel list
  days_not_seven,       // the days are not seven characters
  days_letter,          // a letter other than o among the days: not a day
  days_none,            // no o among the first seven: never listed
  hour_negative,        // a negative hour
  minute_or_second_out_of_range,  // outside 0..59
  end_not_after_start,  // the end is at or before the start
  programme_repeated,   // the same line as an earlier one: listed twice
  // Warnings of a full-width form typed for ASCII in a line that loads.
  full_width_space_before_days,  // 　 before the days: it takes two day places
  full_width_days,               // ｏ, ー and the like among the days: each takes two places
  full_width_space_before_name,  // 　 before a channel's name: shown as part of it
  full_width_after_times,        // a full-width digit right after the times: not part of them
  full_width_after_number,       // a full-width digit right after a channel's number: the name
  control_character,             // in a title or name: it goes to the terminal as it is
};

enum class problem_level { error, warning };

// The level of each kind of problem.
problem_level level_of(problem_code code);

struct list_problem {
  problem_code code = problem_code::file_missing;
  std::size_t line = 0;    // from 1; 0 for the file as a whole
  std::size_t column = 0;  // in characters, from 1; 0 for the file or line as a whole
  std::string found;       // the text found there, Shift_JIS; may be empty
  std::size_t earlier_line = 0;  // the line given before, for the repeated kinds
  // For the full-width days kinds, what the days come to: the weekdays kiro
  // lists the line on and those the marks typed mean (bit 0x01 Monday).
  struct day_reading {
    unsigned char listed = 0, meant = 0;
    bool operator==(const day_reading&) const = default;
  };
  std::optional<day_reading> days;
};

// How much of a file's problems its loader reports.
enum class report_mode {
  first_error,  // stop at the first error, as the program does
  all_errors,   // go on to the file's end, keeping the first max_reported_problems
};

constexpr std::size_t max_reported_problems = 100;

// The problems of one file, in line order.
struct problem_list {
  std::vector<list_problem> items;
  std::size_t unreported = 0;  // errors past max_reported_problems, counted only

  bool has_error() const;
  // The first error, or null when there is none.
  const list_problem* first_error() const;
};
