// kiro-import - the run: command line, guide, plan, files, summary.
#include "import/import.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <string_view>

#include "import/guide.h"
#include "import/guide_input.h"
#include "import/messages.h"
#include "import/own_lines.h"
#include "import/timetable.h"
#include "import/timetable_files.h"
#include "listing/airing.h"
#include "platform/argument_text.h"
#include "platform/encoding.h"
#include "platform/import_files.h"
#include "platform/local_time.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "schedule/channels.h"
#include "schedule/import_mark.h"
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

// Every operand is a guide or the folder, so there is never one too many; the
// argument is quoted as the locale reads it, as in all of kiro-import's messages.
std::string import_usage_fault(usage_fault fault, std::string_view argument) {
  return usage_line(fault == usage_fault::value_missing ? import_text::needs_value
                                                        : import_text::unknown_option,
                    argument);
}

const companion_texts& import_texts() {
  static constexpr companion_texts texts{
      .program = "kiro-import",
      .help = import_text::help,
      .usage = import_text::usage_hint,
      .failed = import_text::failed_sjis,
      .failed_unchanged = import_text::nothing_changed_sjis,
      .usage_fault_text = import_usage_fault};
  return texts;
}

struct options {
  import_selection selection;
  bool utf8 = false;
  bool replace = false;  // the whole pair, the user's lines too
  bool from_given = false;
  std::vector<std::string> guides;  // read as one guide
  std::string folder;
  std::string source;  // whose lines the import replaces: "" those of the mark alone
  bool quiet = false;  // problems only: no notes, no summary
};

// The last operand is the folder when it names one (or ends as a folder's name does).
bool names_folder(const std::string& operand) {
  if (operand == "-") return false;
  if (operand.ends_with('/') || operand.ends_with('\\')) return true;
  return regular_file_at(argument_path(operand)).error.fault == io_fault::is_a_folder;
}

// Digits only, so "+7" and "7 " fail while "007" gives 7. The limit of three characters keeps the
// value at 999 or less before the range is tested. `days` is written only on success.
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
  const regular_bytes file = read_regular_file(folder + channel_file_name, max_list_bytes, list_end_finder());
  if (file.error.fault == io_fault::missing) return numbers;
  const auto channels = parse_channels(list_text_of(file.bytes));
  if (file.error || channels.problems.has_error()) {
    say(err, path_to_utf8(folder) + channel_file_name + ": " + std::string(import_text::warning) +
                 std::string(import_text::old_channels_unreadable));
    return numbers;
  }
  for (const auto& entry : channels.table.entries)
    numbers.try_emplace(std::string(name_of(channels.table, entry)), entry.number);
  return numbers;
}

// The command line: what to import, where, and how. Help, version and a
// wrong command line end the run there.
options read_options(companion_run& run, std::time_t now) {
  options given;
  std::vector<const char*> operands = run.arguments(
      {{"--utf8"}, {"--replace"}, {"--quiet"}, {"--channel", true}, {"--title", true}, {"--from", true},
       {"--days", true}, {"--source", true}},
      std::numeric_limits<std::size_t>::max(), [&](std::string_view name, const char* value) {
        if (name == "--utf8") {
          given.utf8 = true;
        } else if (name == "--replace") {
          given.replace = true;
        } else if (name == "--quiet") {
          given.quiet = true;
        } else if (name == "--channel") {
          given.selection.channels.push_back(from_terminal(value));
        } else if (name == "--title") {
          given.selection.titles.push_back(from_terminal(value));
        } else if (name == "--source") {
          if (!is_source_name(value)) run.usage_error(usage_line(import_text::bad_source, value));
          given.source = value;
        } else if (name == "--from") {
          const std::optional<std::int64_t> day = parse_from_date(value);
          if (!day) run.usage_error(usage_line(import_text::bad_date, value));
          given.selection.first_day = static_cast<long>(*day);
          given.from_given = true;
        } else if (!parse_days(value, given.selection.days)) {
          run.usage_error(usage_line(import_text::bad_days, value));
        }
      });
  if (operands.empty())
    run.usage_error(utf8_to_cp932(std::string(import_text::prefix) + std::string(import_text::no_guide)));
  const char* folder = nullptr;
  if (operands.size() >= 2 && names_folder(operands.back())) {
    folder = operands.back();
    operands.pop_back();
  }
  given.folder = run.folder(folder);
  bool standard_input = false;
  for (const std::string_view operand : operands) {
    // Standard input can be read once.
    if (operand == "-" && std::exchange(standard_input, true))
      run.usage_error(usage_line(import_text::input_twice, operand));
    given.guides.push_back(operand == "-" ? std::string(operand) : argument_path(operand));
  }
  if (!given.from_given) given.selection.first_day = local_day(now);
  given.selection.zone = zone_of_days(given.selection);
  return given;
}

// A day since 1970-01-01 as YYYY-MM-DD, as --from takes it.
std::string date_text(long day) {
  const civil_date date = civil_from_days(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Writes "WHERE: WHAT" and its ending, and gives the status of a refusal.
int refuse(output_sink& err, std::string_view where, std::string_view what,
           std::string_view ending) {
  say(err, std::string(where) + ": " + std::string(what) + std::string(ending));
  err.flush();
  return 1;
}

std::string guide_label(const std::string& guide) {
  return guide == "-" ? "-" : path_to_utf8(guide);
}

// A word as a POSIX shell reads it: as it is when it holds nothing the shell
// reads otherwise, else in single quotes.
std::string shell_word(std::string_view text) {
  const bool plain = !text.empty() && text.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./+,:@") == std::string_view::npos;
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How to turn a guide in `encoding`, which the parser cannot read, into UTF-8
// that it can: iconv for the bytes, sed for the declaration's name.
std::string conversion_advice(const std::string& path, bool gzip, const std::string& encoding) {
  namespace t = import_text;
  std::string upper;
  for (const char c : encoding) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  // Japanese guides are written with Windows' forms of these, which hold more
  // (①, ～ as kiro's Shift_JIS has them).
  const bool shift_jis = upper == "SHIFT_JIS" || upper == "SHIFT-JIS" || upper == "SJIS" ||
                         upper == "X-SJIS" || upper == "MS_KANJI" || upper == "WINDOWS-31J" ||
                         upper == "CP932";
  const bool euc_jp = upper == "EUC-JP" || upper == "EUC_JP" || upper == "EUCJP" || upper == "X-EUC-JP";
  const std::string from = shift_jis ? "CP932" : euc_jp ? "EUC-JP-MS" : encoding;
  const std::string iconv = "iconv -f " + from + " -t UTF-8";
  const std::string sed = "sed '1s/" + encoding + "/UTF-8/'";
  if (path == "-")
    return t::fill(t::convert_piped,
                   {encoding, std::string(gzip ? "| gzip -dc " : "") + "| " + iconv + " | " + sed + " |"});
  const std::string guide = path_to_utf8(path);
  std::string stem = guide;
  if (stem.ends_with(".gz")) stem.resize(stem.size() - 3);
  if (stem.ends_with(".xml")) stem.resize(stem.size() - 4);
  const std::string bytes = gzip ? "gzip -dc " + shell_word(guide) + " | " + iconv
                                 : iconv + " " + shell_word(guide);
  return t::fill(t::convert_guide,
                 {encoding, bytes + " | " + sed + " > " + shell_word(stem + "-utf8.xml")});
}

// The guide at `path`: its programmes near the selected days, or nothing
// when it cannot be read (the reason written to `err`).
std::optional<guide> read_selected(const std::string& path, const options& given, output_sink& err) {
  namespace t = import_text;
  const std::string label = guide_label(path);
  const import_selection& selection = given.selection;
  guide_reader reader(
      [&](const guide_programme& programme) { return near_selected_days(programme, selection); });
  const guide_input_result input = read_guide(path, reader);
  const guide_problem& problem = input.problem;
  switch (input.outcome) {
    case guide_input_result::status::ok:
      break;
    case guide_input_result::status::open_failed:
      refuse(err, label, t::fill(t::cannot_open_guide, {input.reason}), t::nothing_written);
      return std::nullopt;
    case guide_input_result::status::empty:
      refuse(err, label, path == "-" ? t::no_guide_came_in : t::guide_file_empty, t::nothing_written);
      return std::nullopt;
    case guide_input_result::status::read_failed:
      refuse(err, label, t::fill(t::cannot_read_guide, {input.reason}), t::nothing_written);
      return std::nullopt;
    case guide_input_result::status::not_well_formed:
      if (problem.no_memory)
        refuse(err, label, t::guide_no_memory, t::nothing_written);
      else
        refuse(err, label + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column),
               problem.not_xmltv || problem.too_large ? problem.what
                                                      : t::fill(t::not_well_formed, {problem.what}),
               problem.encoding.empty() ? std::string(t::nothing_written)
                                        : std::string(t::nothing_written) +
                                              conversion_advice(path, input.gzip, problem.encoding));
      return std::nullopt;
  }
  guide read = reader.take();
  if (read.programmes_read == 0) {
    refuse(err, label, t::no_programmes, t::nothing_written);
    return std::nullopt;
  }
  if (read.bad_times == read.programmes_read) {
    refuse(err, label, t::no_usable_times, t::nothing_written);
    return std::nullopt;
  }
  return read;
}

// The guides of the command line read as one, or nothing when one of them
// cannot be read.
std::optional<guide> read_guides(const options& given, output_sink& err) {
  guide all;
  for (const std::string& path : given.guides) {
    auto read = read_selected(path, given, err);
    if (!read) return std::nullopt;
    add_guide(all, std::move(*read));
  }
  return all;
}

// Where a refusal of the guides as a whole is: the guide, or the program
// when there are several.
std::string guides_label(const options& given) {
  return given.guides.size() == 1 ? guide_label(given.guides.front())
                                  : std::string(import_text::prefix.substr(0, import_text::prefix.size() - 2));
}

// What the import is to write: the lines it keeps of the pair there, and the
// timetable of the guide fitted to them.
struct plan {
  existing_pair existing;
  timetable table;
  std::size_t left_out = 0;  // the guide's airings that a kept line already gives
  bool sample_replaced = false;  // the pair was the sample week as shipped
};

// The plan for the folder, which the caller holds locked; nothing when the
// pair there or the result stands in the way (the reason written to `err`).
std::optional<plan> plan_import(const options& given, const guide& read, output_sink& err) {
  namespace t = import_text;
  const std::string folder_label = path_to_utf8(given.folder);
  for (const char* name : {channel_file_name, programme_file_name})
    if (const file_kind kind = regular_file_at(given.folder + name); kind.error) {
      refuse(err, folder_label + name, t::fault_words(kind.error), t::nothing_changed);
      return std::nullopt;
    }

  // Without --replace, the lines of the existing pair that are not the
  // import's stay as they are, so the pair must read as kiro reads it.
  plan planned;
  existing_pair& existing = planned.existing;
  // The sample week is nobody's timetable: replaced whole, as into an empty folder.
  planned.sample_replaced = !given.replace && is_sample_week(given.folder);
  if (given.replace) {
    existing.numbers = existing_channel_numbers(given.folder, err);
  } else if (!planned.sample_replaced) {
    existing = read_existing_pair(given.folder, given.source);
    switch (existing.outcome) {
      case existing_pair::status::ok:
        break;
      case existing_pair::status::cannot_read:
        refuse(err, folder_label + existing.file, t::fault_words(existing.error), t::nothing_changed);
        return std::nullopt;
      case existing_pair::status::unreadable:
        refuse(err, folder_label + existing.file + ":" + std::to_string(existing.line),
               t::kept_unreadable, t::nothing_changed);
        return std::nullopt;
    }
  }
  timetable& table = planned.table;
  table = build_timetable(read, given.selection, existing.numbers, existing.reserved);
  for (const auto& name : table.unmatched_channels)
    say(err, std::string(t::prefix) + std::string(t::warning) + t::fill(t::channel_unmatched, {name}));
  if (table.unnumbered != 0) {
    refuse(err, guides_label(given), t::fill(t::no_free_number, {std::to_string(table.unnumbered)}),
           t::nothing_changed);
    return std::nullopt;
  }
  if (table.kept == 0 && table.unusable != 0) {
    refuse(err, guides_label(given), t::no_usable_ends, t::nothing_written);
    return std::nullopt;
  }
  if (table.kept == 0) {
    const import_selection& selection = given.selection;
    const std::string none = t::fill(
        t::none_selected,
        {date_text(selection.first_day), date_text(selection.first_day + selection.days - 1),
         std::to_string(selection.days), date_text(local_day(*read.first_start)),
         date_text(local_day(*read.last_start))});
    refuse(err, guides_label(given), none, t::nothing_written);
    return std::nullopt;
  }
  planned.left_out = fit_to_kept(table, existing);

  const kept_pair& kept = existing.kept;
  std::size_t channel_lines = kept.channels.before.size() + kept.channels.after.size();
  for (const auto& channel : table.channels) channel_lines += channel.by_hand ? 0 : 1;
  const std::size_t programme_lines =
      table.lines.size() + kept.programmes.before.size() + kept.programmes.after.size();
  const std::string_view program = t::prefix.substr(0, t::prefix.size() - 2);
  if (channel_lines > max_list_records) {
    refuse(err, program, t::fill(t::too_many_channels, {std::to_string(channel_lines)}),
           t::nothing_written);
    return std::nullopt;
  }
  if (programme_lines > max_list_records) {
    refuse(err, program, t::fill(t::too_many_lines, {std::to_string(programme_lines)}),
           t::nothing_written);
    return std::nullopt;
  }
  return planned;
}

// The pair written and swapped in; nothing when it was not (the reason
// written to `err`).
struct written_pair {
  timetable_files files;
  bool kept_previous = false;
};
std::optional<written_pair> write_pair(const options& given, const plan& planned, output_sink& err) {
  namespace t = import_text;
  const std::string folder_label = path_to_utf8(given.folder);
  written_pair written{render_timetable(planned.table, given.utf8, planned.existing.kept, given.source)};
  if (const timetable_files& files = written.files; !files.misread_file.empty()) {
    refuse(err, folder_label + files.misread_file,
           t::fill(t::misread_kept, {files.misread_line, files.misread_file, files.misread_file, files.misread_file}),
           t::nothing_changed);
    return std::nullopt;
  }
  const replacement swapped = replace_timetable(given.folder, written.files);
  switch (swapped.outcome) {
    case replacement::status::done:
      written.kept_previous = swapped.kept_previous;
      return written;
    case replacement::status::cannot_write:
      refuse(err, folder_label, t::fill(t::cannot_write, {t::fault_words(swapped.error)}),
             t::nothing_changed);
      break;
    case replacement::status::not_as_meant:
      refuse(err, folder_label,
             t::fill(swapped.too_large ? t::read_back_too_large : t::not_as_meant, {swapped.file}),
             t::nothing_changed);
      break;
    case replacement::status::not_undone: {
      std::string left;
      for (const auto& [file, name] : swapped.left)
        left += t::fill(name.ends_with('~') ? t::not_undone_left_backup : t::not_undone_left,
                        {folder_label + file, name, name});
      refuse(err, folder_label, t::fill(t::not_undone, {t::fault_words(swapped.error)}), left);
      break;
    }
  }
  return std::nullopt;
}

// The notes and the summary of a run that wrote the pair; 1 when they did
// not reach their reader, a failure the cron mail should show.
int write_summary(const options& given, const guide& read, const plan& planned,
                  const written_pair& written, output_sink& err) {
  namespace t = import_text;
  // What went well is not news for a cron mail.
  if (given.quiet) return err.flush() ? 0 : 1;
  const timetable_files& files = written.files;
  const auto note = [&](std::string_view pattern, std::string_view name) {
    say(err, std::string(t::note) + t::fill(pattern, {name}));
  };
  if (files.channels_as_utf8) note(t::written_as_utf8, channel_file_name);
  if (files.programmes_as_utf8) note(t::written_as_utf8, programme_file_name);
  const std::string_view set_kept = given.utf8 ? t::set_kept_sjis : t::set_kept_utf8;
  if (files.channels_set_kept) note(set_kept, channel_file_name);
  if (files.programmes_set_kept) note(set_kept, programme_file_name);

  if (planned.sample_replaced) say(err, std::string(t::note) + std::string(t::sample_replaced));
  // A pair an import wrote before it marked its lines is all kept: say once how to hand it over.
  const existing_pair& existing = planned.existing;
  const kept_pair& kept = existing.kept;
  if (existing.kept_lines != 0 && kept.channels.marked.empty() && kept.programmes.marked.empty())
    say(err, std::string(t::note) + std::string(t::no_mark_yet));

  const timetable& table = planned.table;
  std::string summary = t::fill(
      t::summary, {std::to_string(table.channels.size()), std::to_string(read.programmes_read),
                   std::to_string(table.kept), std::to_string(table.lines.size()),
                   std::to_string(files.replaced)});
  const auto add = [&](std::string_view pattern, std::size_t count) {
    if (count != 0) summary += t::fill(pattern, {std::to_string(count)});
  };
  add(t::summary_unusable, table.unusable + read.bad_times);
  add(t::summary_own, existing.kept_lines);
  add(t::summary_marked, kept.channels.marked.size() + kept.programmes.marked.size());
  add(t::summary_other_sources, existing.other_sources);
  add(t::summary_left_out, planned.left_out);
  say(err, summary + "\n" + t::fill(t::wrote, {path_to_utf8(given.folder)}) +
               std::string(written.kept_previous ? t::kept_previous : "") + "\n");
  return err.flush() ? 0 : 1;
}

// The run, from the command line to the summary.
int import_guide(companion_run& run, std::time_t now, std::chrono::milliseconds lock_wait) {
  namespace t = import_text;
  output_sink& err = run.err;
  const options given = read_options(run, now);

  const auto read = read_guides(given, err);
  if (!read) return 1;

  // One import at a time in a folder, from reading its kiro.chn to the swap.
  const std::string folder_label = path_to_utf8(given.folder);
  io_error lock_error;
  const folder_lock lock(given.folder, lock_wait, lock_error);
  if (lock_error.fault == io_fault::busy)
    return refuse(err, folder_label,
                  t::fill(t::folder_busy, {std::to_string((lock_wait.count() + 999) / 1000)}),
                  t::nothing_changed);
  if (lock_error)
    return refuse(err, folder_label, t::fill(t::cannot_write, {t::fault_words(lock_error)}),
                  t::nothing_changed);
  remove_leftover_temporaries(given.folder);

  const auto planned = plan_import(given, *read, err);
  if (!planned) return 1;
  const auto written = write_pair(given, *planned, err);
  if (!written) return 1;
  run.changed();
  return write_summary(given, *read, *planned, *written, err);
}

}  // namespace

int run_import(int argc, const char* const* argv, const companion_folder_finder& find_folder,
               std::time_t now, output_sink& out, output_sink& err,
               std::chrono::milliseconds lock_wait) {
  return run_companion(argc, argv, out, err, import_texts(), find_folder,
                       [&](companion_run& run) { return import_guide(run, now, lock_wait); });
}
