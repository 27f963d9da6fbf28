// kiro-import - the pair written, read back as kiro reads it, then swapped in.
#include "import/timetable_files.h"

#include "schedule/channels.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"

namespace {

// Writes both new files under temporary names, reads them back through kiro's own parsers and
// compares the result with what was meant, entry by entry. Only a pair that passes goes on to the
// swap, where the files already there are given second names for the ~ pair and one commit covers
// all the names. Every exit returns the same result record, whose outcome starts as done and
// changes only on failure.
bool channels_as_meant(const loaded_list<channel_table>& read, const expected_pair& meant) {
  if (read.problems.has_error() || read.table.entries.size() != meant.channels.size()) return false;
  for (std::size_t i = 0; i < meant.channels.size(); ++i) {
    const channel_entry& entry = read.table.entries[i];
    if (entry.number != meant.channels[i].number ||
        name_of(read.table, entry) != meant.channels[i].name)
      return false;
  }
  return true;
}

// Entries are matched by position, so the same lines in another order fail. Hours are compared as
// read: an end of 25:00:00 must come back as hour 25, not as 1 on the next day.
bool programmes_as_meant(const loaded_list<programme_table>& read, const expected_pair& meant) {
  if (read.problems.has_error() || read.table.entries.size() != meant.lines.size()) return false;
  for (std::size_t i = 0; i < meant.lines.size(); ++i) {
    const programme_entry& entry = read.table.entries[i];
    const timetable_line& line = meant.lines[i];
    if (title_of(read.table, entry) != line.title || entry.channel != line.channel ||
        entry.days != line.days || entry.start_hour != line.start_hour ||
        entry.start_minute != line.start_minute || entry.start_second != line.start_second ||
        entry.end_hour != line.end_hour || entry.end_minute != line.end_minute ||
        entry.end_second != line.end_second)
      return false;
  }
  return true;
}

// Judges by the first error alone; a file that parsed but differed has none, and gives false.
bool too_large(const list_text& text) {
  const list_problem* error = text.problems.first_error();
  return error != nullptr && error->code == problem_code::file_too_large;
}

}  // namespace

replacement replace_timetable(const std::string& folder, const timetable_files& files) {
  replacement result;
  new_pair pair(folder);
  const auto cannot_write = [&] {
    result.outcome = replacement::status::cannot_write;
    return result;
  };
  const std::string channels =
      pair.write(channel_file_name, files.channels, result.error, std::nullopt, files.channels_rest);
  if (channels.empty()) return cannot_write();
  const std::string programmes =
      pair.write(programme_file_name, files.programmes, result.error, std::nullopt, files.programmes_rest);
  if (programmes.empty()) return cannot_write();

  // The bytes on disk, as kiro will read them.
  const list_text channels_text = read_list_text(channels);
  const list_text programmes_text = read_list_text(programmes);
  const struct {
    const char* name;
    const list_text& text;
    bool as_meant;
  } checks[] = {
      {channel_file_name, channels_text, channels_as_meant(parse_channels(channels_text), files.expected)},
      {programme_file_name, programmes_text, programmes_as_meant(parse_programmes(programmes_text), files.expected)},
  };
  // Both files are already parsed here; when both fail, kiro.chn is the one reported.
  for (const auto& check : checks)
    if (!check.as_meant) {
      result.outcome = replacement::status::not_as_meant;
      result.file = check.name;
      result.too_large = too_large(check.text);
      return result;
    }

  // The pair there now becomes the ~ pair, by second names of its own files.
  std::string previous[2];
  bool any_previous = false;
  const char* const names[2] = {channel_file_name, programme_file_name};
  for (int i = 0; i < 2; ++i) {
    const file_kind kind = regular_file_at(folder + names[i]);
    // Tested before `exists`, so that a failed lookup is not taken for a missing file.
    if (kind.error) {
      result.error = kind.error;
      return cannot_write();
    }
    if (!kind.exists) continue;
    previous[i] = pair.keep(names[i], max_list_bytes, result.error);
    if (previous[i].empty()) return cannot_write();
    any_previous = true;
  }
  // With only kiro.chn there, previous[1] stays empty and kiro.prg~ ends up absent, so no ~ file
  // of an older pair remains beside the new one. With neither there, the ~ names are left alone.
  if (any_previous) {
    pair.replace(std::string(channel_file_name) + "~", previous[0]);
    pair.replace(std::string(programme_file_name) + "~", previous[1]);
  }
  pair.replace(channel_file_name, channels);
  pair.replace(programme_file_name, programmes);
  const new_pair::outcome committed = pair.commit();
  if (committed.error) {
    result.error = committed.error;
    result.outcome = committed.undone ? replacement::status::cannot_write
                                      : replacement::status::not_undone;
    // The second names are ".NAME.XXXXXX".
    for (const std::string& name : committed.left)
      result.left.emplace_back(name, name.substr(1, name.size() - 8));
    return result;
  }
  result.kept_previous = any_previous;
  return result;
}
