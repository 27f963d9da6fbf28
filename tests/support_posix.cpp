// Test helpers - the parts that touch a POSIX system.
#include <unistd.h>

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
