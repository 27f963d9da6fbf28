// Platform layer - standard output and standard error on POSIX systems.
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/iconv_posix.h"
#include "platform/locale_posix.h"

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

// True for a set that takes the program's bytes as they are: Shift_JIS under
// any of its names, and the plain C/POSIX locale's ASCII, where the bytes
// have always gone out unchanged.
bool takes_bytes_as_they_are(std::string_view codeset) {
  const std::string key = set_key(codeset);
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
    if (takes_bytes_as_they_are(set)) return std::string();
    // EUC-JP as Windows' code page 932 pairs it: －∥￠￡￢ and ～ in their
    // JIS X 0208 places, not as 〓 or a JIS X 0212 form.
    if (set_key(set) == "EUCJP") return std::string("EUC-JP-MS");
    return set;
  }();
  return codeset;
}

// The locale whose character widths the terminal has: the user's, or for a
// UTF-8 set whose locale is not installed, C.UTF-8's. Null when neither
// loads: each character then takes its Shift_JIS bytes' columns.
locale_t width_locale(const std::string& codeset) {
  if (const locale_t user = user_ctype_locale()) return user;
  if (set_key(codeset) != "UTF8") return static_cast<locale_t>(nullptr);
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return utf8;
}

// Each character through iconv, and its columns by the terminal's locale.
class iconv_charset final : public terminal_charset {
 public:
  explicit iconv_charset(const std::string& codeset)
      : conversion_(text_source::cp932, codeset.c_str()),
        widths_(conversion_.is_open() ? width_locale(codeset) : static_cast<locale_t>(nullptr)) {}
  iconv_charset(const iconv_charset&) = delete;
  iconv_charset& operator=(const iconv_charset&) = delete;

  bool is_open() const { return conversion_.is_open(); }

 protected:
  glyph make(std::string_view character) override {
    std::string converted;
    conversion_.convert(character, converted);
    if (converted.empty() || converted.size() > sizeof(glyph::bytes)) converted.assign(1, '?');
    glyph shown{};
    std::memcpy(shown.bytes, converted.data(), converted.size());
    shown.size = static_cast<unsigned char>(converted.size());
    shown.columns = static_cast<unsigned char>(columns_of(converted, character.size()));
    return shown;
  }

 private:
  // The columns the converted character takes: wcwidth of each of its
  // characters, none for a control. Where the terminal's locale cannot read
  // it (no locale, or a form its table lacks, as EUC-JP's for the IBM
  // kanji), a single byte takes one column, as a '?' does, and any other
  // form the columns of its Shift_JIS bytes, as such a terminal shows it.
  int columns_of(const std::string& converted, std::size_t shift_jis_columns) const {
    const int unread = converted.size() == 1 ? 1 : static_cast<int>(shift_jis_columns);
    if (widths_ == static_cast<locale_t>(nullptr)) return unread;
    const locale_t previous = ::uselocale(widths_);
    int columns = 0;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < converted.size();) {
      wchar_t wide = 0;
      const std::size_t used = std::mbrtowc(&wide, converted.data() + at, converted.size() - at, &state);
      if (used == 0) {  // a NUL, which takes no column
        ++at;
        continue;
      }
      if (used > converted.size() - at) {
        columns = unread;
        break;
      }
      const int width = ::wcwidth(wide);
      if (width > 0) columns += width;
      at += used;
    }
    ::uselocale(previous);
    return columns;
  }

  iconv_text conversion_;
  locale_t widths_;  // the process's own, not freed here
};

// The one conversion both streams share, with its table of glyphs: the same
// locale gives both the same set, so each character is converted once.
std::shared_ptr<iconv_charset> terminal_conversion() {
  static const std::shared_ptr<iconv_charset> shared = []() -> std::shared_ptr<iconv_charset> {
    const std::string& codeset = terminal_codeset();
    if (codeset.empty()) return nullptr;
    auto conversion = std::make_shared<iconv_charset>(codeset);
    // A set iconv does not know, or a system that cannot convert at all, gets
    // the bytes as they are: nothing better shows them.
    if (!conversion->is_open()) return nullptr;
    return conversion;
  }();
  return shared;
}

}  // namespace

struct console_stream::state {
  int fd;
  std::string buffer{};  // reserved when the stream is set up
  bool failed = false;
  bool set_up = false;
  std::shared_ptr<iconv_charset> conversion{};  // null: the bytes go out as they are

  // The buffer and the conversion, on the first write rather than when the
  // stream is made, so that a run that cannot have them can still say so.
  void set_up_once() {
    if (set_up) return;
    buffer.reserve(buffer_size);
    conversion = terminal_conversion();
    set_up = true;
  }

  void drain() noexcept {
    if (!failed && !write_all(fd, buffer)) failed = true;
    buffer.clear();
  }

  // Never allocates: what does not fit the room left in the buffer goes out
  // after what is buffered, not copied first. A block as large as half the
  // buffer goes out at once too.
  void put(std::string_view bytes) noexcept {
    if (bytes.size() < buffer_size / 2 && bytes.size() <= buffer.capacity() - buffer.size()) {
      buffer.append(bytes);
      return;
    }
    drain();
    if (bytes.size() < buffer_size / 2 && bytes.size() <= buffer.capacity()) {
      buffer.append(bytes);
      return;
    }
    if (!failed && !write_all(fd, bytes)) failed = true;
  }
};

console_stream::console_stream(console_channel channel) noexcept
    : channel_(channel),
      state_(new (std::nothrow)
                 state{channel == console_channel::out ? STDOUT_FILENO : STDERR_FILENO}) {}

console_stream::~console_stream() { flush(); }

void console_stream::write(std::string_view text) {
  if (!state_) throw std::bad_alloc();
  state_->set_up_once();
  if (!state_->conversion) {
    state_->put(text);
    return;
  }
  std::string converted;
  converted.reserve(text.size() * 3 / 2);
  state_->conversion->convert(text, converted);
  state_->put(converted);
}

void console_stream::write_converted(std::string_view bytes) {
  if (state_) {
    state_->put(bytes);
    return;
  }
  // Nowhere to keep a failure: flush() tells it anyway.
  const int fd = channel_ == console_channel::out ? STDOUT_FILENO : STDERR_FILENO;
  static_cast<void>(write_all(fd, bytes));
}

terminal_charset* console_stream::charset() {
  if (!state_) throw std::bad_alloc();
  state_->set_up_once();
  return state_->conversion.get();
}

bool console_stream::flush() {
  if (!state_) return false;
  state_->drain();
  return !state_->failed;
}

void keep_running_on_closed_pipe() { ::signal(SIGPIPE, SIG_IGN); }

std::string with_system_line_ends(std::string_view text) { return std::string(text); }
