// Platform layer - the few calls on files that the swap (file_swap.cpp) is written over; each system gives them.
//
// Paths are byte strings in the system's own form (UTF-8 on Windows). Each call
// that can fail returns the failure as an io_error, none when it worked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_swap.h"

namespace file_calls {

// An open file: a descriptor on POSIX, a HANDLE on Windows; -1 when none.
using handle = std::intptr_t;
constexpr handle no_handle = -1;

// What is at a path, or what an open handle is.
struct node {
  enum class kind { none, regular, link, folder, other } is = kind::none;
  std::uint64_t size = 0;
  unsigned mode = 0;  // permission bits; on Windows 0444 for a read-only file, else 0666
  std::uint64_t device = 0, index = 0;  // the file itself, whatever its name
};

// The failure of the system call that failed last (errno, or GetLastError).
io_error last_error();

// What is at `path`, through a last symbolic link when `follow` (a dangling one
// is then dangling_link). Nothing there is kind::none, not an error.
io_error node_at(const std::string& path, bool follow, node& found);

// The path the symbolic link at `path` names, taken from the link's folder
// when it is relative.
io_error link_target(const std::string& path, std::string& target);

// Opens `path` for reading, through a last link only when `follow` (otherwise a
// link is not_regular), without blocking on a FIFO; `found` is what it opened.
io_error open_to_read(const std::string& path, bool follow, handle& file, node& found);

// Reads up to `size` bytes; `got` is 0 at the end.
io_error read_some(handle file, char* into, std::size_t size, std::size_t& got);

// Makes a new file at `path` for writing, never one that is there (then
// `clash`), with the permission bits `mode`, or as any file the user makes.
io_error create_new(const std::string& path, std::optional<unsigned> mode, handle& file, bool& clash);

io_error write_all(handle file, std::string_view bytes);

// Pushes the file to the disk and closes it; closes it on a failure too.
io_error sync_and_close(handle file);
void close(handle file);

// A second name `path` for the file at `existing` (the link itself when it is
// one). `clash` when `path` is taken, `unsupported` when the file system has no
// hard links.
io_error hard_link(const std::string& existing, const std::string& path, bool& clash,
                   bool& unsupported);

// Renames `from` over `to`, replacing what is there.
io_error rename_over(const std::string& from, const std::string& to);

// Removes the file at `path`; nothing there is no error.
io_error remove(const std::string& path);

// Pushes the folder's entries to the disk; "" is the current folder.
void sync_folder(const std::string& folder);

// The names in `folder` ("" is the current folder).
std::vector<std::string> names_in(const std::string& folder);

// Holds off the termination signals (on Windows, Ctrl+C and the console
// closing) while it lives; holds nest.
class termination_held {
 public:
  termination_held();
  ~termination_held();
  termination_held(const termination_held&) = delete;
  termination_held& operator=(const termination_held&) = delete;

 private:
  struct saved;
  std::unique_ptr<saved> saved_;
};

// From the first call on, a termination (as above) removes each path in
// `paths` that is not null, then ends the program as it would have ended. The
// array is changed only under a termination_held.
void remove_at_termination(char* const* paths, std::size_t count);

// A folder's lock for one process at a time, which other programs share
// (flock(1) on POSIX); held from a try_lock that returns true until it goes.
class folder_hold {
 public:
  virtual ~folder_hold() = default;
  // Takes the lock if it is free; false when it is taken or `error` is set.
  virtual bool try_lock(io_error& error) = 0;
};
std::unique_ptr<folder_hold> open_folder_hold(const std::string& folder, io_error& error);

}  // namespace file_calls
