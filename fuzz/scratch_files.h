// Fuzz targets - a folder of data files for a whole run, and what a run writes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/console.h"

// Collects everything written to it.
struct string_sink final : output_sink {
  std::string text;
  void write(std::string_view bytes) override { text.append(bytes); }
};

// One folder for the whole fuzzing session, on tmpfs when there is one,
// removed when the fuzzer exits. The path ends in '/'.
inline const std::string& data_folder() {
  static const struct scratch_folder {
    std::string path;
    scratch_folder() {
      std::string pattern =
          (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
          "/kiro-fuzz-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern + "/";
    }
    ~scratch_folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// Writes `bytes` to the file at `path`, or removes it when not `present`.
inline void put(const std::string& path, std::string_view bytes, bool present = true) {
  ::unlink(path.c_str());
  if (!present) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  ::close(fd);
}

// Stops the fuzzer, with the input kept, when `holds` is false.
inline void require(bool holds) {
  if (!holds) std::abort();
}
