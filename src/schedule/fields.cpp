// Schedule files - scanf-like field reading, by bytes.
#include "schedule/fields.h"

#include <bit>
#include <cstdint>
#include <cstring>

const char* skip_above_space(const char* at, const char* end) {
  constexpr std::uint64_t ones = 0x0101010101010101, high_bits = 0x8080808080808080;
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    // The high bit of each byte below 0x21; a borrow into the next byte comes
    // only from one already marked, so the lowest mark is the first such byte.
    const std::uint64_t low = (word - ones * 0x21) & ~word & high_bits;
    if (low != 0) return at + std::countr_zero(low) / 8;
    at += 8;
  }
  while (at != end && static_cast<unsigned char>(*at) > 0x20) ++at;
  return at;
}

std::size_t token_length(std::string_view text) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* at = start;
  // Past each control byte that is neither white space nor NUL, as scanf reads them.
  while ((at = skip_above_space(at, end)) != end && !is_ascii_space(*at) && *at != '\0') ++at;
  return static_cast<std::size_t>(at - start);
}
