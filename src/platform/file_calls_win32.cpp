// Platform layer - the calls on files beneath the swap, on Windows: handles, a named mutex, hard links and MoveFileExW.
#include "platform/file_calls.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <mutex>

#include "platform/wide_win32.h"

namespace file_calls {

namespace {

// The system's own words for a failure, in UTF-8.
std::string system_words(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length != 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' ||
                            words.back() == L'.' || words.back() == L'\x3002'))
    words.pop_back();
  if (words.empty()) return "error " + std::to_string(code);
  return to_utf8(words);
}

io_fault fault_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return io_fault::missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return io_fault::not_permitted;
    case ERROR_DIRECTORY: return io_fault::not_a_folder;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return io_fault::no_space;
    case ERROR_WRITE_PROTECT: return io_fault::read_only;
    case ERROR_FILE_TOO_LARGE: return io_fault::too_large;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return io_fault::no_memory;
    default: return io_fault::other;
  }
}

io_error error_of(DWORD code) { return {fault_of(code), system_words(code)}; }

bool is_missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

bool is_clash(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// A path for the wide-character calls; a path that is not UTF-8 opens nothing.
std::wstring wide_path(const std::string& path) {
  return to_wide(CP_UTF8, path).value_or(std::wstring());
}

HANDLE as_handle(handle file) { return reinterpret_cast<HANDLE>(file); }

std::string directory_of(const std::string& folder) { return folder.empty() ? ".\\" : folder; }

// What the open handle is.
io_error node_of(HANDLE file, node& found) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    // A device or a pipe has no such information.
    if (GetFileType(file) != FILE_TYPE_DISK) {
      found.is = node::kind::other;
      return {};
    }
    return last_error();
  }
  found.is = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0       ? node::kind::folder
             : (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? node::kind::link
             : GetFileType(file) == FILE_TYPE_DISK                         ? node::kind::regular
                                                                           : node::kind::other;
  found.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  found.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  found.device = info.dwVolumeSerialNumber;
  found.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return {};
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The temporary files removed by the console's Ctrl+C handler, and the guard
// that holds it, with everything that renames or removes them: the handler
// waits for a swap under way to end.
CRITICAL_SECTION guard;
char* const* removed_paths = nullptr;
std::size_t removed_count = 0;

void init_guard() {
  static std::once_flag once;
  std::call_once(once, [] { InitializeCriticalSection(&guard); });
}

BOOL WINAPI remove_and_end(DWORD) {
  // The guard is kept: nothing else renames a file before the process ends.
  EnterCriticalSection(&guard);
  for (std::size_t i = 0; i < removed_count; ++i)
    if (removed_paths[i] != nullptr) DeleteFileW(wide_path(removed_paths[i]).c_str());
  return FALSE;  // on to the default handler, which ends the process
}

}  // namespace

io_error last_error() { return error_of(GetLastError()); }

io_error node_at(const std::string& path, bool follow, node& found) {
  found = {};
  const std::wstring wide = wide_path(path);
  const HANDLE file = CreateFileW(
      wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (!is_missing(code)) return error_of(code);
    // A link to nothing, when followed.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (follow && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return {io_fault::dangling_link, {}};
    return {};
  }
  const io_error error = node_of(file, found);
  CloseHandle(file);
  return error;
}

io_error link_target(const std::string& path, std::string& target) {
  const HANDLE file = CreateFileW(wide_path(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
  if (length >= name.size()) {
    name.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  const io_error error = length == 0 || length >= name.size() ? last_error() : io_error{};
  CloseHandle(file);
  if (error) return error;
  name.resize(length);
  // The whole path the system gives, in the form the other calls take.
  if (name.starts_with(L"\\\\?\\UNC\\"))
    name = L"\\\\" + name.substr(8);
  else if (name.starts_with(L"\\\\?\\"))
    name = name.substr(4);
  target = to_utf8(name);
  return {};
}

io_error open_to_read(const std::string& path, bool follow, handle& file, node& found) {
  const std::wstring wide = wide_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A folder where a file was wanted: what a plain open would only call "access denied".
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {io_fault::is_a_folder, {}};
  if (!follow && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return {io_fault::not_regular, {}};
  const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  const io_error error = node_of(opened, found);
  if (error) {
    CloseHandle(opened);
    return error;
  }
  file = reinterpret_cast<handle>(opened);
  return {};
}

io_error read_some(handle file, char* into, std::size_t size, std::size_t& got) {
  DWORD done = 0;
  const DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(as_handle(file), into, ask, &done, nullptr)) return last_error();
  got = done;
  return {};
}

io_error create_new(const std::string& path, std::optional<unsigned> mode, handle& file, bool& clash) {
  const DWORD attributes =
      mode && (*mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  const HANDLE made = CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  attributes, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    clash = is_clash(code);
    return error_of(code);
  }
  file = reinterpret_cast<handle>(made);
  return {};
}

io_error write_all(handle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD ask = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!WriteFile(as_handle(file), bytes.data(), ask, &done, nullptr)) return last_error();
    bytes.remove_prefix(done);
  }
  return {};
}

io_error sync_and_close(handle file) {
  io_error error;
  if (!FlushFileBuffers(as_handle(file))) error = last_error();
  if (!CloseHandle(as_handle(file)) && !error) error = last_error();
  return error;
}

void close(handle file) { CloseHandle(as_handle(file)); }

io_error hard_link(const std::string& existing, const std::string& path, bool& clash,
                   bool& unsupported) {
  if (CreateHardLinkW(wide_path(path).c_str(), wide_path(existing).c_str(), nullptr)) return {};
  const DWORD code = GetLastError();
  clash = is_clash(code);
  // FAT and some shares have no hard links, or not across a volume.
  unsupported = code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
                code == ERROR_NOT_SAME_DEVICE || code == ERROR_TOO_MANY_LINKS ||
                code == ERROR_INVALID_PARAMETER || code == ERROR_CALL_NOT_IMPLEMENTED;
  return error_of(code);
}

io_error rename_over(const std::string& from, const std::string& to) {
  return MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? io_error{}
             : last_error();
}

io_error remove(const std::string& path) {
  const std::wstring wide = wide_path(path);
  if (DeleteFileW(wide.c_str())) return {};
  DWORD code = GetLastError();
  // A read-only file (a copy that kept the attribute) goes once it is cleared.
  if (code == ERROR_ACCESS_DENIED && SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL)) {
    if (DeleteFileW(wide.c_str())) return {};
    code = GetLastError();
  }
  return is_missing(code) ? io_error{} : error_of(code);
}

// MOVEFILE_WRITE_THROUGH has already pushed each rename to the disk.
void sync_folder(const std::string&) {}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(wide_path(directory_of(folder) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(to_utf8(found.cFileName));
  while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

struct termination_held::saved {};

termination_held::termination_held() {
  init_guard();
  EnterCriticalSection(&guard);
}

termination_held::~termination_held() { LeaveCriticalSection(&guard); }

void remove_at_termination(char* const* paths, std::size_t count) {
  init_guard();
  static const bool installed = [&] {
    removed_paths = paths;
    removed_count = count;
    return SetConsoleCtrlHandler(remove_and_end, TRUE) != 0;
  }();
  (void)installed;
}

namespace {

// A mutex is its own holder's again for the asking, so a second lock of the
// same folder in this process is told apart here.
std::mutex held_here_lock;
std::vector<std::wstring> held_here;

// A named mutex for the folder, named by its volume and file index, so that
// every spelling of its path (case, short names, a drive or a share) takes the
// same one, and it goes free when the holder ends however it ends. No lock
// file is left in the folder.
class mutex_hold final : public folder_hold {
 public:
  explicit mutex_hold(std::wstring name) : name_(std::move(name)) {}
  ~mutex_hold() override {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
    if (here_) {
      const std::lock_guard<std::mutex> held(held_here_lock);
      std::erase(held_here, name_);
    }
  }
  bool try_lock(io_error& error) override {
    if (!here_) {
      const std::lock_guard<std::mutex> held(held_here_lock);
      if (std::find(held_here.begin(), held_here.end(), name_) != held_here.end()) return false;
      held_here.push_back(name_);
      here_ = true;
    }
    if (mutex_ == nullptr) {
      mutex_ = CreateMutexW(nullptr, FALSE, name_.c_str());
      if (mutex_ == nullptr) {
        error = last_error();
        return false;
      }
    }
    const DWORD waited = WaitForSingleObject(mutex_, 0);
    // An abandoned mutex is one whose holder ended without letting go: ours now.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return held_ = true;
    if (waited != WAIT_TIMEOUT) error = last_error();
    return false;
  }

 private:
  std::wstring name_;
  HANDLE mutex_ = nullptr;
  bool here_ = false, held_ = false;
};

}  // namespace

std::unique_ptr<folder_hold> open_folder_hold(const std::string& folder, io_error& error) {
  const HANDLE directory = CreateFileW(wide_path(directory_of(folder)).c_str(), 0, share_all, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = GetFileInformationByHandle(directory, &info) != 0;
  if (!read) error = last_error();
  CloseHandle(directory);
  if (!read) return nullptr;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = {io_fault::not_a_folder, {}};
    return nullptr;
  }
  wchar_t name[96];
  // Global: a task run by Task Scheduler in another session takes turns too.
  swprintf(name, sizeof name / sizeof name[0], L"Global\\kiro-import-%08lx-%08lx%08lx",
           static_cast<unsigned long>(info.dwVolumeSerialNumber),
           static_cast<unsigned long>(info.nFileIndexHigh),
           static_cast<unsigned long>(info.nFileIndexLow));
  return std::make_unique<mutex_hold>(name);
}

}  // namespace file_calls
