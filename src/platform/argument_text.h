// Platform layer - a command-line argument's text, in the character set it was typed in.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 form of `argument`, read in the character set of the user's
// locale (on Windows the ANSI code page). In the C locale, and where the set
// cannot be converted from, valid UTF-8 is taken as it is and anything else
// for Shift_JIS. Throws when even that conversion cannot be made.
std::string argument_to_utf8(std::string_view argument);

// A path named on the command line, in the system's path form: the
// argument's bytes on POSIX, its UTF-8 on Windows.
std::string argument_path(std::string_view argument);

// A path in the system's form as UTF-8 text, for a message.
std::string path_to_utf8(std::string_view path);
