// Platform layer - text conversion through the Windows code page 932 tables.
//
// The results match the iconv conversion of Linux byte for byte: the same
// sequences count as invalid, and each character that does not convert, with
// the continuation bytes after it, becomes one 〓. Windows alone would accept a
// few bytes iconv rejects (0x80, 0xA0, 0xFD-0xFF) and would fall back on a
// similar character or '?' silently, so validity is decided here and every
// default character is caught. The few characters that iconv maps one way
// only, or leaves out, are handled from a table.
#include <windows.h>

#include "platform/encoding.h"
#include "platform/shift_jis.h"
#include "platform/utf8.h"
#include "platform/wide_win32.h"

namespace {

constexpr UINT cp932 = 932;

// 〓, the customary Japanese stand-in for a character that cannot be shown.
constexpr std::string_view substitute_cp932 = "\x81\xac";
constexpr std::string_view substitute_utf8 = "\xe3\x80\x93";

// Text is handed to the system in runs of at most this many bytes, cut between
// characters, so every length fits the API's int.
constexpr std::size_t run_limit = 64 * 1024;

bool is_continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The length of the Shift_JIS unit at the front of `text`: a lead byte with a
// trail byte, or one byte. Sets `well_formed` when the unit can be a character:
// ASCII, half-width katakana, or a lead and trail pair.
std::size_t cp932_unit(std::string_view text, bool& well_formed) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (is_sjis_lead(first)) {
    const std::size_t length = sjis_char_length(text);
    well_formed = length == 2;
    return length;
  }
  well_formed = first < 0x80 || (first >= 0xa1 && first <= 0xdf);
  return 1;
}

// Characters that iconv converts otherwise than the Windows table does.
struct own_form {
  char32_t code;
  std::string_view cp932;
};
constexpr own_form own_forms[] = {
    // Look-alikes iconv maps one way only.
    {0x00a2, "\x81\x91"},  // ¢ as ￠
    {0x00a3, "\x81\x92"},  // £ as ￡
    {0x00a5, "\x5c"},      // ¥ as the yen sign of the JIS-Roman set
    {0x00ac, "\x81\xca"},  // ¬ as ￢
    {0x2014, "\x81\x5c"},  // — as ―
    {0x2016, "\x81\x61"},  // ‖ as ∥
    {0x203e, "\x7e"},      // ‾ as the overline of the JIS-Roman set
    {0x2212, "\x81\x7c"},  // − as －
    {0x301c, "\x81\x60"},  // 〜 as ～
    // Windows gives these single bytes, which iconv reads as invalid.
    {0x0080, substitute_cp932},
    {0xf8f0, substitute_cp932},
    {0xf8f1, substitute_cp932},
    {0xf8f2, substitute_cp932},
    {0xf8f3, substitute_cp932},
};

bool is_language_tag(char32_t code) { return code >= 0xe0000 && code <= 0xe007f; }

// The CP932 form of `code` when it is not the Windows table's, or nullptr.
// Language tags, which have no form to show, are left out as iconv leaves them.
const std::string_view* form_of_own(char32_t code) {
  static constexpr std::string_view nothing;
  if (code < 0x80) return nullptr;
  if (is_language_tag(code)) return &nothing;
  for (const own_form& form : own_forms)
    if (form.code == code) return &form.cp932;
  return nullptr;
}

// How many bytes the substitute stands for when the character at the front of
// `text` does not convert: the byte and the continuation bytes after it.
std::size_t bad_utf8_length(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && length < 4 &&
         is_continuation(static_cast<unsigned char>(text[length])))
    ++length;
  return length;
}

// `wide` in code page 932 without a best-fit stand-in; false, with nothing
// appended, when a character has no form there.
bool wide_to_cp932(const std::wstring& wide, std::string& out) {
  const int size = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  const int length = WideCharToMultiByte(cp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                         nullptr, &used_default);
  if (length <= 0 || used_default) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length));
  if (WideCharToMultiByte(cp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data() + start,
                          length, nullptr, &used_default) != length ||
      used_default) {
    out.resize(start);
    return false;
  }
  return true;
}

// Valid UTF-8 in CP932; false, with nothing appended, when a character has no form.
bool utf8_to_cp932_exactly(std::string_view utf8, std::string& out) {
  const auto wide = to_wide(CP_UTF8, utf8);
  return wide && !wide->empty() && wide_to_cp932(*wide, out);
}

// Well-formed Shift_JIS in UTF-8; false, with nothing appended, when a pair is
// not assigned.
bool cp932_to_utf8_exactly(std::string_view cp932_text, std::string& out) {
  const auto wide = to_wide(cp932, cp932_text);
  if (!wide || wide->empty()) return false;
  out += to_utf8(*wide);
  return true;
}

}  // namespace

std::string utf8_to_cp932(std::string_view utf8) {
  std::size_t substituted = 0;
  return utf8_to_cp932_counted(utf8, substituted);
}

std::string utf8_to_cp932_counted(std::string_view utf8, std::size_t& substituted) {
  substituted = 0;
  std::string out;
  out.reserve(utf8.size() + 16);
  while (!utf8.empty()) {
    // A run of valid characters for the Windows table.
    std::size_t run = 0, length = 0;
    char32_t code = 0;
    while (run < utf8.size() && run < run_limit) {
      length = utf8_char(utf8.substr(run), code);
      if (length == 0 || form_of_own(code) != nullptr) break;
      run += length;
    }
    if (run == 0) {  // invalid UTF-8, or a character of the table above
      const std::string_view* form = length == 0 ? &substitute_cp932 : form_of_own(code);
      if (*form == substitute_cp932) ++substituted;
      out += *form;
      utf8.remove_prefix(*form == substitute_cp932 ? bad_utf8_length(utf8) : length);
      continue;
    }
    if (utf8_to_cp932_exactly(utf8.substr(0, run), out)) {
      utf8.remove_prefix(run);
      continue;
    }
    // Some character of the run has no CP932 form: one by one, then.
    std::size_t done = 0;
    while (done < run) {
      length = utf8_char(utf8.substr(done), code);
      if (utf8_to_cp932_exactly(utf8.substr(done, length), out)) {
        done += length;
      } else {
        out += substitute_cp932;
        ++substituted;
        done += bad_utf8_length(utf8.substr(done));
      }
    }
    utf8.remove_prefix(done);
  }
  return out;
}

std::string cp932_to_utf8(std::string_view cp932_text) {
  std::string out;
  out.reserve(cp932_text.size() * 3 / 2 + 16);
  while (!cp932_text.empty()) {
    std::size_t run = 0;
    bool well_formed = true;
    while (run < cp932_text.size() && run < run_limit) {
      const std::size_t length = cp932_unit(cp932_text.substr(run), well_formed);
      if (!well_formed) break;
      run += length;
    }
    if (run == 0) {  // a byte that starts no character, or a lead byte without its trail
      out += substitute_utf8;
      cp932_text.remove_prefix(1);
      continue;
    }
    const std::string_view text = cp932_text.substr(0, run);
    cp932_text.remove_prefix(run);
    if (cp932_to_utf8_exactly(text, out)) continue;
    // Some pair of the run is not assigned: one by one, then.
    for (std::size_t done = 0; done < run;) {
      const std::size_t length = cp932_unit(text.substr(done), well_formed);
      if (!cp932_to_utf8_exactly(text.substr(done, length), out)) out += substitute_utf8;
      done += length;
    }
  }
  return out;
}
