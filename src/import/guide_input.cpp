// kiro-import - the guide's bytes, through zlib, which passes plain text through as it is.
#include "import/guide_input.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

guide_input_result read_guide(const std::string& path, guide_reader& reader) {
  guide_input_result result;
  // gzclose closes the descriptor: standard input goes in as a copy.
  const int fd = path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.outcome = guide_input_result::status::open_failed;
    result.reason = std::strerror(errno);
    return result;
  }
  gzFile file = ::gzdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    result.outcome = guide_input_result::status::open_failed;
    result.reason = std::strerror(ENOMEM);
    return result;
  }
  constexpr unsigned piece_size = 256 * 1024;
  ::gzbuffer(file, piece_size);
  std::vector<char> piece(piece_size);
  for (;;) {
    const int got = ::gzread(file, piece.data(), piece_size);
    int code = Z_OK;
    const char* words = ::gzerror(file, &code);
    // A cut gzip stream ends like a whole one, with the error only recorded.
    if (got < 0 || (got == 0 && code != Z_OK)) {
      result.outcome = guide_input_result::status::read_failed;
      result.reason = code == Z_ERRNO ? std::strerror(errno) : words;
      break;
    }
    const bool last = got == 0;
    if (auto problem = reader.feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), last)) {
      result.outcome = guide_input_result::status::not_well_formed;
      result.problem = std::move(*problem);
      break;
    }
    if (last) break;
  }
  ::gzclose(file);
  return result;
}
