// Schedule files - lines that load but will not list as their author meant.
//
// The loaders decide what is an error; these look again at the lines they
// accepted, through the same line parsers, and find what is doubtful:
//
//   3 教育
//   3 教育テレビ              channel_repeated: the first line with 3 wins
//   ニュース 7 OOooo-- ...    channel_undefined (no 7), days_letter (O)
//   映画 3 ----o-- 23:00:00-01:00:00   end_not_after_start
#pragma once

#include <string_view>
#include <vector>

#include "schedule/channels.h"
#include "schedule/programmes.h"

// The warnings of a channel list: `channels` is what parse_channels gave in
// all_errors mode for `text`, the list's Shift_JIS text. In line order; a
// missing end marker last, as a problem of the file (line 0). Nothing when the
// file itself could not be read.
std::vector<list_problem> channel_warnings(std::string_view text,
                                           const loaded_list<channel_table>& channels);

// The warnings of a programme list, the same way. `channels` is the channel
// table when it loaded without an error; without it, a channel number that the
// channel list lacks goes unnoticed.
std::vector<list_problem> programme_warnings(std::string_view text,
                                             const loaded_list<programme_table>& programmes,
                                             const channel_table* channels);
