// Platform layer - a command-line argument's text on POSIX systems, through the locale's set.
#include "platform/argument_text.h"

#include <iconv.h>

#include <cerrno>
#include <new>

#include "platform/encoding.h"
#include "platform/locale_posix.h"
#include "platform/utf8.h"

namespace {

// The guess of a locale that says nothing: UTF-8 as it is, else Shift_JIS.
std::string guessed(std::string_view text) {
  return valid_utf8(text) ? std::string(text) : cp932_to_utf8(text);
}

}  // namespace

// Keeps the caller's array without copying it, so argv must outlive this object; text_ and
// pointers_ stay empty here.
program_arguments::program_arguments(int argc, char** argv) : count_(argc), values_(argv) {}

std::string argument_to_utf8(std::string_view argument) {
  const std::string codeset = locale_codeset();
  const std::string key = set_key(codeset);
  if (key.empty() || key == "ANSIX341968" || key == "ASCII" || key == "USASCII") return guessed(argument);
  if (key == "UTF8") return valid_utf8(argument) ? std::string(argument) : cp932_to_utf8(argument);
  if (key == "SHIFTJIS" || key == "SJIS" || key == "CP932" || key == "WINDOWS31J" || key == "MSKANJI")
    return cp932_to_utf8(argument);
  const iconv_t cd = ::iconv_open("UTF-8", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return guessed(argument);
  // Four bytes is the longest UTF-8 character, so a 3-byte argument gets 16 bytes of room; if the
  // result still did not fit, iconv would fail.
  std::string out(argument.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(argument.data());
  std::size_t in_left = argument.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  const std::size_t done = ::iconv(cd, &in, &in_left, &to, &to_left);
  ::iconv_close(cd);
  // One sequence invalid or cut short in the locale's set discards the partial output, and the
  // whole argument is guessed instead.
  if (done == static_cast<std::size_t>(-1)) return guessed(argument);
  // to_left is the room iconv left unused: 16 bytes with 13 left keeps 3.
  out.resize(out.size() - to_left);
  return out;
}

std::string argument_path(std::string_view argument) { return std::string(argument); }

// For display only: the converted bytes may differ from the name on disk.
std::string path_to_utf8(std::string_view path) { return argument_to_utf8(path); }
