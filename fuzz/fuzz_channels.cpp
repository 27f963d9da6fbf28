// Fuzz target - the channel loader on the raw bytes of a kiro.chn.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "run/fatal_error.h"
#include "schedule/channels.h"
#include "schedule/fields.h"
#include "schedule/list_file.h"

namespace {

bool lies_within(std::string_view part, const std::string& whole) {
  const auto begin = reinterpret_cast<std::uintptr_t>(whole.data());
  const auto first = reinterpret_cast<std::uintptr_t>(part.data());
  return first >= begin && first + part.size() <= begin + whole.size();
}

}  // namespace

// Either a table whose every name is one token of the file's own bytes, or the
// channel list's read error; anything else stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const channel_table table = parse_channels(std::string(reinterpret_cast<const char*>(data), size));
    if (table.entries.size() > max_list_records) std::abort();
    for (const channel_entry& entry : table.entries) {
      if (entry.name.empty() || !lies_within(entry.name, *table.text)) std::abort();
      for (const char c : entry.name)
        if (c == '\0' || is_ascii_space(c)) std::abort();
      if (channel_name(table, entry.number).empty()) std::abort();
    }
  } catch (const fatal& failure) {
    if (failure.code != ERR_CHANNEL_READ) std::abort();
  }
  return 0;
}
