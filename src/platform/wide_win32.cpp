// Platform layer - UTF-16 conversions for the Windows API.
#include "platform/wide_win32.h"

#include <windows.h>

#include <climits>

std::optional<std::wstring> to_wide(unsigned code_page, std::string_view text) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered here and stays distinct
  // from invalid text.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  // The first call just measures. With an explicit size no terminator is counted, so `length` is
  // exactly the string's size.
  const int length =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                          length) != length)
    return std::nullopt;
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  // One UTF-16 unit becomes at most three UTF-8 bytes, so this bound keeps the result's length
  // within an int. Longer input gives an empty string, as failure does.
  if (wide.empty() || wide.size() > INT_MAX / 3) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}
