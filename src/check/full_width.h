// kiro-check - what a Japanese input method leaves where a timetable needs
// ASCII, found and named:
//
//   ニュース　1 ooooo-- 19:00:00-19:54:00     the space after the title is full width
//   ニュース 1 ooooo-- 19:00:00　～　19:54:00  the times are joined as guides join them
//   ニュース 1 ｏｏｏｏｏーー 19:00:00-19:54:00   the days are full width: they load, two
//                                                places a character, and are never listed
//   1０ Sports                                channel 1, named ０
//   ;END␣                                      an end line with a space after it
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "schedule/problem.h"

enum class list_kind { channels, programmes };

// Looks again at the record lines of a list, `text` in Shift_JIS. A line the
// loader rejected, when full-width forms explain it (the line reads once they
// are made ASCII, and the spaces around the times' hyphen taken out), gets in
// place of its error one problem for each field that holds them, a number or
// the times whole, the others at their first such character: an error where
// kiro fails on it, a warning where it would load; a line meant as the end
// marker gets one error for the whole line. A line the loader took (its
// number in `loaded_lines`, in increasing order) gets a warning for a
// full-width space before the days or a channel's name, for full-width day
// marks (with what the days come to), and for a full-width digit right after
// the times or a channel's number; the warnings on its days or name that
// these cause are dropped. `errors` holds the loader's problems, `warnings` the
// warnings of the list (schedule/warnings.h); new problems are appended.
void explain_full_width(list_kind kind, std::string_view text,
                        const std::vector<std::size_t>& loaded_lines,
                        std::vector<list_problem>& errors, std::vector<list_problem>& warnings);
