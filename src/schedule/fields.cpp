// Schedule files - scanf-like field reading, by bytes.
#include "schedule/fields.h"

#include <cstdint>
#include <cstring>

std::size_t token_length(std::string_view text) {
  std::size_t length = 0;
  // Titles run to dozens of bytes: skip eight at a time while none of them is
  // below 0x21, as every white-space byte and NUL is.
  constexpr std::uint64_t ones = 0x0101010101010101, high_bits = 0x8080808080808080;
  while (length + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + length, sizeof word);
    if (((word - ones * 0x21) & ~word & high_bits) != 0) break;  // some byte is below 0x21
    length += 8;
  }
  while (length < text.size() && !is_ascii_space(text[length]) && text[length] != '\0') ++length;
  return length;
}
