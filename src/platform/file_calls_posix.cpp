// Platform layer - the calls on files beneath the swap, on POSIX systems: descriptors, flock, links and renames.
#include "platform/file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace file_calls {

namespace {

// Sorts errno into the few kinds of failure the callers tell apart; EACCES and EPERM, or ENOSPC
// and EDQUOT, come out the same, and a code not listed becomes other.
io_fault fault_of(int code) {
  switch (code) {
    case ENOENT: return io_fault::missing;
    case EACCES:
    case EPERM: return io_fault::not_permitted;
    case ENOTDIR: return io_fault::not_a_folder;
    case EISDIR: return io_fault::is_a_folder;
    case ENOSPC:
    case EDQUOT: return io_fault::no_space;
    case EROFS: return io_fault::read_only;
    case EFBIG: return io_fault::too_large;
    case ENOMEM: return io_fault::no_memory;
    default: return io_fault::other;
  }
}

io_error error_of(int code) {
  if (code == 0) return {io_fault::other, "?"};
  return {fault_of(code), std::strerror(code)};
}

node node_of(const struct stat& info) {
  node found;
  found.is = S_ISREG(info.st_mode)   ? node::kind::regular
             : S_ISLNK(info.st_mode) ? node::kind::link
             : S_ISDIR(info.st_mode) ? node::kind::folder
                                     : node::kind::other;
  found.size = static_cast<std::uint64_t>(info.st_size);
  // 07777 keeps the setuid, setgid and sticky bits with the nine permission bits and drops the
  // file type, so a mode of 0100644 is stored as 0644.
  found.mode = info.st_mode & 07777;
  found.device = static_cast<std::uint64_t>(info.st_dev);
  found.index = static_cast<std::uint64_t>(info.st_ino);
  return found;
}

// open and opendir fail on an empty path, so the current folder has to be named.
std::string directory_of(const std::string& folder) { return folder.empty() ? "." : folder; }

const int termination_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : termination_signals) sigaddset(&set, sig);
  return set;
}

char* const* removed_paths = nullptr;
std::size_t removed_count = 0;

// Runs as a signal handler, so it keeps to async-signal-safe calls and reads paths that are
// already C strings. The signal is blocked while its handler runs: the raise stays pending until
// the return, then the default action ends the process with that same signal.
extern "C" void remove_and_end(int sig) {
  for (std::size_t i = 0; i < removed_count; ++i)
    if (removed_paths[i] != nullptr) ::unlink(removed_paths[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

// Reads errno, so it must come before any other call that could change it, such as the close on an
// error path.
io_error last_error() { return error_of(errno); }

io_error node_at(const std::string& path, bool follow, node& found) {
  found = {};
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? io_error{} : last_error();
  // lstat has already found the link itself, so ENOENT from stat here means that its target is
  // gone.
  if (follow && S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0)
    return errno == ENOENT ? io_error{io_fault::dangling_link, {}} : last_error();
  found = node_of(info);
  return {};
}

io_error link_target(const std::string& path, std::string& target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
    if (got < 0) return last_error();
    // readlink cuts a long target short without an error, so a full buffer may hold only part of
    // it: 256 bytes read into 256 means another try with 512.
    if (static_cast<std::size_t>(got) < text.size()) {
      text.resize(static_cast<std::size_t>(got));
      break;
    }
    text.resize(text.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  // A relative target counts from the link's folder: a link at a/b that holds c gives a/c. With no
  // slash in the path, the target stands as it is.
  target = text.starts_with('/') || slash == std::string::npos ? text : path.substr(0, slash + 1) + text;
  return {};
}

io_error open_to_read(const std::string& path, bool follow, handle& file, node& found) {
  // Non-blocking, so that a FIFO put in its place does not hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
  // With O_NOFOLLOW, ELOOP is how open refuses a last link; when links are followed it is a real
  // loop and is reported as an error.
  if (fd < 0) return errno == ELOOP && !follow ? io_error{io_fault::not_regular, {}} : last_error();
  struct stat info {};
  // Asks the descriptor, not the path, so the answer describes the file that was opened even if
  // the name has since been given to another.
  if (::fstat(fd, &info) != 0) {
    const io_error error = last_error();
    ::close(fd);
    return error;
  }
  found = node_of(info);
  file = fd;
  return {};
}

io_error read_some(handle file, char* into, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t done = ::read(static_cast<int>(file), into, size);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return last_error();
    got = static_cast<std::size_t>(done);
    return {};
  }
}

io_error create_new(const std::string& path, std::optional<unsigned> mode, handle& file, bool& clash) {
  // 0666 less the umask, as any file the user makes, unless the mode is given.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    clash = errno == EEXIST;
    return last_error();
  }
  // The umask would take bits away from a mode passed to open, so a given mode is set afterwards.
  // If that fails, the new file is removed again and nothing is left at the path.
  if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) {
    const io_error error = last_error();
    ::close(fd);
    ::unlink(path.c_str());
    return error;
  }
  file = fd;
  return {};
}

io_error write_all(handle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(static_cast<int>(file), bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return last_error();
    // A write may take fewer bytes than it was given: when 4 of 10 go out, the next round starts
    // at the fifth.
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return {};
}

// The descriptor is closed even when fsync fails, and the first failure is the one returned.
io_error sync_and_close(handle file) {
  io_error error;
  if (::fsync(static_cast<int>(file)) != 0) error = last_error();
  if (::close(static_cast<int>(file)) != 0 && !error) error = last_error();
  return error;
}

void close(handle file) { ::close(static_cast<int>(file)); }

io_error hard_link(const std::string& existing, const std::string& path, bool& clash,
                   bool& unsupported) {
  // linkat without AT_SYMLINK_FOLLOW names the link itself, never the file it points to.
  if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, path.c_str(), 0) == 0) return {};
  const int code = errno;
  // Both flags are set only on a failure, and the error is returned beside them.
  clash = code == EEXIST;
  unsupported = code == EPERM || code == EXDEV || code == EOPNOTSUPP || code == EMLINK || code == ENOSYS;
  return error_of(code);
}

io_error rename_over(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? io_error{} : last_error();
}

io_error remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? io_error{} : last_error();
}

// An fsync of a file need not cover its name in the folder, so a rename is pushed to the disk
// here. Failures are not reported.
void sync_folder(const std::string& folder) {
  const int directory = ::open(directory_of(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  ::fsync(directory);
  ::close(directory);
}

// The list includes "." and "..", in the order readdir gives; a folder that cannot be opened gives
// an empty list.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(directory_of(folder).c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
  ::closedir(directory);
  return names;
}

struct termination_held::saved {
  sigset_t before;
};

termination_held::termination_held() : saved_(std::make_unique<saved>()) {
  const sigset_t set = termination_set();
  ::sigprocmask(SIG_BLOCK, &set, &saved_->before);
}

// Restores the saved mask and does not simply unblock, which lets holds nest: an inner one puts
// back a mask that still blocks the signals. A signal that came meanwhile is delivered once the
// outermost hold ends.
termination_held::~termination_held() { ::sigprocmask(SIG_SETMASK, &saved_->before, nullptr); }

void remove_at_termination(char* const* paths, std::size_t count) {
  // The static initialiser runs once, so a later call with another array changes nothing. The
  // array must stay valid until the process ends, and it is stored before any handler is
  // installed.
  static const bool installed = [&] {
    removed_paths = paths;
    removed_count = count;
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    action.sa_mask = termination_set();
    for (const int sig : termination_signals) {
      struct sigaction old {};
      // A signal the caller chose to ignore (nohup) stays ignored.
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      ::sigaction(sig, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

namespace {

// The folder itself is locked: no lock file is left in it.
class flock_hold final : public folder_hold {
 public:
  explicit flock_hold(int fd) : fd_(fd) {}
  ~flock_hold() override { ::close(fd_); }
  bool try_lock(io_error& error) override {
    // LOCK_NB makes a taken lock return at once, which gives false with the error left alone. The
    // lock belongs to this open of the folder, so a second hold in the same process is refused
    // too.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) error = last_error();
    return false;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<folder_hold> open_folder_hold(const std::string& folder, io_error& error) {
  // Only opens the folder; the lock is taken in try_lock. O_DIRECTORY turns a path to something
  // else into not_a_folder.
  const int fd = ::open(directory_of(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = last_error();
    return nullptr;
  }
  return std::make_unique<flock_hold>(fd);
}

}  // namespace file_calls
