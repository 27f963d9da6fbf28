// Test helpers - the parts that touch Windows. Paths are UTF-8, as read_file takes them.
#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

#include "support.h"

namespace {

std::string utf8_of(const std::wstring& wide) {
  return reinterpret_cast<const char*>(std::filesystem::path(wide).u8string().c_str());
}

}  // namespace

std::string make_scratch_folder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path =
        std::wstring(base, length) + L"kiro-test-" + std::to_wstring(random());
    if (CreateDirectoryW(path.c_str(), nullptr)) return utf8_of(path);
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

std::string running_program_folder() {
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  if (length == 0 || length >= 32768) throw std::runtime_error("GetModuleFileNameW failed");
  const std::wstring self(path, length);
  return utf8_of(self.substr(0, self.find_last_of(L"\\/") + 1));
}

// Access control lists are left alone: the tests that need a refused file skip.
bool make_unreadable(const std::string&) { return false; }

char folder_separator() { return '\\'; }

bool xml_reader_is_xmllite() { return true; }

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
