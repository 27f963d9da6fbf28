// Run control - the fixed run sequence and its single error path.
#include "run/run.h"

#include "listing/day_list.h"
#include "listing/listing.h"
#include "run/banner.h"
#include "run/fatal_error.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

int run(const std::string& data_directory, const local_clock& clock, output_sink& out,
        output_sink& err, const listing_options& options) {
  write_banner(out);
  try {
    const channel_table channels = load_channels(data_directory + "kiro.chn");
    const programme_table programmes = load_programmes(data_directory + "kiro.prg");
    const day_list days = build_day_list(programmes, clock);
    show_day_list(days, channels, clock, out, options);
    // A listing lost to a closed or full output is a failure, not a run.
    if (!out.flush()) fatal_error(ERR_OUTPUT_WRITE);
  } catch (const fatal& failure) {
    // The banner goes out first, so it stands above the message on a terminal.
    out.flush();
    std::string message(error_message(failure.code));
    message += '\n';
    err.write(message);
    err.flush();  // a message that cannot be written leaves the status to tell
    return 1;
  }
  return 0;
}
