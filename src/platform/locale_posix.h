// Platform layer - the user's locale and its character set, shared by the POSIX files.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

// A set's name in capitals without punctuation, so that "utf8" is "UTF-8".
std::string set_key(std::string_view codeset);

// The user's locale for characters, or null when it does not load. Loaded
// once and kept to the end; the program's own locale stays C.
locale_t user_ctype_locale();

// The character set of the user's locale. A locale that is not installed
// still names the set its terminal expects (ja_JP.UTF-8: UTF-8), and so does
// a bare set as some systems send it (UTF-8); one that names none is the
// plain C locale's ASCII.
std::string locale_codeset();
