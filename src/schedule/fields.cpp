// Schedule files - scanf-like field reading, by bytes.
#include "schedule/fields.h"


std::size_t token_length(std::string_view text) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* at = start;
  // Past each control byte that is neither white space nor NUL, as scanf reads them.
  while ((at = skip_above_space(at, end)) != end && !is_ascii_space(*at) && *at != '\0') ++at;
  return static_cast<std::size_t>(at - start);
}
