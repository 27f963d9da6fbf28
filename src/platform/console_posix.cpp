// Platform layer - standard output and standard error on POSIX systems.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"

namespace {

// Large enough that a long listing costs few system calls, small enough that
// the listing is never held whole.
constexpr std::size_t buffer_size = 64 * 1024;

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

}  // namespace

struct console_stream::state {
  int fd;
  std::string buffer;
  bool failed = false;

  void drain() {
    if (!failed && !write_all(fd, buffer)) failed = true;
    buffer.clear();
  }
};

console_stream::console_stream(console_channel channel)
    : state_(new state{channel == console_channel::out ? STDOUT_FILENO : STDERR_FILENO, {}}) {
  state_->buffer.reserve(buffer_size);
}

console_stream::~console_stream() { flush(); }

void console_stream::write(std::string_view text) {
  if (state_->buffer.size() + text.size() > buffer_size) state_->drain();
  if (text.size() >= buffer_size) {
    if (!state_->failed && !write_all(state_->fd, text)) state_->failed = true;
    return;
  }
  state_->buffer.append(text);
}

bool console_stream::flush() {
  state_->drain();
  return !state_->failed;
}
