// Platform layer - a command-line argument's text on Windows, in the ANSI code page.
#include "platform/argument_text.h"

#include <windows.h>

#include "platform/encoding.h"
#include "platform/wide_win32.h"

std::string argument_to_utf8(std::string_view argument) {
  // The C runtime builds argv in the ANSI code page; on a Japanese system that
  // is code page 932 itself.
  if (const auto wide = to_wide(CP_ACP, argument)) return to_utf8(*wide);
  return cp932_to_utf8(argument);
}

std::string argument_path(std::string_view argument) { return argument_to_utf8(argument); }

// Paths travel as UTF-8 here already.
std::string path_to_utf8(std::string_view path) { return std::string(path); }
