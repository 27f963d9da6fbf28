// kiro-import - the temporary files and renames of a timetable's replacement.
#include "import/timetable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/text_file.h"

namespace {

struct pending_file {
  std::string temporary, target;
};

// Writes `bytes` to a new temporary file in `folder`, synced to disk.
// Returns its name, or "" with errno set.
std::string write_temporary(const std::string& folder, const std::string& name,
                            std::string_view bytes) {
  std::string path = folder + "." + name + ".XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  // mkstemp makes the file private; a timetable is as readable as any file the user makes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  while (ok && !bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) ok = false;
    else bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  ok = ok && ::fsync(fd) == 0;
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(path.c_str());
    errno = error != 0 ? error : EIO;
    return {};
  }
  return path;
}

}  // namespace

replacement replace_timetable(const std::string& folder, std::string_view channels,
                              std::string_view programmes) {
  std::vector<pending_file> backups, news;
  const auto give_up = [&] {
    const std::string reason = std::strerror(errno);
    for (const auto& file : backups) ::unlink(file.temporary.c_str());
    for (const auto& file : news) ::unlink(file.temporary.c_str());
    return replacement{reason, false};
  };
  for (const auto& [name, bytes] : {std::pair{std::string("kiro.chn"), channels},
                                    std::pair{std::string("kiro.prg"), programmes}}) {
    errno = 0;
    const std::string path = write_temporary(folder, name, bytes);
    if (path.empty()) return give_up();
    news.push_back({path, folder + name});
    // The previous file is copied, not moved, so kiro never finds it missing.
    struct stat existing {};
    if (::lstat((folder + name).c_str(), &existing) != 0) {
      if (errno == ENOENT) continue;
      return give_up();
    }
    errno = 0;
    const file_bytes previous = read_file(folder + name);
    if (previous.status != file_status::ok) {
      if (errno == 0) errno = EIO;
      return give_up();
    }
    const std::string copy = write_temporary(folder, name + "~", previous.bytes);
    if (copy.empty()) return give_up();
    backups.push_back({copy, folder + name + "~"});
  }
  for (const auto* files : {&backups, &news})
    for (const auto& file : *files)
      if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) return give_up();
  const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return replacement{std::nullopt, !backups.empty()};
}
