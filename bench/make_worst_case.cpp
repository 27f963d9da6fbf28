// kiro_make_worst_case - writes the largest timetable, kiro.chn and kiro.prg, into a folder.
#include <cstdio>
#include <fstream>
#include <string>

#include "worst_case.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the state is read only afterwards; a failed open,
  // write or flush all give false.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // The folder must already exist, as opening a file creates none.
  const std::string folder = std::string(argv[1]) + "/";
  const worst_case_files files = make_worst_case();
  // Stops at the first failure; kiro.chn stays behind when only kiro.prg fails.
  if (!write_file(folder + "kiro.chn", files.channels) ||
      !write_file(folder + "kiro.prg", files.programmes)) {
    std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
