// Platform layer - the command line on Windows: the wide one, carried as UTF-8.
#include "platform/argument_text.h"

#include <windows.h>
#include <shellapi.h>

#include <new>

#include "platform/encoding.h"
#include "platform/utf8.h"
#include "platform/wide_win32.h"

namespace {

// UTF-8 of a wide argument; a surrogate without its other half is written as
// UTF-8 would if it could (0xED 0xA0-0xBF ...), which is not UTF-8.
std::string argument_utf8(std::wstring_view wide) {
  std::string text;
  std::size_t run = 0;  // the start of the characters not yet converted
  for (std::size_t i = 0; i <= wide.size(); ++i) {
    const bool end = i == wide.size();
    const wchar_t c = end ? 0 : wide[i];
    const bool high = c >= 0xd800 && c <= 0xdbff, low = c >= 0xdc00 && c <= 0xdfff;
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xdc00 && wide[i + 1] <= 0xdfff) {
      ++i;
      continue;
    }
    if (!end && !high && !low) continue;
    text += to_utf8(wide.substr(run, i - run));
    if (!end) {
      text += static_cast<char>(0xe0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (c & 0x3f));
    }
    run = i + 1;
  }
  return text;
}

}  // namespace

program_arguments::program_arguments(int argc, char** argv) : count_(argc), values_(argv) {
  // Made before any guard: without the memory, the C runtime's arguments as they are.
  try {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return;
    try {
      text_.emplace_back(argc > 0 ? argv[0] : "");
      for (int i = 1; i < count; ++i) text_.push_back(argument_utf8(wide[i]));
      for (std::string& each : text_) pointers_.push_back(each.data());
      pointers_.push_back(nullptr);
    } catch (...) {
      LocalFree(wide);
      throw;
    }
    LocalFree(wide);
    count_ = static_cast<int>(text_.size());
    values_ = pointers_.data();
  } catch (const std::bad_alloc&) {
  }
}

// UTF-8 from program_arguments; anything else (an argument the C runtime
// gave) in the ANSI code page.
std::string argument_to_utf8(std::string_view argument) {
  if (valid_utf8(argument)) return std::string(argument);
  if (const auto wide = to_wide(CP_ACP, argument)) return to_utf8(*wide);
  return cp932_to_utf8(argument);
}

// A path travels as UTF-8, as program_arguments gives it; bytes that are not
// UTF-8 stay as they are, for the system to refuse as a name.
std::string argument_path(std::string_view argument) { return std::string(argument); }

// Paths travel as UTF-8 here already.
std::string path_to_utf8(std::string_view path) { return std::string(path); }
