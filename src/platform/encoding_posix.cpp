// Platform layer - text conversion through the C library's iconv.
#include <cerrno>
#include <stdexcept>

#include "platform/encoding.h"
#include "platform/iconv_posix.h"
#include "platform/shift_jis.h"

namespace {

const iconv_t not_open = reinterpret_cast<iconv_t>(-1);

// 〓, the customary Japanese stand-in for a character that cannot be shown.
constexpr std::string_view substitute_cp932 = "\x81\xac";

// How many bytes of `text` the substitute stands for, when its first character
// does not convert.
std::size_t bad_char_length(text_source from, std::string_view text) {
  if (from == text_source::cp932) return sjis_char_length(text);
  std::size_t length = 1;
  while (length < text.size() && length < 4 &&
         (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
    ++length;
  return length;
}

// Converts what iconv accepts and stops at the first character it rejects.
// Returns false there, with `text` starting at that character.
bool convert_run(iconv_t cd, std::string_view& text, std::string& out) {
  char chunk[4096];
  while (!text.empty()) {
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* dst = chunk;
    std::size_t dst_left = sizeof chunk;
    const std::size_t rc = ::iconv(cd, &in, &in_left, &dst, &dst_left);
    const int error = errno;
    out.append(chunk, static_cast<std::size_t>(dst - chunk));
    text.remove_prefix(text.size() - in_left);
    if (rc == static_cast<std::size_t>(-1) && error != E2BIG) return false;
  }
  return true;
}

// Brings a stateful target back to its initial state, as the end of a text must.
void end_shift_state(iconv_t cd, std::string& out) {
  char chunk[64];
  char* dst = chunk;
  std::size_t dst_left = sizeof chunk;
  ::iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(chunk, static_cast<std::size_t>(dst - chunk));
}

// 〓 in the set `to`, or '?' where the set has none.
std::string substitute_in(const char* to) {
  const iconv_t cd = ::iconv_open(to, "CP932");
  if (cd == not_open) return std::string(1, '?');
  std::string substitute;
  std::string_view text = substitute_cp932;
  const bool converted = convert_run(cd, text, substitute);
  if (converted) end_shift_state(cd, substitute);
  ::iconv_close(cd);
  return converted ? substitute : std::string(1, '?');
}

}  // namespace

iconv_text::iconv_text(text_source from, const char* to)
    : cd_(::iconv_open(to, from == text_source::cp932 ? "CP932" : "UTF-8")), from_(from) {
  if (cd_ != not_open) substitute_ = substitute_in(to);
}

iconv_text::~iconv_text() {
  if (cd_ != not_open) ::iconv_close(cd_);
}

bool iconv_text::is_open() const { return cd_ != not_open; }

void iconv_text::convert(std::string_view text, std::string& out) {
  while (!convert_run(cd_, text, out)) {
    // A character that is not valid, or has no form in the target set: the
    // substitute shows it, and the text goes on after it.
    end_shift_state(cd_, out);
    out.append(substitute_);
    text.remove_prefix(bad_char_length(from_, text));
  }
  end_shift_state(cd_, out);
}

namespace {

std::string convert(iconv_text& conversion, std::string_view text) {
  if (!conversion.is_open()) throw std::runtime_error("iconv_open failed");
  std::string out;
  out.reserve(text.size() * 3 / 2 + 16);
  conversion.convert(text, out);
  return out;
}

}  // namespace

// Each conversion is opened once and kept for the run: a program converts each
// title, and opening CP932 costs more than converting a short text.
std::string utf8_to_cp932(std::string_view utf8) {
  static iconv_text conversion(text_source::utf8, "CP932");
  return convert(conversion, utf8);
}

std::string cp932_to_utf8(std::string_view cp932) {
  static iconv_text conversion(text_source::cp932, "UTF-8");
  return convert(conversion, cp932);
}

std::string utf8_to_cp932_counted(std::string_view utf8, std::size_t& substituted) {
  const iconv_t cd = ::iconv_open("CP932", "UTF-8");
  if (cd == not_open) throw std::runtime_error("iconv_open failed");
  std::string out;
  out.reserve(utf8.size() + 16);
  substituted = 0;
  while (!convert_run(cd, utf8, out)) {
    out.append(substitute_cp932);
    ++substituted;
    utf8.remove_prefix(bad_char_length(text_source::utf8, utf8));
  }
  ::iconv_close(cd);
  return out;
}
