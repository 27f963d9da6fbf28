// kiro-import - putting a new pair of timetable files in place, whole or not at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes `channels` as kiro.chn and `programmes` as kiro.prg into `folder` (a
// prefix ending in '/'). Both go to temporary files there first, with copies
// of the files they replace; only when all are complete are the copies
// renamed to kiro.chn~ and kiro.prg~ and the new files into place. A failure
// before the renames leaves the folder as it was.
struct replacement {
  std::optional<std::string> failure;  // the system's reason
  bool kept_previous = false;          // a previous file was kept as its ~ copy
};
replacement replace_timetable(const std::string& folder, std::string_view channels,
                              std::string_view programmes);
