// kiro-check - every problem of a timetable, with its file, line and column.
#include "check/check.h"
#include "platform/argument_text.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  keep_running_on_closed_pipe();
  program_arguments arguments(argc, argv);
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_check(arguments.count(), arguments.values(), out, err);
}
