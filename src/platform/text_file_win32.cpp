// Platform layer - reading a file's bytes on Windows, by a wide-character path.
#include <windows.h>

#include "platform/text_file.h"
#include "platform/wide_win32.h"

namespace {

// Past MAX_PATH the system opens a path only in its \\?\ form, which must be
// absolute and hold backslashes alone.
std::wstring openable(std::wstring path) {
  if (path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

file_bytes read_file(const std::string& path) {
  file_bytes result;
  const auto wide = to_wide(CP_UTF8, path);
  if (!wide || wide->empty()) {
    result.status = file_status::open_failed;
    return result;
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  const HANDLE file = CreateFileW(openable(*wide).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.status = file_status::open_failed;
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    result.status = file_status::open_failed;
    return result;
  }
  // The size is only a hint: the file may grow or shrink while it is read.
  LARGE_INTEGER size{};
  std::size_t capacity = 65536;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
    capacity = static_cast<std::size_t>(size.QuadPart) + 1;
  result.bytes.resize(capacity);
  std::size_t used = 0;
  for (;;) {
    if (used == result.bytes.size()) result.bytes.resize(result.bytes.size() * 2);
    const std::size_t room = result.bytes.size() - used;
    const DWORD ask = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    DWORD got = 0;
    if (!ReadFile(file, result.bytes.data() + used, ask, &got, nullptr)) {
      result.status = file_status::read_failed;
      break;
    }
    if (got == 0) break;
    used += got;
  }
  CloseHandle(file);
  result.bytes.resize(used);
  return result;
}
