// Fuzz target - the channel loader on the raw bytes of a kiro.chn.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "run/fatal_error.h"
#include "schedule/channels.h"
#include "schedule/list_file.h"
#include "token_check.h"

// Either a table whose every name is one token of the file's own bytes, or the
// channel list's read error; anything else stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const channel_table table = parse_channels(std::string(reinterpret_cast<const char*>(data), size));
    if (table.entries.size() > max_list_records) std::abort();
    for (const channel_entry& entry : table.entries) {
      if (!is_token_of(entry.name, *table.text)) std::abort();
      if (channel_name(table, entry.number).empty()) std::abort();
    }
  } catch (const fatal& failure) {
    if (failure.code != ERR_CHANNEL_READ) std::abort();
  }
  return 0;
}
