// Platform layer - kiro-import's guide on Windows: a C runtime descriptor on a handle, for zlib.
#include "platform/import_files.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "platform/file_calls.h"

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
  file_calls::handle file = file_calls::no_handle;
  file_calls::node found;
  error = file_calls::open_to_read(path, true, file, found);
  if (error) return -1;
  const int fd = _open_osfhandle(file, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = {io_fault::other, std::strerror(errno)};
    file_calls::close(file);
    return -1;
  }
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
