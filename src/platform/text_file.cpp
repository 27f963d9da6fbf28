// Platform layer - DOS text rules, shared by every system.
#include "platform/text_file.h"

std::string_view dos_text(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\x1a'));
}

bool next_dos_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const auto newline = rest.find('\n');
  if (newline == std::string_view::npos) {
    line = rest;
    rest = {};
    return true;
  }
  line = rest.substr(0, newline);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  rest.remove_prefix(newline + 1);
  return true;
}
