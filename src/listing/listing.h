// Day listing - the dated header and one line per programme not yet ended.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "listing/day_list.h"
#include "platform/local_time.h"
#include "platform/console.h"
#include "schedule/channels.h"

// How the listing is written.
struct listing_options {
  bool colour = true;  // the countdowns' ESC colour sequences
};

// A countdown below 100 hours, as the listing shows it.
struct hours_minutes_seconds {
  unsigned hours, minutes, seconds;
};

// Splits 0 to 359999 seconds. Multiplies by 2^32 / 3600 and 2^21 / 60, rounded
// up, give the exact quotients in that range: the listing's hot loop divides
// by neither.
constexpr hours_minutes_seconds split_countdown(std::uint32_t seconds) {
  const auto hours = static_cast<unsigned>(seconds * std::uint64_t{1193047} >> 32);
  const auto rest = static_cast<unsigned>(seconds - hours * 3600u);
  const auto minutes = static_cast<unsigned>(rest * std::uint64_t{34953} >> 21);
  return {hours, minutes, rest - minutes * 60};
}

// The options the environment asks for, given the values of NO_COLOR and TERM
// (null when unset): no colour when NO_COLOR is set and not empty, or TERM is
// "dumb". Colour stays on otherwise, into a pipe or a file too.
listing_options listing_options_from(const char* no_color, const char* term);

// Appends `text` left-aligned in exactly `width` bytes: padded with spaces, or
// cut. A cut never splits a two-byte Shift_JIS character; it falls before it,
// and a space keeps the field at its width. With a charset, the characters
// kept go in converted, and the spaces pad them to `width` columns as the
// charset counts them; the cut stays where it falls in Shift_JIS.
void append_field(std::string& out, std::string_view text, std::size_t width,
                  terminal_charset* charset = nullptr);

// The widths of the listing's fields, in bytes.
constexpr std::size_t title_width = 40;
constexpr std::size_t channel_width = 12;

// What the listing's fields show of a title (title_width) and of a channel
// name (channel_width): the bytes append_field keeps, without its padding.
std::string_view listed_title(std::string_view title);
std::string_view listed_channel_name(std::string_view name);

// "%.2d:%.2d:%.2d" of three values, each with its sign, as the listing writes
// its times: "25:00:00" as a line gives it.
std::string clock_text(long hours, long minutes, long seconds);

// A programme's start and end as its line of the listing shows them, each
// field as its remainder: "01:00:00-03:00:00" for 25:00:00-27:00:00.
std::string listed_times(const programme_entry& programme);

// The listing's header line at `now`, "現在：YY/MM/DD(曜) HH:MM:SS\n".
std::string listing_header(const std::tm& now);

// A programme's start alone, as its line shows it: "01:00:00" for 25:00:00.
std::string listed_start(const programme_entry& programme);

// A countdown of `seconds` as the listing shows it: "00:24:00".
std::string listed_countdown(long seconds);

// Reads the clock again and writes the header "現在：YY/MM/DD(曜) HH:MM:SS",
// then a line for each entry that has not ended: title, channel name, start and
// end, and a countdown, red to the end while on the air, cyan to the start
// while still to come. Without colour, the same bytes less the ESC sequences.
// Where `out` converts for a terminal, the lines go in converted, with each
// field padded to its columns there.
void show_day_list(const day_list& days, const channel_table& channels, const local_clock& clock,
                   output_sink& out, const listing_options& options = {});
