// Platform layer - kiro-import's files on POSIX systems: descriptors, flock, links and renames.
#include "platform/import_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Reads import input through descriptors and swaps files in a folder by renaming temporaries that
// were written beside their targets. A swap runs from make_temporary and finish, through steps
// queued by replace, to commit, which links the old targets under spare names before the first
// rename so that it can go back. Each temporary is listed twice: in the pair's own `made`, for its
// destructor, and in the process-wide `temporaries`, for the signal handler. Both lists must
// change together, which is why names leave them through forget. Failures travel as an io_error
// built from errno.
io_error error_of(int code) {
  switch (code) {
    case 0: return {io_fault::other, "?"};
    case ENOENT: return {io_fault::missing, {}};
    case EACCES:
    case EPERM: return {io_fault::not_permitted, {}};
    case ENOTDIR: return {io_fault::not_a_folder, {}};
    case EISDIR: return {io_fault::is_a_folder, {}};
    case ENOSPC:
    case EDQUOT: return {io_fault::no_space, {}};
    case EROFS: return {io_fault::read_only, {}};
    case EFBIG: return {io_fault::too_large, {}};
    case ENOMEM: return {io_fault::no_memory, {}};
    default: return {io_fault::other, std::strerror(code)};
  }
}

// Call it straight after the failing call, since a later one may overwrite errno.
io_error last_error() { return error_of(errno); }

// The temporary files of this process, removed by the termination signals'
// handler. Changed only while those signals are blocked.
constexpr int most_temporaries = 16;
// A fixed array of plain C strings, because a signal handler cannot safely walk a container that
// allocates. Four sources and four undo names held at once would take 8 of the 16 slots.
char* temporaries[most_temporaries] = {};

const int termination_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : termination_signals) sigaddset(&set, sig);
  return set;
}

// Holds off the termination signals while it lives.
struct signals_held {
  // The mask as it was, not an unblocked one, is put back, so these nest: forget() inside commit()
  // blocks again through untrack() and leaves the signals still blocked.
  sigset_t before;
  signals_held() {
    const sigset_t set = termination_set();
    ::sigprocmask(SIG_BLOCK, &set, &before);
  }
  ~signals_held() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
};

// Calls only async-signal-safe functions. The signal is blocked while its handler runs, so the
// raise stays pending and ends the process with the default action on return, and the parent sees
// death by that signal.
extern "C" void remove_temporaries_and_end(int sig) {
  for (char* path : temporaries)
    if (path != nullptr) ::unlink(path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_handler() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    // Another termination signal waits while the handler is removing files.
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

// False when every slot is taken or strdup fails; the caller must then delete the file itself, as
// nothing else knows of it.
bool track(const std::string& path) {
  signals_held held;
  for (char*& slot : temporaries)
    if (slot == nullptr) {
      slot = ::strdup(path.c_str());
      return slot != nullptr;
    }
  return false;
}

void untrack(const std::string& path) {
  signals_held held;
  for (char*& slot : temporaries)
    if (slot != nullptr && path == slot) {
      std::free(slot);
      slot = nullptr;
    }
}

// A write may take only part: of 10 bytes with 6 taken, the loop goes round with the last 4. Empty
// input succeeds without a write.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

// An empty folder means the current one. Elsewhere paths are plain `folder + name`, so a folder
// that is not empty must end in a slash: "tt/" gives "tt/kiro.chn", but "tt" would give
// "ttkiro.chn".
std::string directory_of(const std::string& folder) { return folder.empty() ? "." : folder; }

}  // namespace

int open_guide(const std::string& path, io_error& error) {
  // A duplicate of standard input, so closing the result leaves descriptor 0 open.
  const int fd = path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                             : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) error = last_error();
  return fd;
}

void close_guide(int fd) { ::close(fd); }

io_error last_system_error() { return last_error(); }

file_kind regular_file_at(const std::string& path) {
  file_kind kind;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    // Nothing there is an answer, not a fault: `exists` stays false and `error` empty.
    if (errno != ENOENT) kind.error = last_error();
    return kind;
  }
  // For a link, stat overwrites `info` with what it points to, and the tests below then judge the
  // target.
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
    kind.error = errno == ENOENT ? io_error{io_fault::dangling_link, {}} : last_error();
    return kind;
  }
  if (S_ISDIR(info.st_mode))
    kind.error = {io_fault::is_a_folder, {}};
  else if (!S_ISREG(info.st_mode))
    kind.error = {io_fault::not_regular, {}};
  else
    kind.exists = true;
  return kind;
}

// The bytes of the open file `fd`, a regular file of at most `limit` bytes.
static regular_bytes read_open_file(int fd, std::size_t limit, mode_t* mode = nullptr) {
  // Takes over `fd` and closes it on every path; callers must not close it again.
  regular_bytes result;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = last_error();
  } else if (S_ISDIR(info.st_mode)) {
    result.error = {io_fault::is_a_folder, {}};
  } else if (!S_ISREG(info.st_mode)) {
    result.error = {io_fault::not_regular, {}};
  } else if (static_cast<unsigned long long>(info.st_size) > limit) {
    result.error = {io_fault::too_large, {}};
  } else {
    // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
    if (mode != nullptr) *mode = info.st_mode & 07777;
    char piece[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result.error = last_error();
        break;
      }
      if (got == 0) break;
      // The size was checked above, but the file can grow while it is read. With a limit of
      // 100000, a first piece of 65536 fits and a second of 40000 makes 105536, which is too
      // large.
      if (result.bytes.size() + static_cast<std::size_t>(got) > limit) {
        result.error = {io_fault::too_large, {}};
        break;
      }
      result.bytes.append(piece, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  if (result.error) result.bytes.clear();
  return result;
}

regular_bytes read_regular_file(const std::string& path, std::size_t limit) {
  // Non-blocking, so that a FIFO put in its place does not hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    regular_bytes result;
    // ENOENT also comes from a link to nothing, so the path is looked at again to tell the two
    // apart.
    result.error = errno == ENOENT ? regular_file_at(path).error : last_error();
    if (!result.error) result.error = {io_fault::missing, {}};
    return result;
  }
  return read_open_file(fd, limit);
}

struct folder_lock::state {
  int fd = -1;
};

folder_lock::folder_lock(const std::string& folder, std::chrono::milliseconds wait, io_error& error)
    : state_(std::make_unique<state>()) {
  // The folder itself is locked: no lock file is left in it.
  state_->fd = ::open(directory_of(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state_->fd < 0) {
    error = last_error();
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Tries at once, then every 50 ms, so even a wait of zero gets one attempt. With a wait of 120
  // ms the tries fall at about 0, 50, 100 and 150 ms, and the last one reports busy.
  while (::flock(state_->fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = last_error();
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = {io_fault::busy, {}};
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

folder_lock::~folder_lock() {
  // Closing the descriptor releases the lock. After a failed wait it is open without the lock and
  // is closed just the same.
  if (state_->fd >= 0) ::close(state_->fd);
}

void remove_leftover_temporaries(const std::string& folder) {
  DIR* directory = ::opendir(directory_of(folder).c_str());
  if (directory == nullptr) return;
  // Names are collected first, so the folder does not change while readdir walks it.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory))
    if (is_temporary_name(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(directory);
  for (const auto& name : names) {
    struct stat info {};
    const std::string path = folder + name;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(path.c_str());
  }
}

struct new_pair::state {
  std::string folder;
  std::vector<std::string> made;  // temporary files still there
  struct step {
    std::string name, source;
  };
  std::vector<step> steps;

  // A new, empty temporary file for `name`, tracked; -1 with `error` set.
  int make_temporary(const std::string& name, std::string& path, io_error& error) {
    install_handler();
    // Beside the target, so the later rename stays within one file system. The six X's are filled
    // in by mkostemp.
    path = folder + "." + name + ".XXXXXX";
    int fd = -1;
    {
      signals_held held;  // so the handler never misses a file just made
      fd = ::mkostemp(path.data(), O_CLOEXEC);
      if (fd < 0) {
        error = last_error();
        return -1;
      }
      if (!track(path)) {
        ::close(fd);
        ::unlink(path.c_str());
        error = {io_fault::no_memory, {}};
        return -1;
      }
    }
    made.push_back(path);
    return fd;
  }

  void remove(const std::string& path) {
    ::unlink(path.c_str());
    forget(path);
  }

  // Stops tracking a name without deleting it, for one that was renamed away or must outlive this
  // object.
  void forget(const std::string& path) {
    untrack(path);
    std::erase(made, path);
  }

  // Fills the file `fd`, synced; removes it on a failure.
  bool finish(int fd, const std::string& path, std::string_view bytes, mode_t mode, io_error& error) {
    // The mode is set with fchmod, which the umask does not alter. The error is taken before close
    // can change errno.
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = last_error();
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = last_error();
    }
    if (!ok) remove(path);
    return ok;
  }

  std::string copy_of(const std::string& name, std::size_t limit, io_error& error) {
    const std::string from = folder + name;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (in < 0) {
      // O_NOFOLLOW makes open fail with ELOOP on a symbolic link, which is never copied as if it
      // were its target.
      error = errno == ELOOP ? io_error{io_fault::not_regular, {}} : last_error();
      return {};
    }
    mode_t mode = 0600;
    const regular_bytes read = read_open_file(in, limit, &mode);
    if (read.error) {
      error = read.error;
      return {};
    }
    std::string path;
    const int fd = make_temporary(name, path, error);
    if (fd < 0) return {};
    return finish(fd, path, read.bytes, mode, error) ? path : std::string();
  }

  std::string keep(const std::string& name, std::size_t copy_limit, io_error& error) {
    std::string path;
    const int fd = make_temporary(name, path, error);
    if (fd < 0) return {};
    ::close(fd);
    // The name mkstemp chose, for a link made without following the one at `name`.
    ::unlink(path.c_str());
    if (::linkat(AT_FDCWD, (folder + name).c_str(), AT_FDCWD, path.c_str(), 0) == 0) return path;
    // Saved because forget() makes calls that may change errno.
    const int code = errno;
    forget(path);
    // These codes mean that a hard link cannot be made here, so a copy is tried under a fresh
    // temporary name. Others, such as a missing `name`, go back to the caller.
    if (code == EPERM || code == EXDEV || code == EOPNOTSUPP || code == EMLINK || code == ENOSYS)
      return copy_of(name, copy_limit, error);
    error = error_of(code);
    return {};
  }
};

new_pair::new_pair(std::string folder) : state_(std::make_unique<state>()) {
  state_->folder = std::move(folder);
}

new_pair::~new_pair() {
  // Walks a copy, since remove() erases from `made`.
  for (const auto& path : std::vector<std::string>(state_->made)) state_->remove(path);
}

std::string new_pair::write(const std::string& name, std::string_view bytes, io_error& error) {
  std::string path;
  const int fd = state_->make_temporary(name, path, error);
  if (fd < 0) return {};
  // mkstemp makes the file private; a timetable is as readable as any file the user makes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022, 0666 becomes 0644.
  return state_->finish(fd, path, bytes, 0666 & ~mask, error) ? path : std::string();
}

std::string new_pair::keep(const std::string& name, std::size_t copy_limit, io_error& error) {
  return state_->keep(name, copy_limit, error);
}

void new_pair::replace(const std::string& name, std::string source) {
  state_->steps.push_back({name, std::move(source)});
}

new_pair::outcome new_pair::commit() {
  outcome result;
  // Each target that is there now gets a second name first, which undoes its step.
  std::vector<std::string> undo(state_->steps.size());
  for (std::size_t i = 0; i < state_->steps.size(); ++i) {
    struct stat info {};
    const std::string target = state_->folder + state_->steps[i].name;
    if (::lstat(target.c_str(), &info) != 0) {
      // An empty undo entry records that there was no target, so going back means deleting
      // whatever the step put there.
      if (errno == ENOENT) continue;
      result.error = last_error();
      return result;
    }
    undo[i] = state_->keep(state_->steps[i].name, static_cast<std::size_t>(info.st_size), result.error);
    // No target has been touched yet. Undo names already made stay in `made` and go with the
    // object.
    if (undo[i].empty()) return result;
  }

  signals_held held;
  // Counts finished steps. If the third of four fails, `done` is 2, and the loop below undoes
  // steps 1 and 0 but not the failed one.
  std::size_t done = 0;
  for (; done < state_->steps.size(); ++done) {
    const auto& step = state_->steps[done];
    const std::string target = state_->folder + step.name;
    // A file to be removed that is already gone counts as removed.
    const bool ok = step.source.empty()
                        ? ::unlink(target.c_str()) == 0 || errno == ENOENT
                        : ::rename(step.source.c_str(), target.c_str()) == 0;
    if (!ok) {
      result.error = last_error();
      break;
    }
    // The rename used up the temporary name, so it must leave both lists.
    if (!step.source.empty()) state_->forget(step.source);
  }
  if (result.error) {
    while (done-- > 0) {
      const std::string target = state_->folder + state_->steps[done].name;
      const bool ok = undo[done].empty() ? ::unlink(target.c_str()) == 0 || errno == ENOENT
                                         : ::rename(undo[done].c_str(), target.c_str()) == 0;
      if (!ok) {
        result.undone = false;
        // What is left is the only copy of what was there: it stays.
        for (const auto& path : undo) state_->forget(path);
        return result;
      }
      state_->forget(undo[done]);
    }
  }
  // After a success this drops the old files' spare names; after a rollback, those not already
  // moved back.
  for (const auto& path : undo)
    if (!path.empty()) state_->remove(path);
  if (!result.error) {
    // Syncing the folder makes the renames themselves last through a crash. It is best effort: a
    // failure here does not change the outcome, as the swap is already done.
    const int directory = ::open(directory_of(state_->folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      ::fsync(directory);
      ::close(directory);
    }
  }
  return result;
}
