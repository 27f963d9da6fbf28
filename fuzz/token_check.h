// Fuzz targets - what must hold of a token that a loader kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "schedule/fields.h"

// True when `token` is one token of the file's own bytes `text`: not empty,
// inside them, and holding neither white space nor NUL.
inline bool is_token_of(std::string_view token, std::string_view text) {
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const auto first = reinterpret_cast<std::uintptr_t>(token.data());
  if (token.empty() || first < begin || first + token.size() > begin + text.size()) return false;
  for (const char c : token)
    if (c == '\0' || is_ascii_space(c)) return false;
  return true;
}
