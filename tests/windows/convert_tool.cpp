// Test tool - converts a file between Shift_JIS and UTF-8 with the platform's
// own conversion and writes the result to standard output, byte for byte:
//   kiro_convert to-utf8|to-cp932 FILE
#include <string_view>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/text_file.h"

int main(int argc, char** argv) {
  console_stream out(console_channel::out);
  console_stream err(console_channel::err);
  const std::string_view direction = argc == 3 ? argv[1] : "";
  if (direction != "to-utf8" && direction != "to-cp932") {
    err.write("usage: kiro_convert to-utf8|to-cp932 FILE\n");
    return 2;
  }
  const file_bytes file = read_file(argv[2]);
  if (file.status != file_status::ok) {
    err.write("kiro_convert: cannot read the file\n");
    return 2;
  }
  out.write(direction == "to-utf8" ? cp932_to_utf8(file.bytes) : utf8_to_cp932(file.bytes));
  return out.flush() ? 0 : 1;
}
