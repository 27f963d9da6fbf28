// kiro-import - kiro's timetable from an XMLTV programme guide.
#include "import/import.h"
#include "platform/argument_text.h"
#include "platform/console.h"
#include "platform/local_time.h"

// Hands the arguments, folder finder, present time and console streams to run_import and exits
// with its status; argv[0] is read only when argc is positive.
int main(int argc, char** argv) {
  program_arguments arguments(argc, argv);
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_import(arguments.count(), arguments.values(), timetable_of(argc > 0 ? argv[0] : nullptr),
                    seconds_since_epoch(), out, err);
}
