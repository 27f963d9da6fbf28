// Platform layer - a command-line argument's text, in the character set it was typed in.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 form of `argument`, read in the character set of the user's
// locale (on Windows the ANSI code page). In the C locale, and where the set
// cannot be converted from, valid UTF-8 is taken as it is and anything else
// for Shift_JIS. Throws when even that conversion cannot be made.
std::string argument_to_utf8(std::string_view argument);
