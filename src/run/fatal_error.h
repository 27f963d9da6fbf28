// Run control - the program's one way of reporting a failure.
#pragma once

#include <string_view>

enum error_code {
  ERR_PROGRAMME_OPEN = 0,
  ERR_PROGRAMME_READ = 1,
  ERR_CHANNEL_OPEN = 2,
  ERR_CHANNEL_READ = 3,
  ERR_OUTPUT_WRITE = 4,  // the banner or the listing did not reach standard output
};

// What fatal_error throws. The entry catches it once, writes the message and
// ends the run with a failure status.
struct fatal {
  error_code code;
};

// The fixed Shift_JIS message for `code`, without its newline.
std::string_view error_message(error_code code);

// Ends the run with the message for `code`. Never returns.
[[noreturn]] void fatal_error(error_code code);
