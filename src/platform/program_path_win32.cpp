// Platform layer - the program's own directory on Windows.
#include <windows.h>

#include "platform/program_path.h"
#include "platform/shift_jis.h"
#include "platform/wide_win32.h"

namespace {

bool is_ansi_lead(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

// Walks the path a character at a time, so the trail byte of a two-byte
// character (0x5C in ソ or 表) is never taken for a backslash.
std::string_view cut_after_separator(std::string_view path, bool (*is_lead)(unsigned char)) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size();) {
    const char byte = path[i];
    if (byte == '\\' || byte == '/') cut = i + 1;
    i += is_lead(static_cast<unsigned char>(byte)) && i + 1 < path.size() ? 2 : 1;
  }
  return path.substr(0, cut);
}

std::wstring running_module() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring_view wide_directory_part(std::wstring_view path) {
  const auto separator = path.find_last_of(L"\\/");
  return separator == std::wstring_view::npos ? std::wstring_view{} : path.substr(0, separator + 1);
}

// Whether `path` survives the ANSI code page unchanged. The C runtime builds
// argv[0] in that code page, and a character it lacks comes out as '?' or as
// a look-alike (é as e), which would name another folder.
bool has_exact_ansi_form(std::wstring_view path) {
  if (path.empty() || GetACP() == CP_UTF8) return true;
  BOOL used_default = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()),
                          nullptr, 0, nullptr, &used_default);
  return length > 0 && !used_default;
}

}  // namespace

std::string_view directory_part(std::string_view path) {
  return cut_after_separator(path, is_sjis_lead);
}

std::optional<std::string> data_directory(const char* argv0) {
  const std::wstring module = running_module();
  if (argv0 != nullptr && has_exact_ansi_form(module)) {
    // On a Japanese system the ANSI code page is Shift_JIS itself; elsewhere
    // its own lead bytes decide.
    const std::string_view prefix =
        GetACP() == 932 ? directory_part(argv0) : cut_after_separator(argv0, is_ansi_lead);
    if (!prefix.empty()) {
      if (const auto wide = to_wide(CP_ACP, prefix)) return to_utf8(*wide);
    }
  }
  std::string folder = to_utf8(wide_directory_part(module));
  if (folder.empty()) return std::nullopt;
  return folder;
}

std::optional<std::string> path_entry_holding(std::string_view name) {
  const auto wide_name = to_wide(CP_UTF8, name);
  if (!wide_name) return std::nullopt;
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  std::size_t from = 0;
  for (;;) {
    const std::size_t semicolon = path.find(L';', from);
    std::wstring entry =
        path.substr(from, semicolon == std::wstring::npos ? semicolon : semicolon - from);
    // An entry may be quoted, as installers write those with spaces.
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
      entry = entry.substr(1, entry.size() - 2);
    if (!entry.empty()) {
      if (entry.back() != L'\\' && entry.back() != L'/') entry += L'\\';
      const DWORD attributes = GetFileAttributesW((entry + *wide_name).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return to_utf8(entry);
    }
    if (semicolon == std::wstring::npos) return std::nullopt;
    from = semicolon + 1;
  }
}

std::optional<std::string> timetable_directory(const char* argv0) {
  if (auto entry = path_entry_holding("kiro.exe")) return entry;
  return data_directory(argv0);
}

std::string folder_argument(const char* argument) {
  const std::string_view given = argument;
  if (given.empty()) return ".\\";
  // UTF-8 already, from program_arguments.
  std::string folder(given);
  // UTF-8 has no trail byte 0x5C, so the last byte tells a separator.
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}
