// Test helpers - the parts that touch a POSIX system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "support.h"

std::string make_scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kiro-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string running_program_folder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

char folder_separator() { return '/'; }

bool xml_reader_is_xmllite() { return false; }

bool under_wine() { return false; }

bool make_unreadable(const std::string& path) {
  const auto refused = [&path] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) ::close(fd);
    return fd < 0 && errno == EACCES;
  };
  if (::chmod(path.c_str(), 0) == 0 && refused()) return true;
  // Root reads any file of its own; a write-only setting of the kernel's it may not.
  ::unlink(path.c_str());
  return ::symlink("/proc/sys/vm/drop_caches", path.c_str()) == 0 && refused();
}
