// Run control - one run of the program, from banner to listing.
#pragma once

#include <optional>
#include <string>

#include "listing/listing.h"
#include "platform/clock.h"
#include "platform/console.h"

// Writes the banner to `out`, loads "kiro.chn" and "kiro.prg" from
// `data_directory` (a prefix that ends in a separator, or ""), and lists the
// current day's programmes at the time `clock` gives, as `options` say.
// Returns the exit status: 0, or 1 after a failure, whose one message has then
// gone to `err`. No folder at all is the channel list's failure to open; any
// failure while a file is read, converted or parsed is that file's read
// error; one while the listing is made or written, or output that `out` could
// not take, is ERR_OUTPUT_WRITE.
int run(const std::optional<std::string>& data_directory, const local_clock& clock, output_sink& out,
        output_sink& err, const listing_options& options = {});
