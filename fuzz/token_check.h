// Fuzz targets - what must hold of a token that a loader kept.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/fields.h"
#include "schedule/list_file.h"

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

// for_each_loaded_line, which stops the fuzzer when one of `lines` is not a
// record line of `text`.
template <class Visit>
void for_each_taken_line(std::string_view text, const std::vector<std::size_t>& lines,
                         Visit visit) {
  std::size_t taken = 0;
  for_each_loaded_line(text, lines, [&](std::size_t k, std::size_t, std::string_view line) {
    visit(line, k);
    ++taken;
  });
  if (taken != lines.size()) std::abort();
}
