// kiro-check - every problem of a timetable, with its file, line and column.
#include "check/check.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_check(argc, argv, out, err);
}
