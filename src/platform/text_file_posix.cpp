// Platform layer - reading a file's bytes on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/text_file.h"

file_bytes read_file(const std::string& path) {
  file_bytes result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.status = file_status::open_failed;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    result.status = file_status::open_failed;
    return result;
  }
  // The size is only a hint: the file may grow or shrink while it is read.
  std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 65536;
  std::size_t used = 0;
  try {
    result.bytes.resize(capacity);
    for (;;) {
      if (used == result.bytes.size()) result.bytes.resize(result.bytes.size() * 2);
      const ssize_t got = ::read(fd, result.bytes.data() + used, result.bytes.size() - used);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        result.status = file_status::read_failed;
        break;
      }
      used += static_cast<std::size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    // A file larger than the memory there is cannot be read, which is that
    // file's failure, not a crash.
    result.status = file_status::read_failed;
    std::string().swap(result.bytes);
    used = 0;
  }
  ::close(fd);
  result.bytes.resize(used);
  return result;
}
