// Run control - one run of the program, from banner to listing.
#pragma once

#include <string>

#include "listing/listing.h"
#include "platform/clock.h"
#include "platform/console.h"

// Writes the banner to `out`, loads "kiro.chn" and "kiro.prg" from
// `data_directory` (a prefix that ends in a separator, or ""), and lists the
// current day's programmes at the time `clock` gives, as `options` say.
// Returns the exit status: 0, or 1 after a failure, whose one message has then
// gone to `err`. Output that `out` could not take is a failure too
// (ERR_OUTPUT_WRITE).
int run(const std::string& data_directory, const local_clock& clock, output_sink& out,
        output_sink& err, const listing_options& options = {});
