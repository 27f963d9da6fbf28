// Fuzz target - the programme loader on the raw bytes of a kiro.prg.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "run/fatal_error.h"
#include "schedule/fields.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"

namespace {

bool lies_within(std::string_view part, const std::string& whole) {
  const auto begin = reinterpret_cast<std::uintptr_t>(whole.data());
  const auto first = reinterpret_cast<std::uintptr_t>(part.data());
  return first >= begin && first + part.size() <= begin + whole.size();
}

}  // namespace

// Either a table whose every title is one token of the file's own bytes, or
// the programme list's read error; anything else stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const programme_table table =
        parse_programmes(std::string(reinterpret_cast<const char*>(data), size));
    if (table.entries.size() > max_list_records) std::abort();
    for (const programme_entry& entry : table.entries) {
      if (entry.title.empty() || !lies_within(entry.title, *table.text)) std::abort();
      for (const char c : entry.title)
        if (c == '\0' || is_ascii_space(c)) std::abort();
    }
  } catch (const fatal& failure) {
    if (failure.code != ERR_PROGRAMME_READ) std::abort();
  }
  return 0;
}
