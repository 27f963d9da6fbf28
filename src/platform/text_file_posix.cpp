// Platform layer - reading a file's bytes on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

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

constexpr std::size_t first_piece = 64 * 1024;
constexpr std::size_t largest_piece = 4 * 1024 * 1024;

// What a file that shrinks under its mapping makes the program say; see
// set_lost_data_message. Each mapping in use keeps the message that was the
// latest when it was made, so a fault in its pages names its own file
// whatever the program is doing by then.
struct lost_data_message {
  char text[1024];
  volatile sig_atomic_t length = 0;

  void set(std::string_view message) {
    length = 0;
    const std::size_t kept = std::min(message.size(), sizeof text);
    std::memcpy(text, message.data(), kept);
    length = static_cast<sig_atomic_t>(kept);
  }
};
lost_data_message latest_message;

struct mapping_message {
  const char* volatile start = nullptr;  // null: a free slot
  std::size_t size = 0;
  lost_data_message message;
};
// A program maps its two files at a time; a mapping beyond these gets the
// latest message when it faults.
mapping_message mapping_messages[8];

mapping_message* take_mapping_slot(const char* start, std::size_t size) {
  for (mapping_message& slot : mapping_messages) {
    if (slot.start != nullptr) continue;
    slot.size = size;
    slot.message.set(std::string_view(latest_message.text,
                                      static_cast<std::size_t>(latest_message.length)));
    slot.start = start;
    return &slot;
  }
  return nullptr;
}

const lost_data_message& message_for(const void* address) {
  const auto* const at = static_cast<const char*>(address);
  for (const mapping_message& slot : mapping_messages) {
    const char* const start = slot.start;
    if (start != nullptr && at >= start && at < start + slot.size && slot.message.length > 0)
      return slot.message;
  }
  return latest_message;
}

void on_lost_data(int signal, siginfo_t* info, void*) {
  // BUS_ADRERR is a mapped page that no longer has a file beneath it; with no
  // message to give, the signal ends the program as it would have.
  if (info != nullptr && info->si_code == BUS_ADRERR) {
    const lost_data_message& message = message_for(info->si_addr);
    if (message.length > 0) {
      const ssize_t ignored =
          ::write(STDERR_FILENO, message.text, static_cast<std::size_t>(message.length));
      static_cast<void>(ignored);
      ::_exit(1);
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void guard_mappings() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = on_lost_data;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  static_cast<void>(installed);
}

// A regular file's bytes, mapped rather than copied: the system's own pages of
// it, neither zeroed nor copied first, which for a large timetable saves more
// than the rest of reading it. The mapping is looked at a piece at a time, so
// nothing after the end is touched. Nothing when the file cannot be mapped.
std::optional<file_data> mapped_data(const open_file& file, std::size_t limit,
                                     const data_end& end) {
  if (file.size == 0) return std::nullopt;
  // One byte past the limit tells a file of exactly `limit` bytes from a larger one.
  const std::size_t mapped = std::min(file.size, limit + 1);
  void* const start = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (start == MAP_FAILED) return std::nullopt;
  guard_mappings();
  file_data data;
  mapping_message* const slot = take_mapping_slot(static_cast<const char*>(start), mapped);
  data.storage = std::shared_ptr<const char[]>(
      static_cast<const char*>(start), [mapped, slot](const char* bytes) {
        if (slot != nullptr) slot->start = nullptr;
        ::munmap(const_cast<char*>(bytes), mapped);
      });
  const std::string_view all(static_cast<const char*>(start), mapped);
  std::size_t seen = 0, piece = first_piece;
  while (seen < mapped) {
    seen = std::min(mapped, seen + piece);
    piece = std::min(piece * 2, largest_piece);
    const std::size_t kept = end(all.substr(0, seen));
    if (kept != std::string_view::npos) {
      data.bytes = all.substr(0, std::min(kept, seen));
      return data;
    }
  }
  if (mapped > limit) {
    file_data too_large;
    too_large.status = file_status::too_large;
    return too_large;
  }
  data.bytes = all;
  return data;
}

}  // namespace

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void set_lost_data_message(std::string_view message) { latest_message.set(message); }

file_data read_file_data(const std::string& path, std::size_t limit, const data_end& end) {
  const open_file file(path);
  if (!file.usable()) {
    file_data failed;
    failed.status = file.denied ? file_status::access_denied : file_status::open_failed;
    return failed;
  }
  if (std::optional<file_data> mapped = mapped_data(file, limit, end)) return *std::move(mapped);
  // The size is only a hint: the file may grow or shrink while it is read.
  return read_pieces([&](char* into, std::size_t size) { return file.read_some(into, size); },
                     file.size, limit, end);
}
