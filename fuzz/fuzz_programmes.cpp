// Fuzz target - the programme loader on the raw bytes of a kiro.prg.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "run/fatal_error.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"
#include "token_check.h"

// Either a table whose every title is one token of the file's own bytes, or
// the programme list's read error; anything else stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const programme_table table =
        parse_programmes(std::string(reinterpret_cast<const char*>(data), size));
    if (table.entries.size() > max_list_records) std::abort();
    for (const programme_entry& entry : table.entries)
      if (!is_token_of(entry.title, *table.text)) std::abort();
  } catch (const fatal& failure) {
    if (failure.code != ERR_PROGRAMME_READ) std::abort();
  }
  return 0;
}
