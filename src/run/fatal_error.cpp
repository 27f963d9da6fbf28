// Run control - the four failure messages.
#include "run/fatal_error.h"

namespace {

// The programme list's messages name it KIRO.DAT, as they always have, though
// the file read is kiro.prg.
constexpr std::string_view messages[] = {
    // KIRO.DATをオープンできません。
    "KIRO.DAT\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42",
    // KIRO.DATを正しく読みこめません。
    "KIRO.DAT\x82\xf0\x90\xb3\x82\xb5\x82\xad\x93\xc7\x82\xdd\x82\xb1\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42",
    // KIRO.CHNをオープンできません。
    "KIRO.CHN\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42",
    // KIRO.CHNを正しく読みこめません。
    "KIRO.CHN\x82\xf0\x90\xb3\x82\xb5\x82\xad\x93\xc7\x82\xdd\x82\xb1\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42",
};

}  // namespace

std::string_view error_message(error_code code) { return messages[code]; }

void fatal_error(error_code code) { throw fatal{code}; }
