// Platform layer - the user's locale and its character set on POSIX systems.
#include "platform/locale_posix.h"

#include <langinfo.h>

#include <cctype>
#include <cstdlib>

namespace {

// The locale the C library takes the character set from: LC_ALL, then
// LC_CTYPE, then LANG, the first that is set and not empty.
std::string_view locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

std::string set_key(std::string_view codeset) {
  std::string key;
  for (const char c : codeset)
    if (std::isalnum(static_cast<unsigned char>(c)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

locale_t user_ctype_locale() {
  static const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  return user;
}

std::string locale_codeset() {
  if (const locale_t user = user_ctype_locale()) return ::nl_langinfo_l(CODESET, user);
  const std::string_view name = locale_name();
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return set_key(name) == "UTF8" ? "UTF-8" : "ANSI_X3.4-1968";
  const auto modifier = name.find('@', dot);
  return std::string(name.substr(dot + 1, modifier == std::string_view::npos
                                              ? std::string_view::npos
                                              : modifier - dot - 1));
}
