// kiro-next - what is on now and what comes next, for a status bar, a reminder or a script.
#include "next/next.h"
#include "platform/local_time.h"
#include "platform/argument_text.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  keep_running_on_closed_pipe();
  program_arguments arguments(argc, argv);
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  return run_next(arguments.count(), arguments.values(), seconds_since_epoch, out, err);
}
