// kiro-import - the guide's bytes, through zlib, which passes plain text through as it is.
#include "import/guide_input.h"

#include <zlib.h>

#include <vector>

#include "import/messages.h"
#include "platform/import_files.h"

namespace {

// zlib's failure in words: ours for what a guide can do, zlib's own for the rest.
std::string zlib_reason(int code, const char* words) {
  if (code == Z_ERRNO) return import_text::fault_words(last_system_error());
  if (code == Z_MEM_ERROR) return system_fault_words({io_fault::no_memory, {}});
  if (code == Z_DATA_ERROR) return std::string(import_text::gzip_corrupt);
  if (code == Z_BUF_ERROR) return std::string(import_text::gzip_cut);
  std::string_view text = words != nullptr ? words : "?";
  // gzerror leads with the file's name, "<fd:3>" for a descriptor: not the user's.
  if (const auto colon = text.find(": "); text.starts_with("<fd:") && colon != std::string_view::npos)
    text.remove_prefix(colon + 2);
  return std::string(import_text::gzip_of_zlib) + std::string(text);
}

}  // namespace

guide_input_result read_guide(const std::string& path, guide_reader& reader) {
  guide_input_result result;
  io_error error;
  // gzclose closes the descriptor: standard input goes in as a copy.
  const int fd = open_guide(path, error);
  if (fd < 0) {
    result.outcome = guide_input_result::status::open_failed;
    result.reason = import_text::fault_words(error);
    return result;
  }
  gzFile file = ::gzdopen(fd, "rb");
  if (file == nullptr) {
    close_guide(fd);
    result.outcome = guide_input_result::status::open_failed;
    result.reason = system_fault_words({io_fault::no_memory, {}});
    return result;
  }
  constexpr unsigned piece_size = 256 * 1024;
  ::gzbuffer(file, piece_size);
  std::vector<char> piece(piece_size);
  for (bool first = true;; first = false) {
    const int got = ::gzread(file, piece.data(), piece_size);
    int code = Z_OK;
    const char* words = ::gzerror(file, &code);
    // A cut gzip stream ends like a whole one, with the error only recorded.
    if (got < 0 || (got == 0 && code != Z_OK)) {
      result.outcome = guide_input_result::status::read_failed;
      result.reason = zlib_reason(code, words);
      break;
    }
    if (first) result.gzip = ::gzdirect(file) == 0;
    const bool last = got == 0;
    if (last && first) {
      result.outcome = guide_input_result::status::empty;
      break;
    }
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
