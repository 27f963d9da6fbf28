// Platform layer - kiro-import's files on Windows: handles, a named mutex, hard links and MoveFileExW.
#include "platform/import_files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/wide_win32.h"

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

io_error error_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return {io_fault::missing, {}};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return {io_fault::not_permitted, {}};
    case ERROR_DIRECTORY: return {io_fault::not_a_folder, {}};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {io_fault::no_space, {}};
    case ERROR_WRITE_PROTECT: return {io_fault::read_only, {}};
    case ERROR_FILE_TOO_LARGE: return {io_fault::too_large, {}};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return {io_fault::no_memory, {}};
    default: return {io_fault::other, system_words(code)};
  }
}

io_error last_error() { return error_of(GetLastError()); }

// A path for the wide-character calls; a path that is not UTF-8 opens nothing.
std::wstring wide_path(const std::string& path) {
  return to_wide(CP_UTF8, path).value_or(std::wstring());
}

// An open handle, closed when it goes.
struct handle {
  HANDLE value = INVALID_HANDLE_VALUE;
  explicit handle(HANDLE opened) : value(opened) {}
  ~handle() {
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  bool ok() const { return value != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    const HANDLE kept = value;
    value = INVALID_HANDLE_VALUE;
    return kept;
  }
};

HANDLE open_for_reading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A folder where a file was wanted: what a plain open would only call "access denied".
bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The temporary files of this process, removed by the console's Ctrl+C
// handler. Held, with everything that renames or removes them, by `guard`:
// the handler waits for a swap under way to end.
CRITICAL_SECTION guard;
std::vector<std::wstring>* temporaries = nullptr;

void init_guard() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitializeCriticalSection(&guard);
    temporaries = new std::vector<std::wstring>();
  });
}

struct guarded {
  guarded() { EnterCriticalSection(&guard); }
  ~guarded() { LeaveCriticalSection(&guard); }
};

BOOL WINAPI remove_temporaries_and_end(DWORD) {
  // The guard is kept: nothing else renames a file before the process ends.
  EnterCriticalSection(&guard);
  for (const auto& path : *temporaries) DeleteFileW(path.c_str());
  temporaries->clear();
  return FALSE;  // on to the default handler, which ends the process
}

void install_handler() {
  init_guard();
  static const bool installed = SetConsoleCtrlHandler(remove_temporaries_and_end, TRUE) != 0;
  (void)installed;
}

void track(const std::wstring& path) {
  guarded held;
  temporaries->push_back(path);
}

void untrack(const std::wstring& path) {
  guarded held;
  std::erase(*temporaries, path);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD ask = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), ask, &done, nullptr)) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

std::string directory_of(const std::string& folder) { return folder.empty() ? ".\\" : folder; }

// Six letters and digits for a temporary's name; CREATE_NEW settles a clash.
std::string six_characters() {
  static unsigned long long state = [] {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<unsigned long long>(count.QuadPart) ^
           (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
  }();
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (int i = 0; i < 6; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    text += letters[(state >> 33) % 62];
  }
  return text;
}

// The bytes of the open file, a disk file of at most `limit` bytes.
regular_bytes read_open_file(HANDLE file, std::size_t limit) {
  regular_bytes result;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    result.error = {io_fault::not_regular, {}};
  } else if (!GetFileSizeEx(file, &size)) {
    result.error = last_error();
  } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
    result.error = {io_fault::too_large, {}};
  } else {
    char piece[64 * 1024];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, piece, sizeof piece, &got, nullptr)) {
        result.error = last_error();
        break;
      }
      if (got == 0) break;
      if (result.bytes.size() + got > limit) {
        result.error = {io_fault::too_large, {}};
        break;
      }
      result.bytes.append(piece, got);
    }
  }
  if (result.error) result.bytes.clear();
  return result;
}

}  // namespace

int open_guide(const std::string& path, io_error& error) {
  if (path == "-") {
    const int fd = _dup(0);
    if (fd < 0) {
      error = {io_fault::other, std::strerror(errno)};
      return -1;
    }
    _setmode(fd, _O_BINARY);
    return fd;
  }
  const std::wstring wide = wide_path(path);
  if (is_folder(wide)) {
    error = {io_fault::is_a_folder, {}};
    return -1;
  }
  handle file(open_for_reading(wide));
  if (!file.ok()) {
    error = last_error();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.value), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = {io_fault::other, std::strerror(errno)};
    return -1;
  }
  file.release();
  return fd;
}

void close_guide(int fd) { _close(fd); }

io_error last_system_error() {
  // zlib reads through the C runtime, which says what went wrong in errno.
  switch (errno) {
    case ENOENT: return {io_fault::missing, {}};
    case EACCES: return {io_fault::not_permitted, {}};
    case ENOSPC: return {io_fault::no_space, {}};
    case ENOMEM: return {io_fault::no_memory, {}};
    case EISDIR: return {io_fault::is_a_folder, {}};
    default: return {io_fault::other, std::strerror(errno)};
  }
}

file_kind regular_file_at(const std::string& path) {
  file_kind kind;
  const std::wstring wide = wide_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) kind.error = error_of(code);
    return kind;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind.error = {io_fault::is_a_folder, {}};
    return kind;
  }
  // Through a symbolic link, to what it names.
  handle file(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    const DWORD code = GetLastError();
    kind.error = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
                     ? io_error{io_fault::dangling_link, {}}
                     : error_of(code);
    return kind;
  }
  if (GetFileType(file.value) != FILE_TYPE_DISK)
    kind.error = {io_fault::not_regular, {}};
  else
    kind.exists = true;
  return kind;
}

regular_bytes read_regular_file(const std::string& path, std::size_t limit) {
  const std::wstring wide = wide_path(path);
  regular_bytes result;
  if (is_folder(wide)) {
    result.error = {io_fault::is_a_folder, {}};
    return result;
  }
  handle file(open_for_reading(wide));
  if (!file.ok()) {
    result.error = last_error();
    return result;
  }
  return read_open_file(file.value, limit);
}

// A named mutex for the folder, named by its volume and file index, so that
// every spelling of its path (case, short names, a drive or a share) takes the
// same one, and it goes free when the holder ends however it ends. No lock
// file is left in the folder.
struct folder_lock::state {
  HANDLE mutex = nullptr;
  bool held = false;
  std::wstring name;  // in held_here while not empty
};

namespace {

// A mutex is its own holder's again for the asking, so a second lock of the
// same folder in this process is told apart here.
std::mutex held_here_lock;
std::vector<std::wstring> held_here;

bool take_here(const std::wstring& name) {
  const std::lock_guard<std::mutex> held(held_here_lock);
  if (std::find(held_here.begin(), held_here.end(), name) != held_here.end()) return false;
  held_here.push_back(name);
  return true;
}

void leave_here(const std::wstring& name) {
  const std::lock_guard<std::mutex> held(held_here_lock);
  std::erase(held_here, name);
}

}  // namespace

folder_lock::folder_lock(const std::string& folder, std::chrono::milliseconds wait, io_error& error)
    : state_(std::make_unique<state>()) {
  handle directory(CreateFileW(wide_path(directory_of(folder)).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!directory.ok() || !GetFileInformationByHandle(directory.value, &info)) {
    error = last_error();
    return;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = {io_fault::not_a_folder, {}};
    return;
  }
  wchar_t name[96];
  // Global: a task run by Task Scheduler in another session takes turns too.
  swprintf(name, sizeof name / sizeof name[0], L"Global\\kiro-import-%08lx-%08lx%08lx",
           static_cast<unsigned long>(info.dwVolumeSerialNumber),
           static_cast<unsigned long>(info.nFileIndexHigh),
           static_cast<unsigned long>(info.nFileIndexLow));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!take_here(name)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      error = {io_fault::busy, {}};
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  state_->name = name;
  state_->mutex = CreateMutexW(nullptr, FALSE, name);
  if (state_->mutex == nullptr) {
    error = last_error();
    return;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  const DWORD waited =
      WaitForSingleObject(state_->mutex, static_cast<DWORD>(left.count() < 0 ? 0 : left.count()));
  // An abandoned mutex is one whose holder ended without letting go: ours now.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
    state_->held = true;
  else if (waited == WAIT_TIMEOUT)
    error = {io_fault::busy, {}};
  else
    error = last_error();
}

folder_lock::~folder_lock() {
  if (state_->held) ReleaseMutex(state_->mutex);
  if (state_->mutex != nullptr) CloseHandle(state_->mutex);
  if (!state_->name.empty()) leave_here(state_->name);
}

void remove_leftover_temporaries(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(wide_path(directory_of(folder) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        is_temporary_name(to_utf8(found.cFileName)))
      names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  const std::wstring prefix = wide_path(folder);
  for (const auto& name : names) DeleteFileW((prefix + name).c_str());
}

struct new_pair::state {
  std::string folder;
  std::vector<std::wstring> made;  // temporary files still there
  struct step {
    std::string name, source;
  };
  std::vector<step> steps;

  // The path of a new temporary file for `name`, made by `make` (which
  // fails with ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS on a clash).
  template <typename make_file>
  std::string make_temporary(const std::string& name, io_error& error, make_file make) {
    install_handler();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string path = folder + "." + name + "." + six_characters();
      const std::wstring wide = wide_path(path);
      bool made_it = false;
      {
        guarded held;  // so the handler never misses a file just made
        made_it = make(wide);
        if (made_it) track(wide);
      }
      if (made_it) {
        made.push_back(wide);
        return path;
      }
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        error = error_of(code);
        return {};
      }
    }
    error = error_of(ERROR_FILE_EXISTS);
    return {};
  }

  void remove(const std::string& path) {
    const std::wstring wide = wide_path(path);
    DeleteFileW(wide.c_str());
    forget(path);
  }

  void forget(const std::string& path) {
    const std::wstring wide = wide_path(path);
    untrack(wide);
    std::erase(made, wide);
  }

  std::string write(const std::string& name, std::string_view bytes, io_error& error) {
    HANDLE file = INVALID_HANDLE_VALUE;
    const std::string path = make_temporary(name, error, [&](const std::wstring& wide) {
      file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
      return file != INVALID_HANDLE_VALUE;
    });
    if (path.empty()) return {};
    handle written(file);
    if (!write_all(written.value, bytes) || !FlushFileBuffers(written.value)) {
      error = last_error();
      CloseHandle(written.release());
      remove(path);
      return {};
    }
    if (!CloseHandle(written.release())) {
      error = last_error();
      remove(path);
      return {};
    }
    return path;
  }

  std::string keep(const std::string& name, std::size_t copy_limit, io_error& error) {
    const std::wstring from = wide_path(folder + name);
    const std::string path = make_temporary(name, error, [&](const std::wstring& wide) {
      return CreateHardLinkW(wide.c_str(), from.c_str(), nullptr) != 0;
    });
    if (!path.empty() || error.fault != io_fault::other) return path;
    // A file system without hard links (FAT, some shares): a copy instead.
    error = {};
    const regular_bytes read = read_regular_file(folder + name, copy_limit);
    if (read.error) {
      error = read.error;
      return {};
    }
    return write(name, read.bytes, error);
  }
};

new_pair::new_pair(std::string folder) : state_(std::make_unique<state>()) {
  state_->folder = std::move(folder);
}

new_pair::~new_pair() {
  for (const auto& wide : std::vector<std::wstring>(state_->made)) {
    DeleteFileW(wide.c_str());
    untrack(wide);
  }
}

std::string new_pair::write(const std::string& name, std::string_view bytes, io_error& error) {
  return state_->write(name, bytes, error);
}

std::string new_pair::keep(const std::string& name, std::size_t copy_limit, io_error& error) {
  return state_->keep(name, copy_limit, error);
}

void new_pair::replace(const std::string& name, std::string source) {
  state_->steps.push_back({name, std::move(source)});
}

namespace {

bool remove_file(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD code = GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

bool move_over(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

new_pair::outcome new_pair::commit() {
  outcome result;
  // Each target that is there now gets a second name first, which undoes its step.
  std::vector<std::string> undo(state_->steps.size());
  for (std::size_t i = 0; i < state_->steps.size(); ++i) {
    const std::wstring target = wide_path(state_->folder + state_->steps[i].name);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &info)) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) continue;
      result.error = error_of(code);
      return result;
    }
    const unsigned long long size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    undo[i] = state_->keep(state_->steps[i].name, static_cast<std::size_t>(size), result.error);
    if (undo[i].empty()) return result;
  }

  install_handler();
  guarded held;  // Ctrl+C waits until the swap is done or undone
  std::size_t done = 0;
  for (; done < state_->steps.size(); ++done) {
    const auto& step = state_->steps[done];
    const std::wstring target = wide_path(state_->folder + step.name);
    const bool ok = step.source.empty() ? remove_file(target) : move_over(wide_path(step.source), target);
    if (!ok) {
      result.error = last_error();
      break;
    }
    if (!step.source.empty()) state_->forget(step.source);
  }
  if (result.error) {
    while (done-- > 0) {
      const std::wstring target = wide_path(state_->folder + state_->steps[done].name);
      const bool ok = undo[done].empty() ? remove_file(target) : move_over(wide_path(undo[done]), target);
      if (!ok) {
        result.undone = false;
        // What is left is the only copy of what was there: it stays.
        for (const auto& path : undo)
          if (!path.empty()) state_->forget(path);
        return result;
      }
      state_->forget(undo[done]);
    }
  }
  for (const auto& path : undo)
    if (!path.empty()) state_->remove(path);
  return result;
}
