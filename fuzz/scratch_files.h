// Fuzz targets - a folder of data files for a whole run, and what a run writes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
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

// A whole run's input: five header bytes, then the bytes of kiro.chn, the
// separator line "--kiro.prg--", and the bytes of kiro.prg. Bytes 0-3 are the
// weekday, hour, minute and second (modulo 7, 24, 60, 60) of a day in December
// 2026; in byte 4, bit 0 leaves kiro.chn out and bit 1 kiro.prg, and the other
// bits are the target's own.
struct run_input {
  std::tm now{};
  bool has_chn = false, has_prg = false;
  std::uint8_t flags = 0;  // byte 4 whole
};

// Puts the files of `data` in data_folder() and gives its header, or false
// when `data` is too short to be an input.
inline bool put_run_input(const std::uint8_t* data, std::size_t size, run_input& input) {
  static constexpr std::string_view separator = "\n--kiro.prg--\n";
  if (size < 5) return false;
  input.now = {};
  input.now.tm_year = 2026 - 1900;
  input.now.tm_mon = 11;
  // The date agrees with the weekday (2026-12-13 is a Sunday), since kiro-next
  // reads the clock as an instant and finds the weekday from the date.
  input.now.tm_wday = data[0] % 7;
  input.now.tm_mday = 13 + input.now.tm_wday;
  input.now.tm_hour = data[1] % 24;
  input.now.tm_min = data[2] % 60;
  input.now.tm_sec = data[3] % 60;
  input.flags = data[4];
  input.has_chn = (data[4] & 1) == 0;
  input.has_prg = (data[4] & 2) == 0;
  const std::string_view files(reinterpret_cast<const char*>(data) + 5, size - 5);
  const auto split = files.find(separator);
  put(data_folder() + "kiro.chn", files.substr(0, split), input.has_chn);
  put(data_folder() + "kiro.prg",
      split == std::string_view::npos ? std::string_view{} : files.substr(split + separator.size()),
      input.has_prg);
  return true;
}
