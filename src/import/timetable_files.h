// kiro-import - putting a new pair of timetable files in place, whole or not at all.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "import/timetable.h"
#include "platform/import_files.h"

// Writes `files` as kiro.chn and kiro.prg into `folder` (a prefix ending in
// '/'), which the caller holds locked. Both go to temporary files there first
// and are read back with kiro's own loaders, which must give exactly the
// channels and lines of `files.expected`, the user's lines kept among them. Only then is the pair replaced, and the pair
// it replaces becomes kiro.chn~ and kiro.prg~ (one that was missing leaves no
// ~ file behind, so the two are always one pair). A failure at any point
// leaves the folder as it was, unless `outcome` is not_undone.
struct replacement {
  enum class status { done, cannot_write, not_as_meant, not_undone } outcome = status::done;
  io_error error;          // cannot_write, not_undone: what the system said
  std::string file;        // not_as_meant: "kiro.chn" or "kiro.prg"
  bool too_large = false;  // not_as_meant: beyond what kiro reads
  bool kept_previous = false;  // done: a previous pair is now the ~ pair
  // not_undone: each file (in the folder) that still holds what a name of the
  // pair held, and that name (kiro.chn~, say)
  std::vector<std::pair<std::string, std::string>> left;
};
replacement replace_timetable(const std::string& folder, const timetable_files& files);
