// kiro - today's programmes from a weekly timetable, with countdowns.
#include <cstdlib>

#include "listing/listing.h"
#include "platform/local_time.h"
#include "platform/console.h"
#include "platform/program_path.h"
#include "run/run.h"

// Nothing here allocates: all that may fail happens inside run's guard.
int main(int argc, char** argv) {
  const char* const program = argc > 0 ? argv[0] : nullptr;
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run([program] { return data_directory(program); }, system_local_time, out, err,
             listing_options_from(std::getenv("NO_COLOR"), std::getenv("TERM")));
}
