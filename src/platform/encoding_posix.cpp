// Platform layer - text conversion through the C library's iconv.
#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "platform/encoding.h"

namespace {

// 〓, the customary Japanese stand-in for a character that cannot be shown.
constexpr std::string_view substitute_cp932 = "\x81\xac";
constexpr std::string_view substitute_utf8 = "\xe3\x80\x93";

bool is_cp932_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

bool is_cp932_trail(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7e) || (byte >= 0x80 && byte <= 0xfc);
}

// How many bytes of `text` the substitute stands for, when its first character
// does not convert.
std::size_t bad_char_length_cp932(std::string_view text) {
  if (text.size() >= 2 && is_cp932_lead(static_cast<unsigned char>(text[0])) &&
      is_cp932_trail(static_cast<unsigned char>(text[1])))
    return 2;
  return 1;
}

std::size_t bad_char_length_utf8(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && length < 4 &&
         (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
    ++length;
  return length;
}

std::string convert(const char* to, const char* from, std::string_view text,
                    std::string_view substitute, std::size_t (*bad_length)(std::string_view)) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string out;
  out.reserve(text.size() * 3 / 2 + 16);
  char chunk[4096];
  while (!text.empty()) {
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* dst = chunk;
    std::size_t dst_left = sizeof chunk;
    const std::size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    const int error = errno;
    out.append(chunk, static_cast<std::size_t>(dst - chunk));
    text.remove_prefix(text.size() - in_left);
    if (rc != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // EILSEQ or EINVAL: a character that is not valid, or has no form in the
    // target set. Show the substitute for it and go on after it.
    out.append(substitute);
    text.remove_prefix(bad_length(text));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string utf8_to_cp932(std::string_view utf8) {
  return convert("CP932", "UTF-8", utf8, substitute_cp932, bad_char_length_utf8);
}

std::string cp932_to_utf8(std::string_view cp932) {
  return convert("UTF-8", "CP932", cp932, substitute_utf8, bad_char_length_cp932);
}
