// Run control - the banner that opens every run.
#pragma once

#include "platform/console.h"

// Writes the banner: an empty line, the rule, the two title lines, the rule
// again and an empty line.
void write_banner(output_sink& out);
