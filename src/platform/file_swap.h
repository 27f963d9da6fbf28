// Platform layer - files read whole and files put in place, whole or not at all.
//
// Paths are byte strings in the system's own form (UTF-8 on Windows). A failure
// comes back as a kind the caller puts in words, with the system's own words
// for a kind it has no name for. Written once over each system's calls
// (file_calls.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class io_fault {
  none,
  missing,          // no such file or folder
  not_permitted,    // permission denied, or the file is immutable
  not_a_folder,     // a part of the path is not a folder
  is_a_folder,      // a folder where a file was wanted
  not_regular,      // a device, a FIFO or a socket where a file was wanted
  dangling_link,    // a symbolic link to nothing
  no_space,         // the disk or the quota is full
  read_only,        // a read-only file system
  too_large,        // beyond the size asked for
  no_memory,
  busy,             // the folder's lock stayed taken
  other,            // see io_error::words
};

struct io_error {
  io_fault fault = io_fault::none;
  std::string words;  // the system's own description, for io_fault::other
  explicit operator bool() const { return fault != io_fault::none; }
};

// What is at `path`, not following a last symbolic link to a file: a regular
// file, a link to one (both `exists`), nothing, or a fault (a folder, a
// device, a FIFO, a dangling link).
struct file_kind {
  bool exists = false;
  io_error error;
};
file_kind regular_file_at(const std::string& path);

// The part of a file from `offset` to its end, `size`, as it was when read:
// new_pair::write copies it without holding it in memory.
struct file_rest {
  std::string path;
  std::uint64_t offset = 0, size = 0;
  bool empty() const { return offset >= size; }
};

// Says, after each piece read, where the data that matters ends: given all the
// bytes so far, the length to keep, or npos to read on.
using bytes_end = std::function<std::size_t(std::string_view bytes_so_far)>;

// The bytes of the regular file at `path` (through a link), opened so that a
// FIFO or a device is refused rather than read; at most `limit` bytes, more is
// too_large. A file that is not there is `missing`. With `end`, reading stops
// at the piece where `end` finds the data's end, which must come within
// `limit` bytes: `bytes` holds what was read (the data and a little more),
// `rest` what was not.
struct regular_bytes {
  std::string bytes;
  file_rest rest;
  io_error error;
};
regular_bytes read_regular_file(const std::string& path, std::size_t limit, const bytes_end& end = {});

// Holds a folder for one import at a time; released when it goes. Other
// programs that lock the folder the same way (flock(1) on POSIX) take turns
// with it.
class folder_lock {
 public:
  // Waits up to `wait` for the folder; `error` is busy once that has passed.
  folder_lock(const std::string& folder, std::chrono::milliseconds wait, io_error& error);
  ~folder_lock();
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

// Puts right what an import killed part way left in `folder`: a commit that
// had begun is carried to its end (its journal, named by is_journal_name, says
// what was left to do), then its temporary files, named as those of new_pair
// below, are removed. Call it only while holding the lock.
void remove_leftover_temporaries(const std::string& folder);

// Whether `name` is one that new_pair gives a temporary file: ".kiro.chn.",
// ".kiro.prg.", ".kiro.chn~." or ".kiro.prg~." and six letters or digits.
bool is_temporary_name(std::string_view name);

// The journal of a commit of more than one file while it runs: ".kiro.swap".
bool is_journal_name(std::string_view name);

// One replacement of files in a folder (the pair, or a single file). Each file
// is written beside its target first; commit() then moves them all into place
// in the order given, or none. Whatever is still temporary goes when the
// object goes, and also when SIGINT, SIGTERM or SIGHUP ends the program before
// that (on Windows, Ctrl+C or the console closing); a commit of more than one
// file that is killed outright is finished by remove_leftover_temporaries.
class new_pair {
 public:
  explicit new_pair(std::string folder);
  ~new_pair();
  new_pair(const new_pair&) = delete;
  new_pair& operator=(const new_pair&) = delete;

  // Writes `bytes`, then the file part `then` (a piece at a time, as it is
  // now), to a new temporary file for `name` (kiro.chn, say), synced to disk,
  // with the permission bits `mode`, or as readable as any file the user
  // makes. Returns its path, or "" with `error` set.
  std::string write(const std::string& name, std::string_view bytes, io_error& error,
                    std::optional<unsigned> mode = std::nullopt, const file_rest& then = {});

  // A second name for the file `name` as it is now (a link to it when it is a
  // link, never the file it points to), for commit() to give it later.
  // Returns its path, or "" with `error` set. The folder's file system may
  // lack hard links: then a copy, made only of a regular file of at most
  // `copy_limit` bytes, with its mode.
  std::string keep(const std::string& name, std::size_t copy_limit, io_error& error);

  // `name` is to become the file at `source` (from write() or keep()), or to
  // go when `source` is empty.
  void replace(const std::string& name, std::string source);

  // Carries out the replacements in order, with the termination signals held
  // off until it is done. On a failure, those already made are undone in
  // reverse, so the folder is as it was; `undone` says whether that worked,
  // and when it did not, `left` names (in the folder) the second names that
  // still hold what the targets were. `after_step`, for tests, is called after
  // each replacement made, with its number.
  struct outcome {
    io_error error;
    bool undone = true;
    std::vector<std::string> left;
  };
  outcome commit(const std::function<void(std::size_t)>& after_step = {});

 private:
  struct state;
  std::unique_ptr<state> state_;
};
