// Problem reports - a system's failure in plain Japanese, for every companion.
#pragma once

#include <string>

#include "platform/file_swap.h"

// What went wrong, in UTF-8: a fault the system names (no such file, no
// permission, a full disk...) in our own words; any other in the system's
// words after "システムの説明: ".
std::string system_fault_words(const io_error& error);
