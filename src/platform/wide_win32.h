// Platform layer - UTF-16 strings for the Windows API, shared by the *_win32.cpp files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-16 for `text` in `code_page`, or nothing when `text` holds a byte
// sequence that is not valid there (MB_ERR_INVALID_CHARS).
std::optional<std::wstring> to_wide(unsigned code_page, std::string_view text);

// `wide` in UTF-8. An unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view wide);
