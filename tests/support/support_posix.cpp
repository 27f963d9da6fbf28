// Test helpers - the parts that touch a POSIX system.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "support.h"

// Gives the tests their hold on a POSIX system: scratch folders, node kinds and modes, special
// files, the time zone, and children that end in chosen ways. run_child forks, runs the named work
// in the copy and returns the raw waitpid status, which ended_outright and ended_by then take
// apart, so it must reach them undecoded. set_creation_mask and put_tz change state of the whole
// process, and a child forked later inherits it.
std::string make_scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kiro-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string running_program_folder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

char folder_separator() { return '/'; }

bool xml_reader_is_xmllite() { return false; }

bool under_wine() { return false; }

bool make_unreadable(const std::string& path) {
  // errno is looked at only after a failed open, so a close cannot have changed it; a missing file
  // (ENOENT) does not count as refused.
  const auto refused = [&path] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) ::close(fd);
    return fd < 0 && errno == EACCES;
  };
  if (::chmod(path.c_str(), 0) == 0 && refused()) return true;
  // Root reads any file of its own; a write-only setting of the kernel's it may not.
  ::unlink(path.c_str());
  return ::symlink("/proc/sys/vm/drop_caches", path.c_str()) == 0 && refused();
}

node_kind node_at_path(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, so a link whose target is gone is still "link".
  if (::lstat(path.c_str(), &info) != 0) return {"none", std::nullopt};
  const char* kind = S_ISREG(info.st_mode) ? "file" : S_ISLNK(info.st_mode) ? "link" : "other";
  // 07777 drops the file type and keeps the set-ID and sticky bits with the permissions: 0100644
  // gives 0644.
  return {kind, static_cast<int>(info.st_mode & 07777)};
}

bool has_file_modes() { return true; }

int set_creation_mask(int mask) { return static_cast<int>(::umask(static_cast<mode_t>(mask))); }

bool make_device(const std::string& path, int major, int minor) {
  return ::getuid() == 0 &&
         ::mknod(path.c_str(), S_IFCHR | 0666,
                 makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor))) == 0;
}

bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool tz_applies() { return true; }

// tzset makes the C library take up the changed variable at once.
void put_tz(const std::optional<std::string>& tz) {
  if (tz)
    ::setenv("TZ", tz->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

int run_child(const char* name, const std::string& argument) {
  // Looked up before the fork, so an unknown name throws in the parent and starts no child.
  const child_work work = child_work_named(name);
  if (work == nullptr) throw std::runtime_error(std::string("no child work ") + name);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Work that returns ends in _exit, which neither runs the parent's exit handlers in the copy
    // nor flushes its buffered output a second time.
    work(argument);
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
  return status;
}

void end_outright() {
  ::raise(SIGKILL);
  ::_exit(1);  // not reached: SIGKILL cannot be caught
}

bool ended_outright(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

std::vector<termination_request> termination_requests() {
  return {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
}

void request_termination(int request) { ::raise(request); }

bool ended_by(int status, int request) { return WIFSIGNALED(status) && WTERMSIG(status) == request; }
