// kiro-ics - the weekly timetable as a calendar file.
#include "ics/ics.h"
#include "platform/argument_text.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  keep_running_on_closed_pipe();
  program_arguments arguments(argc, argv);
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_ics(arguments.count(), arguments.values(), out, err);
}
