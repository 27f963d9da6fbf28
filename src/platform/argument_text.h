// Platform layer - a command-line argument's text, in the character set it was typed in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command line as the rest of the program takes it. On POSIX, argv as it
// came. On Windows, argv[0] as the C runtime gives it (program_path reads it
// in the ANSI code page) and every other argument from the wide command line,
// in UTF-8: argv itself comes in the ANSI code page, which lacks most
// characters and stands in others for them (José as Jose, an emoji as ?).
// A character UTF-8 cannot carry (half of a surrogate pair) comes out as bytes
// that are not UTF-8, which no file is opened by.
class program_arguments {
 public:
  program_arguments(int argc, char** argv);
  int count() const { return count_; }
  char** values() const { return values_; }  // ends in a null pointer, as argv

 private:
  int count_;
  char** values_;
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

// The UTF-8 form of `argument` (one of program_arguments), read in the
// character set of the user's locale (on Windows it is UTF-8 already). In the
// C locale, and where the set cannot be converted from, valid UTF-8 is taken
// as it is and anything else for Shift_JIS. Throws when even that conversion
// cannot be made.
std::string argument_to_utf8(std::string_view argument);

// A path named on the command line, in the system's path form: the
// argument's bytes on POSIX, its UTF-8 on Windows.
std::string argument_path(std::string_view argument);

// A path in the system's form as UTF-8 text, for a message.
std::string path_to_utf8(std::string_view path);
