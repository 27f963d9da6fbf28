// Platform layer - a file replaced whole through a temporary file and rename(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/replace_file.h"

std::optional<std::string> replace_file(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file shares the target's folder because rename cannot cross file systems;
  // "out/a.txt" gives "out/.a.txt." plus six characters that mkstemp picks.
  std::string temporary = folder + "." + name + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file private; the new file is as readable as any the user makes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022 this gives 0644.
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  while (ok && !bytes.empty()) {
    // A write may take fewer bytes than asked, so only those taken are dropped and the loop goes
    // on with the rest.
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0)
      ok = false;
    else
      bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  ok = ok && ::fsync(fd) == 0;
  // Saved here because close and unlink may overwrite errno.
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return std::strerror(error != 0 ? error : EIO);
  }
  // The rename is an entry in the folder, so the folder is synced too; a failure here is not
  // reported, as the new file is already in place.
  const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return std::nullopt;
}
