// Companion entry - the command line, the folder, the pair, the output and the one catch.
#include "companion/entry.h"

#include <algorithm>
#include <cstring>

#include "kiro_version.h"
#include "listing/airing.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "report/output_file.h"
#include "report/problem_report.h"

namespace {

// Takes a companion program from its arguments to its exit status: arguments sorts options from
// operands, folder settles where the timetable is, load reads its two files, and delivered or
// deliver_document sends the result. A step that must stop the run writes its message to err and
// throws end with the status, so a normal return means the step succeeded. UTF-8 wording goes
// through utf8_to_cp932 before it is written, while report_failure writes a message built
// beforehand.
bool is_option(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

// An empty field of the texts means the standard wording. The result is only a view of one of the
// two arguments.
std::string_view or_else(std::string_view given, std::string_view standard) {
  return given.empty() ? standard : given;
}

}  // namespace

// Only the views are kept, so the text behind them must outlive this object, and the list must fit
// in parts_.
prepared_message::prepared_message(std::initializer_list<std::string_view> sjis) {
  std::copy(sjis.begin(), sjis.end(), parts_);
}

// Does the joining and converting, which need memory, ahead of time and keeps the result in the
// fixed buffer text_.
void prepared_message::prepare(output_sink& err) {
  std::string whole;
  for (const std::string_view part : parts_) whole.append(part);
  const std::string shown = as_sent(err, whole);
  // A message too long for the buffer leaves size_ alone, so write sends the separate parts
  // instead of a cut text.
  if (shown.size() > sizeof text_) return;
  std::memcpy(text_, shown.data(), shown.size());
  size_ = shown.size();
}

void prepared_message::write(output_sink& err) const {
  if (size_ != 0) {
    err.write_converted(std::string_view(text_, size_));
  } else {
    for (const std::string_view part : parts_) err.write_converted(part);
  }
}

// The words must be UTF-8; text already in CP932 would be converted twice.
std::string companion_run::said(std::string_view words) const {
  return utf8_to_cp932(std::string(texts_.program) + ": " + std::string(words));
}

std::string_view companion_run::failed() const {
  // 文字コードを変換できないか、メモリが足りないため、書き出せません。
  return !texts_.failed.empty()
             ? texts_.failed
             : "\x95\xb6\x8e\x9a\x83\x52\x81\x5b\x83\x68\x82\xf0\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xc8"
               "\x82\xa2\x82\xa9\x81\x41\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xa2"
               "\x82\xbd\x82\xdf\x81\x41\x8f\x91\x82\xab\x8f\x6f\x82\xb9\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";
}

// Works from left to right and calls take as soon as an option is read, so what stands first
// decides: an unknown option before --help is a usage error, one after it is never looked at.
std::vector<const char*> companion_run::arguments(
    const std::vector<option_spec>& options, std::size_t max_operands,
    const std::function<void(std::string_view name, const char* value)>& take) {
  std::vector<const char*> operands;
  bool options_done = false;
  for (int i = 1; i < argc_; ++i) {
    const char* const argument = argv_[i];
    const std::string_view text = argument;
    // A lone "-" or an empty argument is an operand, and after "--" so is everything else.
    if (options_done || !is_option(text)) {
      if (operands.size() == max_operands) usage_error(usage_fault::extra_operand, text);
      operands.push_back(argument);
      continue;
    }
    if (text == "--") {
      options_done = true;
      continue;
    }
    if (text == "--help" || text == "--version") {
      const std::string said = text == "--help"
                                   ? std::string(texts_.help)
                                   : std::string(texts_.program) + " " KIRO_VERSION "\n";
      // Goes through delivered, so help that could not be written does not end with status 0.
      out.write(with_system_line_ends(utf8_to_cp932(said)));
      throw end{delivered(0)};
    }
    // "--name=VALUE" for a long option; a short one takes its value apart.
    std::string_view name = text;
    // Null means no value was given, while "--name=" gives an empty one. For "--name=x" equals is
    // 6 and value points at the "x" inside argv, which keeps it null-terminated.
    const char* value = nullptr;
    if (const std::size_t equals = text.find('=');
        text.starts_with("--") && equals != std::string_view::npos) {
      name = text.substr(0, equals);
      value = argument + equals + 1;
    }
    const auto known = std::find_if(options.begin(), options.end(),
                                   [name](const option_spec& o) { return o.name == name; });
    // A value joined to an option that takes none is refused as an unknown option.
    if (known == options.end() || (value != nullptr && !known->takes_value))
      usage_error(usage_fault::unknown_option, text);
    if (known->takes_value && value == nullptr) {
      if (i + 1 == argc_) usage_error(usage_fault::value_missing, name);
      // The next argument is taken as the value whatever it looks like, even when it begins with
      // "-", and the loop then skips it.
      value = argv_[++i];
    }
    take(known->name, value);
  }
  return operands;
}

void companion_run::usage_error(usage_fault fault, std::string_view argument) const {
  usage_error(texts_.usage_fault_text ? texts_.usage_fault_text(fault, argument)
                                      : usage_fault_line(texts_, fault, argument));
}

// The message must already be CP932; only the usage text is converted here.
void companion_run::usage_error(const std::string& message) const {
  err.write(message + utf8_to_cp932(texts_.usage));
  err.flush();
  throw end{2};
}

void companion_run::bad_value(std::string_view words, std::string_view value) const {
  usage_error(usage_line(std::string(texts_.program) + ": " + std::string(words), value));
}

std::int64_t companion_run::from_date(const char* value) const {
  const std::optional<std::int64_t> day = parse_from_date(value);
  // bad_value throws, so the dereference below is reached only with a day.
  if (!day)
    bad_value("日付は 1970-01-01 から 2999-12-31 までの日を YYYY-MM-DD の形で書きます", value);
  return *day;
}

// Only a null dir starts the search; an empty argument still counts as given.
std::string companion_run::folder(const char* dir) const {
  if (dir != nullptr) return folder_argument(dir);
  std::optional<std::string> found = find_folder_();
  if (!found)
    fail(said(or_else(texts_.no_folder,
                      "時間割のフォルダが見つかりません。フォルダを書いてください\n")));
  return std::move(*found);
}

// File names are appended directly, so folder must end in a separator. An error in the channels
// stops the run before the programmes are loaded, and only the first error is told.
companion_run::timetable companion_run::load(const std::string& folder) const {
  const std::string shown_folder = shown_path(folder);
  const auto stop_at_error = [&](const char* name, const problem_list& problems) {
    if (const list_problem* first = problems.first_error())
      fail(diagnostic(shown_folder + name, *first) +
           said(or_else(texts_.unreadable,
                        "kiro はこの時間割を読めないので、書き出しません（kiro-check "
                        "ですべての問題を確かめられます）\n")));
  };
  timetable pair;
  pair.channels = load_channels(folder + channel_file_name);
  stop_at_error(channel_file_name, pair.channels.problems);
  pair.programmes = load_programmes(folder + programme_file_name);
  stop_at_error(programme_file_name, pair.programmes.problems);
  return pair;
}

// Buffered output may fail only when flushed, so the status is returned after the flush has
// succeeded.
int companion_run::delivered(int status) const {
  // Output that did not reach its reader is no answer.
  if (out.flush()) return status;
  fail(said(or_else(texts_.output_failed, "標準出力に書きこめません\n")));
}

int companion_run::deliver_document(const std::optional<std::string>& file,
                                    std::string_view document, const std::string& folder) const {
  if (!file) {
    out.write_converted(document);
    return delivered(0);
  }
  // A result here is a failure; no value means the file was written. Only the wording and the
  // reason are converted, as the quoted path is already in output form.
  if (const std::optional<replace_failure> failure = write_output_file(*file, document, folder))
    fail(said(or_else(texts_.file_unwritable, "ファイルに書けません")) + ": " +
         quoted(shown_path(*file)) + ": " + utf8_to_cp932(output_file_reason(*failure)) + '\n');
  return 0;
}

// Ends with the program's own failure status, whereas usage errors end with 2.
void companion_run::fail(std::string_view message) const {
  err.write(message);
  err.flush();
  throw end{texts_.failure_status};
}

// Returns the status instead of throwing. The result of out's flush is ignored, as the run has
// already failed.
int companion_run::report_failure() const {
  // What `out` holds goes first, so the message stands under it on a terminal.
  out.flush();
  failed_->write(err);
  err.flush();
  return texts_.failure_status;
}

std::string usage_line(std::string_view what, std::string_view argument) {
  return utf8_to_cp932(what) + ": " + quoted(shown_path(argument)) + '\n';
}

std::string usage_fault_line(const companion_texts& texts, usage_fault fault,
                             std::string_view argument) {
  const std::string program(texts.program);
  switch (fault) {
    case usage_fault::unknown_option:
      return usage_line(program + ": 不明なオプションです", argument);
    case usage_fault::extra_operand:
      // Every companion that counts its operands takes one folder.
      return usage_line(program + ": フォルダは 1 つだけ書きます", argument);
    case usage_fault::value_missing:
      break;
  }
  // Only a missing value gets this far. An option without an entry in value_names is told with the
  // general word 値, as in "--name のあとに値を書きます".
  const auto named = std::find_if(texts.value_names.begin(), texts.value_names.end(),
                                  [argument](const value_name& v) { return v.option == argument; });
  const std::string_view value = named != texts.value_names.end() ? named->name : "値";
  return utf8_to_cp932(program + ": " + std::string(argument) + " のあとに" + std::string(value) +
                       "を書きます\n");
}

// folder_argument yields a path ending in a separator, which a file must not have: "out.txt" comes
// back with one added and loses it here. A separator the user typed stays.
std::string file_argument(const char* argument) {
  std::string path = folder_argument(argument);
  const std::string_view given = argument;
  if (!given.empty() && given.back() != '/' && given.back() != '\\') path.pop_back();
  return path;
}

// Captures the pointer, not the text, so argv0 must live as long as the finder. The search itself
// runs only when the finder is called.
companion_folder_finder timetable_of(const char* argv0) {
  return [argv0] { return timetable_directory(argv0); };
}
