// kiro-week - the week as one self-contained HTML5 page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "schedule/channels.h"
#include "schedule/programmes.h"

// A title or name (Shift_JIS) as HTML text, in UTF-8: & < > " ' as character
// references, so that it holds in an attribute too, and a control character,
// as any byte that is no Shift_JIS character, as 〓.
std::string html_text(std::string_view sjis);

// A local date and time: days since 1970-01-01 and seconds into the day.
struct local_moment {
  std::int64_t day = 0;
  int second = 0;
};

// The page, UTF-8: seven columns of broadcast days from `from_day` (days since
// 1970-01-01), headed "12/18(金)", with the hours down the side in 30-hour
// style ("5" ... "28"); a block per airing (lay_out_week) with its title,
// channel name and times as kiro's listing shows them, a colour per channel
// and a legend. Each block is an element of class "programme" with data-day (1
// Monday ... 7 Sunday, of the line's own weekday), data-start and data-end (the
// line's times as written), data-channel and data-date (the date of that
// weekday). `written` is the moment the page is made: its column stands out,
// a line of class "now" marks it, and the airings kiro lists then carry kiro's
// countdowns, which the page's script moves on each second from the
// browser's clock. Nothing is fetched: the styles and the script are inside.
std::string week_page(const channel_table& channels, const programme_table& programmes,
                      std::int64_t from_day, const local_moment& written);
