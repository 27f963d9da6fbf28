// Platform layer - a file replaced whole, through the swap's writer, once for every system.
#include "platform/replace_file.h"

#include "platform/file_calls.h"

namespace fc = file_calls;

namespace {

// Links followed before a path is taken for a loop, as the system's own limit.
constexpr int most_links = 40;

// Only Windows splits a path at a backslash; elsewhere it is an ordinary byte of a file name and
// must not cut one.
bool is_separator(char c) {
#ifdef _WIN32
  if (c == '\\') return true;
#endif
  return c == '/';
}

}  // namespace

std::optional<replace_failure> replace_file(const std::string& path, std::string_view bytes,
                                            const std::vector<std::string>& kept_apart) {
  using reason = replace_failure::reason;
  const auto failed = [](io_error error) { return replace_failure{reason::system, std::move(error)}; };
  std::string target = path;
  fc::node found;
  // Links are followed by hand so that `target` ends as the file itself: a rename over `path`
  // would put a plain file where the link was.
  for (int links = 0;; ++links) {
    if (const io_error error = fc::node_at(target, false, found)) return failed(error);
    if (found.is != fc::node::kind::link) break;
    if (links == most_links) return failed(fc::node_at(path, true, found));
    std::string next;
    if (const io_error error = fc::link_target(target, next)) return failed(error);
    target = next;
  }
  std::optional<unsigned> mode;
  switch (found.is) {
    case fc::node::kind::none: break;
    case fc::node::kind::regular:
      // The swap renames over the old file, and a POSIX rename asks for write permission on the
      // folder, not on the file, so the owner's write bit is tested here.
      if ((found.mode & 0200) == 0) return replace_failure{reason::read_only, {}};
      mode = found.mode;
      break;
    case fc::node::kind::folder: return replace_failure{reason::folder, {}};
    case fc::node::kind::link:
    case fc::node::kind::other: return replace_failure{reason::not_regular, {}};
  }
  if (found.is == fc::node::kind::regular)
    for (const std::string& kept : kept_apart) {
      fc::node other;
      // Device and index together identify a file, so another hard link or a symbolic link to a
      // kept file matches too.
      if (!fc::node_at(kept, true, other) && other.is == fc::node::kind::regular &&
          other.device == found.device && other.index == found.index)
        return replace_failure{reason::kept_apart, {}};
    }

  // The temporary file goes in the target's own folder, as a rename can't cross file systems:
  // "a/b.txt" gives "a/" and "b.txt", a bare "b.txt" an empty folder.
  std::size_t cut = target.size();
  while (cut > 0 && !is_separator(target[cut - 1])) --cut;
  const std::string folder = target.substr(0, cut), name = target.substr(cut);
  new_pair file(folder);
  io_error error;
  const std::string written = file.write(name, bytes, error, mode);
  if (written.empty()) return failed(error);
  file.replace(name, written);
  if (const new_pair::outcome done = file.commit(); done.error) return failed(done.error);
  return std::nullopt;
}
