// Run control - one run of the program, from banner to listing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "listing/listing.h"
#include "platform/local_time.h"
#include "platform/console.h"

// Writes the banner to `out`, loads "kiro.chn" and "kiro.prg" from
// `data_directory` (a prefix that ends in a separator, or ""), and lists the
// current day's programmes at the time `clock` gives, as `options` say.
// Returns the exit status: 0, or 1 after a failure, whose one message has then
// gone to `err`. No folder at all is the channel list's failure to open; any
// failure while a file is read, converted or parsed is that file's read
// error; one while the listing is made or written, or output that `out` could
// not take, is ERR_OUTPUT_WRITE, and so is one before the banner is out (no
// memory to set up the output). Nothing it calls can end the process but a
// signal: this is the whole program, inside one guard.
int run(const std::optional<std::string>& data_directory, const local_clock& clock, output_sink& out,
        output_sink& err, const listing_options& options = {});

// Where the data files lie, asked for inside the run's guard, as finding it
// may fail too (no memory): what data_directory gives.
using folder_finder = std::function<std::optional<std::string>()>;

// The same, with the folder found once the run has begun.
int run(const folder_finder& find_data_directory, const local_clock& clock, output_sink& out,
        output_sink& err, const listing_options& options = {});
