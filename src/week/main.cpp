// kiro-week - the week of the timetable as a page a browser shows.
#include "platform/local_time.h"
#include "platform/argument_text.h"
#include "platform/console.h"
#include "week/week.h"

int main(int argc, char** argv) {
  program_arguments arguments(argc, argv);
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_week(arguments.count(), arguments.values(), system_local_time, out, err);
}
