// Platform layer - reading a file's bytes on Windows, by a wide-character path.
#include <windows.h>


#include "platform/file_pieces.h"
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

namespace {

// An open file, closed when it goes.
struct open_file {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::size_t size = 0;  // 0 when it is not known
  bool is_directory = false;
  bool denied = false;  // the user may not read it

  explicit open_file(const std::string& path) {
    const auto wide = to_wide(CP_UTF8, path);
    if (!wide || wide->empty()) return;
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    handle = CreateFileW(openable(*wide).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // A folder is refused as access denied too; it is no file at all.
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(openable(*wide).c_str());
      denied = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
      return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      is_directory = true;
    LARGE_INTEGER file_size{};
    if (GetFileSizeEx(handle, &file_size) && file_size.QuadPart > 0)
      size = static_cast<std::size_t>(file_size.QuadPart);
  }
  ~open_file() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;

  bool usable() const { return handle != INVALID_HANDLE_VALUE && !is_directory; }

  long read_some(char* into, std::size_t size_wanted) const {
    const DWORD ask = size_wanted > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size_wanted);
    DWORD got = 0;
    if (!ReadFile(handle, into, ask, &got, nullptr)) {
      // A pipe whose writer has gone has ended, as on POSIX.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(got);
  }
};

}  // namespace

file_data read_file_data(const std::string& path, std::size_t limit, const data_end& end) {
  const open_file file(path);
  if (!file.usable()) {
    file_data failed;
    failed.status = file.denied ? file_status::access_denied : file_status::open_failed;
    return failed;
  }
  // The size is only a hint: the file may grow or shrink while it is read.
  return read_pieces([&](char* into, std::size_t size) { return file.read_some(into, size); },
                     file.size, limit, end);
}

bool is_regular_file(const std::string& path) {
  const auto wide = to_wide(CP_UTF8, path);
  if (!wide || wide->empty()) return false;
  const DWORD attributes = GetFileAttributesW(openable(*wide).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

