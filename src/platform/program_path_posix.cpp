// Platform layer - the program's own directory on POSIX systems.
#include <unistd.h>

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

}  // namespace

std::string data_directory(const char* argv0) {
  if (argv0 != nullptr) {
    const auto prefix = directory_part(argv0);
    if (!prefix.empty()) return std::string(prefix);
  }
  return std::string(directory_part(running_executable()));
}
