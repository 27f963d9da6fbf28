// Run control - the fixed run sequence and its single error path.
#include "run/run.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "listing/day_list.h"
#include "listing/listing.h"
#include "run/banner.h"
#include "platform/text_file.h"
#include "run/fatal_error.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

namespace {

// Ends the run when a list file's problems hold an error: one that would not
// open (missing, or not the user's to read) is `open_code`, any other `read_code`.
template <class Table>
void stop_on_error(const loaded_list<Table>& list, error_code open_code, error_code read_code) {
  const list_problem* error = list.problems.first_error();
  if (error == nullptr) return;
  const bool not_opened =
      error->code == problem_code::file_missing || error->code == problem_code::file_denied;
  fatal_error(not_opened ? open_code : read_code);
}

// Each message as `err` takes it, with its newline, made before anything can
// fail, so that reporting a failure allocates nothing: a failure for want of
// memory may be what brought the run there.
class failure_messages {
 public:
  // Converts every message for `err`. Until it is done, or when it fails,
  // each message is its Shift_JIS bytes as they are.
  void prepare(output_sink& err) {
    for (int code = 0; code < message_count; ++code) {
      const std::string shown = as_sent(err, std::string(error_message(error_code(code))) + '\n');
      if (shown.size() > sizeof text_[code]) continue;
      std::memcpy(text_[code], shown.data(), shown.size());
      size_[code] = shown.size();
    }
  }

  // Writes the message for `code`, allocating nothing.
  void write(error_code code, output_sink& err) const {
    if (size_[code] != 0) {
      err.write_converted(of(code));
    } else {
      err.write_converted(error_message(code));
      err.write_converted("\n");
    }
  }

  // The message for `code` as prepared, or "" before it is.
  std::string_view of(error_code code) const { return {text_[code], size_[code]}; }

 private:
  static constexpr int message_count = ERR_OUTPUT_WRITE + 1;
  char text_[message_count][128];
  std::size_t size_[message_count] = {};
};

// Writes the message for `code` after what `out` holds, and gives the status
// of a failed run. It allocates nothing.
int report_failure(error_code code, const failure_messages& messages, output_sink& out,
                   output_sink& err) {
  // The banner goes out first, so it stands above the message on a terminal.
  out.flush();
  messages.write(code, err);
  err.flush();  // a message that cannot be written leaves the status to tell
  return 1;
}

// Keeps what a run loaded until the process ends, when the system drops it all
// at once: freeing megabytes of tables block by block first only costs time.
// Each run lets go of what the one before it kept.
template <class... Parts>
void keep_until_exit(Parts&&... parts) {
  static auto* const kept = new std::tuple<std::decay_t<Parts>...>();
  *kept = {std::forward<Parts>(parts)...};
}

}  // namespace

int run(const std::optional<std::string>& data_directory, const local_clock& clock,
        output_sink& out, output_sink& err, const listing_options& options) {
  return run([&data_directory] { return data_directory; }, clock, out, err, options);
}

int run(const folder_finder& find_data_directory, const local_clock& clock, output_sink& out,
        output_sink& err, const listing_options& options) {
  failure_messages messages;
  // What a failure that is not a fatal of its own (memory, a converter that
  // cannot be opened) means: that of the stage it stopped. Until the banner
  // is out, the output could not be set up.
  error_code stage = ERR_OUTPUT_WRITE;
  try {
    messages.prepare(err);
    write_banner(out);
    // Out before any file is read, so it stands above a message however it comes.
    out.flush();
    stage = ERR_CHANNEL_READ;
    // No folder for the files is the channel list's failure to open.
    const std::optional<std::string> data_directory = find_data_directory();
    if (!data_directory) fatal_error(ERR_CHANNEL_OPEN);
    auto channels = load_channels(*data_directory + channel_file_name);
    stop_on_error(channels, ERR_CHANNEL_OPEN, ERR_CHANNEL_READ);
    stage = ERR_PROGRAMME_READ;
    auto programmes = load_programmes(*data_directory + programme_file_name);
    stop_on_error(programmes, ERR_PROGRAMME_OPEN, ERR_PROGRAMME_READ);
    stage = ERR_OUTPUT_WRITE;
    day_list days = build_day_list(programmes.table, clock);
    show_day_list(days, channels.table, clock, out, options);
    keep_until_exit(std::move(days), std::move(programmes), std::move(channels));
    // A listing lost to a closed or full output is a failure, not a run.
    if (!out.flush()) fatal_error(ERR_OUTPUT_WRITE);
  } catch (const fatal& failure) {
    return report_failure(failure.code, messages, out, err);
  } catch (...) {
    return report_failure(stage, messages, out, err);
  }
  return 0;
}
