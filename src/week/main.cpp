// kiro-week - the week of the timetable as a page a browser shows.
#include "platform/local_time.h"
#include "platform/console.h"
#include "week/week.h"

int main(int argc, char** argv) {
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_week(argc, argv, system_local_time, out, err);
}
