// Platform layer - a file replaced whole through a temporary file and MoveFileEx.
#include <windows.h>

#include <string>

#include "platform/replace_file.h"
#include "platform/wide_win32.h"

namespace {

// Gives the system's English text for `error` without its closing period and line break, so a
// caller can put it inside a sentence; when the system has no text, the number stands in.
std::string reason_of(DWORD error) {
  char text[512] = "";
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}

}  // namespace

std::optional<std::string> replace_file(const std::string& path, std::string_view bytes) {
  const auto wide_path = to_wide(CP_UTF8, path);
  if (!wide_path) return reason_of(ERROR_INVALID_NAME);
  const std::size_t cut = wide_path->find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"" : wide_path->substr(0, cut + 1);
  const std::wstring name = cut == std::wstring::npos ? *wide_path : wide_path->substr(cut + 1);
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temporary;
  // CREATE_NEW refuses a name that exists, so a leftover file is never overwritten: the next
  // number is tried, up to 100 names. In process 4242 the second try for "a.txt" is
  // ".a.txt.4242-1". Any other error ends the search at once.
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temporary = folder + L"." + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(attempt);
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return reason_of(GetLastError());
  bool ok = true;
  while (ok && !bytes.empty()) {
    // WriteFile counts in 32 bits, so a larger text goes out in pieces of at most 1 GiB.
    const DWORD ask = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    // A write that takes nothing counts as a failure, or the loop would never end.
    ok = WriteFile(file, bytes.data(), ask, &done, nullptr) && done != 0;
    bytes.remove_prefix(done);
  }
  ok = ok && FlushFileBuffers(file);
  // Read before CloseHandle and DeleteFileW, which may change the last error. The handle was
  // opened without sharing, so it must be closed before the file can be moved or deleted.
  DWORD error = ok ? 0 : GetLastError();
  CloseHandle(file);
  if (ok && !MoveFileExW(temporary.c_str(), wide_path->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temporary.c_str());
    return reason_of(error);
  }
  return std::nullopt;
}
