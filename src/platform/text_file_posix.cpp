// Platform layer - reading a file's bytes on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_pieces.h"
#include "platform/text_file.h"

namespace {

// An open descriptor, closed when it goes.
struct open_file {
  int fd = -1;
  std::size_t size = 0;  // of a regular file; 0 when it is not one
  bool is_directory = false;
  bool denied = false;  // the user may not read it

  explicit open_file(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    denied = fd < 0 && errno == EACCES;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      close_now();
      return;
    }
    is_directory = S_ISDIR(info.st_mode);
    if (S_ISREG(info.st_mode) && info.st_size > 0) size = static_cast<std::size_t>(info.st_size);
  }
  ~open_file() { close_now(); }
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;

  bool usable() const { return fd >= 0 && !is_directory; }

  long read_some(char* into, std::size_t size_wanted) const {
    for (;;) {
      const ssize_t got = ::read(fd, into, size_wanted);
      if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
  }

  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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
