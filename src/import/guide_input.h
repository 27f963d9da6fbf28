// kiro-import - streaming a guide from a file or standard input, gzip or plain.
#pragma once

#include <optional>
#include <string>

#include "import/guide.h"

struct guide_input_result {
  // empty: not one byte came in (a server that is down, a file of nothing).
  enum class status { ok, open_failed, read_failed, not_well_formed, empty } outcome = status::ok;
  std::string reason;     // why it did not open or read to its end, in Japanese
  guide_problem problem;  // where the XML went wrong
  bool gzip = false;      // the guide came gzip-compressed
};

// Feeds the guide at `path` ("-" for standard input) to `reader` piece by
// piece. A gzip stream is recognised by its magic bytes and inflated on the
// way; anything else is read as it is.
guide_input_result read_guide(const std::string& path, guide_reader& reader);
