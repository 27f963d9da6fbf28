// Platform layer - kiro-import's guide on POSIX systems: a descriptor for zlib.
#include "platform/import_files.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_calls.h"

int open_guide(const std::string& path, io_error& error) {
  const int fd = path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                             : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) error = file_calls::last_error();
  return fd;
}

void close_guide(int fd) { ::close(fd); }

io_error last_system_error() { return file_calls::last_error(); }
