// Day listing - the dated header and one line per programme not yet ended.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "listing/day_list.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "schedule/channels.h"

// Appends `text` left-aligned in exactly `width` bytes: padded with spaces, or
// cut. A cut never splits a two-byte Shift_JIS character; it falls before it,
// and a space keeps the field at its width.
void append_field(std::string& out, std::string_view text, std::size_t width);

// Reads the clock again and writes the header "現在：YY/MM/DD(曜) HH:MM:SS",
// then a line for each entry that has not ended: title, channel name, start and
// end, and a countdown, red to the end while on the air, cyan to the start
// while still to come.
void show_day_list(const day_list& days, const channel_table& channels, const local_clock& clock,
                   output_sink& out);
