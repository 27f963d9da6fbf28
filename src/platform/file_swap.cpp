// Platform layer - reading files whole and putting files in place, once for every system, over file_calls.h.
#include "platform/file_swap.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "platform/file_calls.h"

namespace fc = file_calls;

namespace {

// The temporary files of this process, removed at a termination. Changed only
// under a termination_held.
constexpr std::size_t most_temporaries = 16;
char* temporaries[most_temporaries] = {};

bool track(const std::string& path) {
  fc::remove_at_termination(temporaries, most_temporaries);
  const fc::termination_held held;
  for (char*& slot : temporaries)
    if (slot == nullptr) {
      slot = ::strdup(path.c_str());
      return slot != nullptr;
    }
  return false;
}

void untrack(const std::string& path) {
  const fc::termination_held held;
  for (char*& slot : temporaries)
    if (slot != nullptr && path == slot) {
      std::free(slot);
      slot = nullptr;
    }
}

// Six letters and digits for a temporary's name; a clash is settled by trying again.
std::string six_characters() {
  static std::mt19937_64 state = [] {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^
                           static_cast<std::uint64_t>(now));
  }();
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (int i = 0; i < 6; ++i) text += letters[state() % 62];
  return text;
}

// The bytes of the open file at `path`, a regular file of at most `limit`
// bytes before `end` finds its end; closes it.
regular_bytes read_open_file(fc::handle file, const fc::node& found, const std::string& path,
                             std::size_t limit, const bytes_end& end = {}) {
  regular_bytes result;
  if (found.is == fc::node::kind::folder) {
    result.error = {io_fault::is_a_folder, {}};
  } else if (found.is != fc::node::kind::regular) {
    result.error = {io_fault::not_regular, {}};
  } else if (found.size > limit && !end) {
    result.error = {io_fault::too_large, {}};
  } else {
    char piece[64 * 1024];
    for (;;) {
      std::size_t got = 0;
      result.error = fc::read_some(file, piece, sizeof piece, got);
      if (result.error || got == 0) break;
      if (result.bytes.size() + got > limit) {
        result.error = {io_fault::too_large, {}};
        break;
      }
      result.bytes.append(piece, got);
      if (end && end(result.bytes) != std::string_view::npos) {
        result.rest = {path, result.bytes.size(), found.size};
        break;
      }
    }
  }
  fc::close(file);
  if (result.error) result.bytes.clear();
  return result;
}

// Copies `rest` onto the end of `into`, a piece at a time; what lies before
// its offset is read past.
io_error copy_rest(fc::handle into, const file_rest& rest) {
  fc::handle file = fc::no_handle;
  fc::node found;
  if (io_error error = fc::open_to_read(rest.path, true, file, found)) return error;
  char piece[64 * 1024];
  io_error error;
  for (std::uint64_t at = 0;;) {
    std::size_t got = 0;
    error = fc::read_some(file, piece, sizeof piece, got);
    if (error || got == 0) break;
    const std::uint64_t skip = rest.offset > at ? std::min<std::uint64_t>(rest.offset - at, got) : 0;
    at += got;
    error = fc::write_all(into, std::string_view(piece + skip, got - static_cast<std::size_t>(skip)));
    if (error) break;
  }
  fc::close(file);
  return error;
}

constexpr const char* journal_name = ".kiro.swap";

}  // namespace

bool is_temporary_name(std::string_view name) {
  for (const std::string_view target : {".kiro.chn.", ".kiro.prg.", ".kiro.chn~.", ".kiro.prg~."}) {
    if (!name.starts_with(target) || name.size() != target.size() + 6) continue;
    for (const char c : name.substr(target.size()))
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
  }
  return false;
}

bool is_journal_name(std::string_view name) { return name == journal_name; }

file_kind regular_file_at(const std::string& path) {
  file_kind kind;
  fc::node found;
  kind.error = fc::node_at(path, true, found);
  if (kind.error) return kind;
  if (found.is == fc::node::kind::folder)
    kind.error = {io_fault::is_a_folder, {}};
  else if (found.is == fc::node::kind::regular)
    kind.exists = true;
  else if (found.is != fc::node::kind::none)
    kind.error = {io_fault::not_regular, {}};
  return kind;
}

regular_bytes read_regular_file(const std::string& path, std::size_t limit, const bytes_end& end) {
  fc::handle file = fc::no_handle;
  fc::node found;
  regular_bytes result;
  result.error = fc::open_to_read(path, true, file, found);
  if (result.error) {
    // A name that is not there may be a link to nothing.
    if (result.error.fault == io_fault::missing)
      if (const io_error why = regular_file_at(path).error) result.error = why;
    return result;
  }
  return read_open_file(file, found, path, limit, end);
}

struct folder_lock::state {
  std::unique_ptr<fc::folder_hold> hold;
};

folder_lock::folder_lock(const std::string& folder, std::chrono::milliseconds wait, io_error& error)
    : state_(std::make_unique<state>()) {
  state_->hold = fc::open_folder_hold(folder, error);
  if (error) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!state_->hold->try_lock(error)) {
    if (error) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      error = {io_fault::busy, {}};
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

folder_lock::~folder_lock() = default;

namespace {

// The journal: a line for each step, the target's name and its source's name
// (empty for a target to remove), a tab between them, in the order of the
// steps. Written before the first step and removed after the last, so that a
// commit killed between two steps can be carried to its end.
std::string journal_text(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& steps) {
  std::string text;
  for (const auto& [name, source] : steps)
    text += name + '\t' + (source.empty() ? std::string() : source.substr(folder.size())) + '\n';
  return text;
}

void finish_journal(const std::string& folder) {
  const std::string journal = folder + journal_name;
  const regular_bytes read = read_regular_file(journal, 64 * 1024);
  if (read.error) return;
  std::string_view rest = read.bytes;
  // Only whole lines: a journal cut short was never finished, so no step began.
  if (rest.empty() || rest.back() != '\n') {
    fc::remove(journal);
    return;
  }
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    const std::string target = folder + std::string(line.substr(0, tab));
    const std::string_view source_name = line.substr(tab + 1);
    if (source_name.empty()) {
      fc::remove(target);
      continue;
    }
    const std::string source = folder + std::string(source_name);
    fc::node found;
    // A source that is gone was put in place before the kill.
    if (fc::node_at(source, false, found) || found.is == fc::node::kind::none) continue;
    if (!fc::rename_over(source, target)) fc::remove(source);
  }
  fc::sync_folder(folder);
  fc::remove(journal);
}

}  // namespace

void remove_leftover_temporaries(const std::string& folder) {
  finish_journal(folder);
  for (const auto& name : fc::names_in(folder)) {
    if (!is_temporary_name(name)) continue;
    fc::node found;
    const std::string path = folder + name;
    if (!fc::node_at(path, false, found) && found.is != fc::node::kind::folder &&
        found.is != fc::node::kind::none)
      fc::remove(path);
  }
}

struct new_pair::state {
  std::string folder;
  std::vector<std::string> made;  // temporary files still there
  std::vector<std::pair<std::string, std::string>> steps;  // name, source

  // A new temporary name for `name`, given to a file by `make`, which returns
  // its failure and says whether the name was taken.
  template <typename make_file>
  std::string make_temporary(const std::string& name, io_error& error, make_file make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string path = folder + "." + name + "." + six_characters();
      bool clash = false;
      {
        const fc::termination_held held;  // so the handler never misses a file just made
        error = make(path, clash);
        if (!error) {
          if (!track(path)) {
            fc::remove(path);
            error = {io_fault::no_memory, {}};
            return {};
          }
          made.push_back(path);
          return path;
        }
      }
      if (!clash) return {};
    }
    return {};
  }

  void remove(const std::string& path) {
    fc::remove(path);
    forget(path);
  }

  void forget(const std::string& path) {
    untrack(path);
    std::erase(made, path);
  }

  std::string write(const std::string& name, std::string_view bytes, std::optional<unsigned> mode,
                    const file_rest& then, io_error& error) {
    fc::handle file = fc::no_handle;
    const std::string path = make_temporary(name, error, [&](const std::string& at, bool& clash) {
      return fc::create_new(at, mode, file, clash);
    });
    if (path.empty()) return {};
    error = fc::write_all(file, bytes);
    if (!error && !then.empty()) error = copy_rest(file, then);
    if (error) {
      fc::close(file);
    } else {
      error = fc::sync_and_close(file);
    }
    if (!error) return path;
    remove(path);
    return {};
  }

  std::string copy_of(const std::string& name, std::size_t limit, io_error& error) {
    fc::handle file = fc::no_handle;
    fc::node found;
    error = fc::open_to_read(folder + name, false, file, found);
    if (error) return {};
    fc::close(file);
    if (found.is != fc::node::kind::regular) {
      error = {found.is == fc::node::kind::folder ? io_fault::is_a_folder : io_fault::not_regular, {}};
      return {};
    }
    if (found.size > limit) {
      error = {io_fault::too_large, {}};
      return {};
    }
    return write(name, {}, found.mode, {folder + name, 0, found.size}, error);
  }

  std::string keep(const std::string& name, std::size_t copy_limit, io_error& error) {
    const std::string from = folder + name;
    bool unsupported = false;
    const std::string path = make_temporary(name, error, [&](const std::string& at, bool& clash) {
      return fc::hard_link(from, at, clash, unsupported);
    });
    if (!path.empty() || !unsupported) return path;
    // A file system without hard links (FAT, some shares): a copy instead.
    error = {};
    return copy_of(name, copy_limit, error);
  }

  // Puts `source` at `target`, or removes `target` when `source` is empty.
  io_error put(const std::string& source, const std::string& target) {
    if (source.empty()) return fc::remove(target);
    const io_error error = fc::rename_over(source, target);
    // A rename onto a second name of the same file leaves both names.
    if (!error) fc::remove(source);
    return error;
  }
};

new_pair::new_pair(std::string folder) : state_(std::make_unique<state>()) {
  state_->folder = std::move(folder);
}

new_pair::~new_pair() {
  for (const auto& path : std::vector<std::string>(state_->made)) state_->remove(path);
}

std::string new_pair::write(const std::string& name, std::string_view bytes, io_error& error,
                            std::optional<unsigned> mode, const file_rest& then) {
  return state_->write(name, bytes, mode, then, error);
}

std::string new_pair::keep(const std::string& name, std::size_t copy_limit, io_error& error) {
  return state_->keep(name, copy_limit, error);
}

void new_pair::replace(const std::string& name, std::string source) {
  state_->steps.emplace_back(name, std::move(source));
}

new_pair::outcome new_pair::commit(const std::function<void(std::size_t)>& after_step) {
  outcome result;
  const auto& steps = state_->steps;
  const std::string& folder = state_->folder;
  // Each target that is there now gets a second name first, which undoes its
  // step; a single step, once made, has nothing after it to fail.
  std::vector<std::string> undo(steps.size());
  for (std::size_t i = 0; i < steps.size() && steps.size() > 1; ++i) {
    fc::node found;
    result.error = fc::node_at(folder + steps[i].first, false, found);
    if (result.error) return result;
    if (found.is == fc::node::kind::none) continue;
    undo[i] = state_->keep(steps[i].first, static_cast<std::size_t>(found.size), result.error);
    if (undo[i].empty()) return result;
  }

  const fc::termination_held held;
  const std::string journal = folder + journal_name;
  bool journal_written = false;
  if (steps.size() > 1) {
    fc::handle file = fc::no_handle;
    bool clash = false;
    result.error = fc::create_new(journal, std::nullopt, file, clash);
    if (!result.error) {
      result.error = fc::write_all(file, journal_text(folder, steps));
      if (result.error)
        fc::close(file);
      else
        result.error = fc::sync_and_close(file);
      if (result.error) fc::remove(journal);
    }
    if (result.error) {
      for (const auto& path : undo)
        if (!path.empty()) state_->remove(path);
      return result;
    }
    journal_written = true;
    fc::sync_folder(folder);
  }

  std::size_t done = 0;
  for (; done < steps.size(); ++done) {
    result.error = state_->put(steps[done].second, folder + steps[done].first);
    if (result.error) break;
    if (!steps[done].second.empty()) state_->forget(steps[done].second);
    if (after_step) after_step(done);
  }
  // Once a step has failed, the journal would carry the commit on: it goes before the undoing.
  if (journal_written) fc::remove(journal);
  if (result.error) {
    while (done-- > 0) {
      if (!state_->put(undo[done], folder + steps[done].first)) {
        state_->forget(undo[done]);
        undo[done].clear();
        continue;
      }
      result.undone = false;
      // What is left is the only copy of what was there: it stays.
      if (!undo[done].empty()) {
        state_->forget(undo[done]);
        result.left.insert(result.left.begin(), undo[done].substr(folder.size()));
        undo[done].clear();
      }
    }
  }
  for (const auto& path : undo)
    if (!path.empty()) state_->remove(path);
  if (!result.error) fc::sync_folder(folder);
  return result;
}
