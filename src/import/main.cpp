// kiro-import - kiro's timetable from an XMLTV programme guide.
#include "import/import.h"
#include "import/messages.h"
#include "platform/console.h"
#include "platform/local_time.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
  try {
    console_stream out(console_channel::out);
    console_stream err(console_channel::err);
    // Without a folder of its own, the current one: DIR on the command line says otherwise.
    const std::string folder = timetable_directory(argc > 0 ? argv[0] : nullptr).value_or("./");
    return run_import(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), folder,
                      seconds_since_epoch(), out, err);
  } catch (...) {
    // Before run_import could take over: nothing was touched.
    try {
      console_stream err(console_channel::err);
      err.write(import_text::failed_sjis);
      err.write(import_text::nothing_changed_sjis);
    } catch (...) {
    }
    return 1;
  }
}
