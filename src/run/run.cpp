// Run control - the fixed run sequence and its single error path.
#include "run/run.h"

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
// open is `open_code`, any other `read_code`.
template <class Table>
void stop_on_error(const loaded_list<Table>& list, error_code open_code, error_code read_code) {
  const list_problem* error = list.problems.first_error();
  if (error == nullptr) return;
  fatal_error(error->code == problem_code::file_missing ? open_code : read_code);
}

// Writes the message for `code` after what `out` holds, and gives the status
// of a failed run. It allocates nothing, as a failure for want of memory may
// have brought it here.
int report_failure(error_code code, output_sink& out, output_sink& err) {
  // The banner goes out first, so it stands above the message on a terminal.
  out.flush();
  err.write(error_message(code));
  err.write("\n");
  err.flush();  // a message that cannot be written leaves the status to tell
  return 1;
}

// Makes `code` the failure of the stage that follows, should a file that is
// in use be cut short under the program, which leaves no time to say it the
// usual way.
void begin_stage(error_code& stage, error_code code, output_sink& err) {
  stage = code;
  std::string message(error_message(code));
  message += '\n';
  set_lost_data_message(as_sent(err, message));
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
  write_banner(out);
  // What a failure that is not a fatal of its own (memory, a converter that
  // cannot be opened) means: that of the stage it stopped.
  error_code stage = ERR_CHANNEL_READ;
  try {
    // Out before any file is read, so it stands above a message however it comes.
    out.flush();
    begin_stage(stage, ERR_CHANNEL_READ, err);
    // No folder for the files is the channel list's failure to open.
    if (!data_directory) fatal_error(ERR_CHANNEL_OPEN);
    auto channels = load_channels(*data_directory + "kiro.chn");
    stop_on_error(channels, ERR_CHANNEL_OPEN, ERR_CHANNEL_READ);
    begin_stage(stage, ERR_PROGRAMME_READ, err);
    auto programmes = load_programmes(*data_directory + "kiro.prg");
    stop_on_error(programmes, ERR_PROGRAMME_OPEN, ERR_PROGRAMME_READ);
    begin_stage(stage, ERR_OUTPUT_WRITE, err);
    day_list days = build_day_list(programmes.table, clock);
    show_day_list(days, channels.table, clock, out, options);
    keep_until_exit(std::move(days), std::move(programmes), std::move(channels));
    // A listing lost to a closed or full output is a failure, not a run.
    if (!out.flush()) fatal_error(ERR_OUTPUT_WRITE);
  } catch (const fatal& failure) {
    return report_failure(failure.code, out, err);
  } catch (...) {
    return report_failure(stage, out, err);
  }
  return 0;
}
