// kiro-import - the run: command line, guide, timetable, files, summary.
#include "import/import.h"

#include <chrono>
#include <optional>
#include <string_view>

#include "import/guide.h"
#include "import/guide_input.h"
#include "import/messages.h"
#include "import/own_lines.h"
#include "import/timetable.h"
#include "import/timetable_files.h"
#include "platform/argument_text.h"
#include "platform/encoding.h"
#include "platform/import_files.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "schedule/channels.h"
#include "schedule/list_file.h"

namespace {

// Text from the command line, in the character set of the user's locale.
std::string from_terminal(std::string_view text) { return argument_to_utf8(text); }

// Writes a finished UTF-8 message in the Shift_JIS the console takes.
void say(output_sink& sink, std::string_view utf8) { sink.write(utf8_to_cp932(utf8)); }

std::string usage_line(std::string_view what, std::string_view argument) {
  return utf8_to_cp932(std::string(import_text::prefix) + std::string(what) + "「" +
                       from_terminal(argument) + "」\n");
}

std::string usage_fault_line(usage_fault fault, std::string_view argument) {
  switch (fault) {
    case usage_fault::unknown_option:
      return usage_line(import_text::unknown_option, argument);
    case usage_fault::value_missing:
      return usage_line(import_text::needs_value, argument);
    case usage_fault::extra_operand:
      break;
  }
  return usage_line(import_text::too_many_arguments, argument);
}

const companion_texts& import_texts() {
  static const companion_texts texts{import_text::help,      import_text::version,
                                     import_text::usage_hint, import_text::no_folder,
                                     {},                      import_text::output_failed,
                                     import_text::failed_sjis, import_text::nothing_changed_sjis,
                                     1,                       usage_fault_line};
  return texts;
}

struct options {
  import_selection selection;
  bool utf8 = false;
  bool replace = false;  // the whole pair, the user's lines too
  bool from_given = false;
  std::string guide, folder;
  bool folder_given = false;
};

bool parse_date(std::string_view text, long& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i)
    for (std::size_t k = 0; k < lengths[i]; ++k) {
      const char c = text[starts[i] + k];
      if (c < '0' || c > '9') return false;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  return parts[0] >= 1970 && calendar_day(parts[0], parts[1], parts[2], day);
}

bool parse_days(std::string_view text, int& days) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 366) return false;
  days = value;
  return true;
}

// The numbers of an existing kiro.chn, by name. Nothing when there is none;
// a file kiro cannot read gives a warning and no numbers. The file is read
// into memory as a regular file only, so a FIFO or a device in its place is
// never waited on or read.
existing_numbers existing_channel_numbers(const std::string& folder, output_sink& err) {
  existing_numbers numbers;
  const regular_bytes file = read_regular_file(folder + "kiro.chn", max_list_bytes);
  if (file.error.fault == io_fault::missing) return numbers;
  const auto channels = parse_channels(list_text_of(file.bytes));
  if (file.error || channels.problems.has_error()) {
    say(err, path_to_utf8(folder) + "kiro.chn: " + std::string(import_text::warning) +
                 std::string(import_text::old_channels_unreadable));
    return numbers;
  }
  for (const auto& entry : channels.table.entries)
    numbers.try_emplace(std::string(name_of(channels.table, entry)), entry.number);
  return numbers;
}

std::string guide_name(const std::string& path) { return path_to_utf8(path); }

// The run, from the command line to the summary.
int import_guide(companion_run& run, std::time_t now, std::chrono::milliseconds lock_wait) {
  output_sink& err = run.err;
  options given;
  const std::vector<const char*> operands = run.arguments(
      {{"--utf8"}, {"--replace"}, {"--channel", true}, {"--title", true}, {"--from", true},
       {"--days", true}},
      2, [&](std::string_view name, const char* value) {
        if (name == "--utf8") {
          given.utf8 = true;
        } else if (name == "--replace") {
          given.replace = true;
        } else if (name == "--channel") {
          given.selection.channels.push_back(from_terminal(value));
        } else if (name == "--title") {
          given.selection.titles.push_back(from_terminal(value));
        } else if (name == "--from") {
          if (!parse_date(value, given.selection.first_day))
            run.usage_error(usage_line(import_text::bad_date, value));
          given.from_given = true;
        } else if (!parse_days(value, given.selection.days)) {
          run.usage_error(usage_line(import_text::bad_days, value));
        }
      });
  if (operands.empty()) run.usage_error(utf8_to_cp932(std::string(import_text::prefix) +
                                                      std::string(import_text::no_guide)));
  const std::string_view guide_operand = operands[0];
  given.guide = guide_operand == "-" ? std::string(guide_operand) : argument_path(operands[0]);
  given.folder = run.folder(operands.size() == 2 ? operands[1] : nullptr);
  if (!given.from_given) given.selection.first_day = local_day(now);

  const std::string guide_label = given.guide == "-" ? "-" : guide_name(given.guide);
  const auto fail = [&](std::string message) {
    say(err, message);
    err.flush();
    return 1;
  };

  const import_selection& selection = given.selection;
  guide_reader reader(
      [&](const guide_programme& programme) { return near_selected_days(programme, selection); });
  const guide_input_result input = read_guide(given.guide, reader);
  switch (input.outcome) {
    case guide_input_result::status::ok:
      break;
    case guide_input_result::status::open_failed:
      return fail(guide_label + ": " + std::string(import_text::cannot_open_guide) + "（" +
                  input.reason + "）" + std::string(import_text::nothing_written));
    case guide_input_result::status::read_failed:
      return fail(guide_label + ": " + std::string(import_text::cannot_read_guide) + "（" +
                  input.reason + "）" + std::string(import_text::nothing_written));
    case guide_input_result::status::not_well_formed:
      if (input.problem.no_memory)
        return fail(guide_label + ": " + std::string(import_text::guide_no_memory) +
                    std::string(import_text::nothing_written));
      return fail(guide_label + ":" + std::to_string(input.problem.line) + ":" +
                  std::to_string(input.problem.column) + ": " +
                  std::string(input.problem.not_xmltv ? import_text::not_xmltv
                                                      : import_text::not_well_formed) +
                  (input.problem.not_xmltv ? "" : "（" + input.problem.what + "）") +
                  std::string(import_text::nothing_written));
  }
  const guide read = reader.take();
  if (read.programmes_read == 0)
    return fail(guide_label + ": " + std::string(import_text::no_programmes) +
                std::string(import_text::nothing_written));
  if (read.bad_times == read.programmes_read)
    return fail(guide_label + ": " + std::string(import_text::no_usable_times) +
                std::string(import_text::nothing_written));

  // One import at a time in a folder, from reading its kiro.chn to the swap.
  const std::string folder_label = path_to_utf8(given.folder);
  const auto cannot_write = [&](const io_error& error) {
    return fail(folder_label + ": " + std::string(import_text::cannot_write) + "（" +
                import_text::fault_words(error) + "）" + std::string(import_text::nothing_changed));
  };
  io_error lock_error;
  const folder_lock lock(given.folder, lock_wait, lock_error);
  if (lock_error.fault == io_fault::busy)
    return fail(folder_label + ": " + std::string(import_text::folder_busy_before) +
                std::to_string((lock_wait.count() + 999) / 1000) +
                std::string(import_text::folder_busy_after) +
                std::string(import_text::nothing_changed));
  if (lock_error) return cannot_write(lock_error);
  remove_leftover_temporaries(given.folder);
  for (const char* name : {"kiro.chn", "kiro.prg"})
    if (const file_kind kind = regular_file_at(given.folder + name); kind.error)
      return fail(folder_label + name + ": " + import_text::fault_words(kind.error) +
                  std::string(import_text::nothing_changed));

  // Without --replace, the lines of the existing pair that are not the
  // import's stay as they are, so the pair must read as kiro reads it.
  existing_pair existing;
  if (given.replace) {
    existing.numbers = existing_channel_numbers(given.folder, err);
  } else {
    existing = read_existing_pair(given.folder);
    switch (existing.outcome) {
      case existing_pair::status::ok:
        break;
      case existing_pair::status::cannot_read:
        return fail(folder_label + existing.file + ": " + import_text::fault_words(existing.error) +
                    std::string(import_text::nothing_changed));
      case existing_pair::status::unreadable:
        return fail(folder_label + existing.file + ":" + std::to_string(existing.line) + ": " +
                    std::string(import_text::kept_unreadable) +
                    std::string(import_text::nothing_changed));
    }
  }
  timetable table = build_timetable(read, selection, existing.numbers, existing.reserved);
  for (const auto& name : table.unmatched_channels)
    say(err, std::string(import_text::prefix) + std::string(import_text::warning) +
                 std::string(import_text::channel_unmatched) + name + "\n");
  if (table.kept == 0)
    return fail(guide_label + ": " +
                std::string(table.unusable != 0 ? import_text::no_usable_ends
                                                : import_text::none_selected) +
                std::string(import_text::nothing_written));
  fit_to_kept(table, existing);
  const kept_pair& kept = existing.kept;
  std::size_t channel_lines = kept.channels.before.size() + kept.channels.after.size();
  for (const auto& channel : table.channels) channel_lines += channel.by_hand ? 0 : 1;
  const std::size_t programme_lines =
      table.lines.size() + kept.programmes.before.size() + kept.programmes.after.size();
  if (channel_lines > max_list_records)
    return fail(std::string(import_text::prefix) + std::to_string(channel_lines) +
                std::string(import_text::too_many_channels_after) +
                std::string(import_text::nothing_written));
  if (programme_lines > max_list_records)
    return fail(std::string(import_text::prefix) + std::string(import_text::too_many_lines_before) +
                std::to_string(programme_lines) + std::string(import_text::too_many_lines_after) +
                std::string(import_text::nothing_written));

  const timetable_files files = render_timetable(table, given.utf8, kept);
  // A file cut short under the check of what was written ends the run before the swap.
  set_lost_data_message(as_sent(err, utf8_to_cp932(std::string(import_text::prefix) + folder_label +
                                                    ": " + std::string(import_text::written_lost))));
  const replacement written = replace_timetable(given.folder, files);
  switch (written.outcome) {
    case replacement::status::done:
      run.changed();
      break;
    case replacement::status::cannot_write:
      return cannot_write(written.error);
    case replacement::status::not_as_meant:
      return fail(folder_label + ": " + std::string(import_text::not_as_meant_before) + written.file +
                  std::string(written.too_large ? import_text::read_back_too_large
                                                : import_text::not_as_meant_after) +
                  std::string(import_text::nothing_changed));
    case replacement::status::not_undone:
      return fail(folder_label + ": " + std::string(import_text::not_undone_before) +
                  import_text::fault_words(written.error) + std::string(import_text::not_undone));
  }
  for (const auto& [name, as_utf8] : {std::pair{"kiro.chn", files.channels_as_utf8},
                                      std::pair{"kiro.prg", files.programmes_as_utf8}})
    if (as_utf8)
      say(err, std::string(import_text::written_as_utf8_before) + name +
                   std::string(import_text::written_as_utf8_after));
  for (const auto& [name, set_kept] : {std::pair{"kiro.chn", files.channels_set_kept},
                                       std::pair{"kiro.prg", files.programmes_set_kept}})
    if (set_kept)
      say(err, std::string(import_text::written_as_utf8_before) + name +
                   std::string(given.utf8 ? import_text::set_kept_sjis : import_text::set_kept_utf8));

  // A pair an import wrote before it marked its lines is all kept: say once how to hand it over.
  if (existing.kept_lines != 0 && kept.channels.marked.empty() && kept.programmes.marked.empty())
    say(err, std::string(import_text::written_as_utf8_before) + std::string(import_text::no_mark_yet));
  std::string summary = std::string(import_text::summary_channels) +
                        std::to_string(table.channels.size()) +
                        std::string(import_text::summary_read) +
                        std::to_string(read.programmes_read) +
                        std::string(import_text::summary_kept) + std::to_string(table.kept) +
                        std::string(import_text::summary_lines) +
                        std::to_string(table.lines.size()) +
                        std::string(import_text::summary_replaced) + std::to_string(files.replaced);
  const std::size_t unusable = table.unusable + read.bad_times;
  if (unusable != 0) summary += std::string(import_text::summary_unusable) + std::to_string(unusable);
  if (existing.kept_lines != 0)
    summary += std::string(import_text::summary_own) + std::to_string(existing.kept_lines);
  say(err, summary + "\n" + folder_label + std::string(import_text::wrote) +
               std::string(written.kept_previous ? import_text::kept_previous : "") + "\n");
  // A summary that did not reach its reader is a failure the cron mail should show.
  return err.flush() ? 0 : 1;
}

}  // namespace

int run_import(int argc, const char* const* argv, const companion_folder_finder& find_folder,
               std::time_t now, output_sink& out, output_sink& err,
               std::chrono::milliseconds lock_wait) {
  return run_companion(argc, argv, out, err, import_texts(), find_folder,
                       [&](companion_run& run) { return import_guide(run, now, lock_wait); });
}
