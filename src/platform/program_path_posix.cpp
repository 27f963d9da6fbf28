// Platform layer - the program's own directory on POSIX systems.
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/program_path.h"

std::string_view directory_part(std::string_view path) {
  // '/' is the one separator here; a Shift_JIS trail byte 0x5C is no separator.
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

namespace {

std::string running_executable() {
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0) return {};
    if (static_cast<std::size_t>(got) < path.size()) {
      path.resize(static_cast<std::size_t>(got));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool is_executable_file(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The file of the running program, links followed: /proc's view of it, or,
// without /proc, the path the system was asked to execute.
bool running_program_file(struct stat& info) {
  if (::stat("/proc/self/exe", &info) == 0) return true;
  const auto executed = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  return executed != nullptr && ::stat(executed, &info) == 0;
}

// PATH as the shell searches it; unset, the system's default path.
std::string search_path() {
  if (const char* path = std::getenv("PATH")) return path;
  std::string fallback(::confstr(_CS_PATH, nullptr, 0), '\0');
  if (!fallback.empty()) {
    ::confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.pop_back();  // the terminating NUL confstr counts
  }
  return fallback;
}

// The first PATH entry holding an executable `name`, as a prefix, with that
// file's identity.
std::optional<std::string> path_entry(std::string_view name, struct stat& info) {
  const std::string path = search_path();
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = path.find(':', from);
    const std::string entry = path.substr(from, colon == std::string::npos ? colon : colon - from);
    // An empty entry is the current folder, as the shell takes it.
    std::string prefix = entry.empty() ? "./" : entry;
    if (prefix.back() != '/') prefix += '/';
    if (is_executable_file(prefix + std::string(name), info)) return prefix;
    if (colon == std::string::npos) return std::nullopt;
    from = colon + 1;
  }
}

}  // namespace

std::optional<std::string> path_entry_holding(std::string_view name) {
  struct stat info {};
  return path_entry(name, info);
}

std::optional<std::string> data_directory(const char* argv0) {
  const std::string_view name = argv0 != nullptr ? argv0 : "";
  if (const auto prefix = directory_part(name); !prefix.empty()) return std::string(prefix);
  if (!name.empty()) {
    // A launcher may pass a bare name for a program that is not on PATH, or not
    // the one found there first: the entry counts only when it holds this program.
    struct stat found {}, running {};
    const std::optional<std::string> entry = path_entry(name, found);
    if (entry && running_program_file(running) && found.st_dev == running.st_dev &&
        found.st_ino == running.st_ino)
      return entry;
  }
  const std::string executable = running_executable();
  if (const auto prefix = directory_part(executable); !prefix.empty()) return std::string(prefix);
  return std::nullopt;
}

std::optional<std::string> timetable_directory(const char* argv0) {
  // Started by a path (a link's, say), the folder of that path, as kiro reads.
  if (argv0 != nullptr && !directory_part(argv0).empty()) return data_directory(argv0);
  if (auto entry = path_entry_holding("kiro")) return entry;
  return data_directory(argv0);
}

std::string folder_argument(const char* argument) {
  std::string folder = argument;
  if (folder.empty()) return "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}
