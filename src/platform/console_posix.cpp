// Platform layer - standard output and standard error on POSIX systems.
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/iconv_posix.h"

namespace {

// Large enough that a long listing costs few system calls, small enough that
// the listing is never held whole.
constexpr std::size_t buffer_size = 64 * 1024;

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

// The locale the C library takes the character set from: LC_ALL, then
// LC_CTYPE, then LANG, the first that is set and not empty.
std::string_view locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The character set of the user's locale. A locale that is not installed
// still names the set its terminal expects (ja_JP.UTF-8: UTF-8); one that
// names none is the plain C locale.
std::string locale_codeset() {
  // A locale object of its own leaves the program's locale C, so nothing else
  // starts to read bytes by the user's locale.
  if (const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    std::string codeset = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return codeset;
  }
  const std::string_view name = locale_name();
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
  const auto modifier = name.find('@', dot);
  return std::string(name.substr(dot + 1, modifier == std::string_view::npos
                                              ? std::string_view::npos
                                              : modifier - dot - 1));
}

// True for a set that takes the program's bytes as they are: Shift_JIS under
// any of its names, and the plain C/POSIX locale's ASCII, where the bytes
// have always gone out unchanged.
bool takes_bytes_as_they_are(std::string_view codeset) {
  std::string key;
  for (const char c : codeset)
    if (std::isalnum(static_cast<unsigned char>(c)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string_view name : {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI",
                                      "ANSIX341968", "ASCII", "USASCII"})
    if (key == name) return true;
  return false;
}

// The set the terminal expects, or "" when the bytes go out as they are. The
// locale is read once, whatever the number of streams.
const std::string& terminal_codeset() {
  static const std::string codeset = [] {
    std::string set = locale_codeset();
    return takes_bytes_as_they_are(set) ? std::string() : set;
  }();
  return codeset;
}

// Where an ESC sequence that starts at `text[0]` ends: ESC '[', parameter and
// intermediate bytes, one final byte. A lone ESC is a sequence of its own.
std::size_t escape_length(std::string_view text) {
  if (text.size() < 2 || text[1] != '[') return 1;
  std::size_t i = 2;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3f) ++i;
  return i < text.size() && text[i] >= 0x40 && text[i] <= 0x7e ? i + 1 : i;
}

// The text in the terminal's set. Colour sequences are commands to the
// terminal, not text: they go out as they are.
std::string to_terminal(iconv_text& conversion, std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  while (!text.empty()) {
    const auto escape = text.find('\x1b');
    conversion.convert(text.substr(0, escape), out);
    if (escape == std::string_view::npos) break;
    text.remove_prefix(escape);
    const std::size_t length = escape_length(text);
    out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

std::unique_ptr<iconv_text> terminal_conversion() {
  const std::string& codeset = terminal_codeset();
  if (codeset.empty()) return nullptr;
  auto conversion = std::make_unique<iconv_text>(text_source::cp932, codeset.c_str());
  // A set iconv does not know gets the bytes as they are: nothing better shows them.
  if (!conversion->is_open()) return nullptr;
  return conversion;
}

}  // namespace

struct console_stream::state {
  int fd;
  std::string buffer;
  bool failed = false;
  std::unique_ptr<iconv_text> conversion{};  // null: the bytes go out as they are

  void drain() {
    if (!failed && !write_all(fd, buffer)) failed = true;
    buffer.clear();
  }
};

console_stream::console_stream(console_channel channel)
    : state_(new state{channel == console_channel::out ? STDOUT_FILENO : STDERR_FILENO, {}}) {
  state_->buffer.reserve(buffer_size);
  state_->conversion = terminal_conversion();
}

console_stream::~console_stream() { flush(); }

void console_stream::write(std::string_view text) {
  std::string converted;
  if (state_->conversion) {
    converted = to_terminal(*state_->conversion, text);
    text = converted;
  }
  if (state_->buffer.size() + text.size() > buffer_size) state_->drain();
  if (text.size() >= buffer_size) {
    if (!state_->failed && !write_all(state_->fd, text)) state_->failed = true;
    return;
  }
  state_->buffer.append(text);
}

bool console_stream::flush() {
  state_->drain();
  return !state_->failed;
}
