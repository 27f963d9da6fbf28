// Platform layer - the table of how a terminal shows each Shift_JIS character.
#include "platform/console.h"

#include <new>

namespace {

// Every byte and every pair of bytes.
constexpr std::size_t table_size = 65536;

// Where an ESC sequence that starts at `text[0]` ends: ESC '[', parameter and
// intermediate bytes, one final byte. A lone ESC is a sequence of its own.
std::size_t escape_length(std::string_view text) {
  if (text.size() < 2 || text[1] != '[') return 1;
  std::size_t i = 2;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3f) ++i;
  return i < text.size() && text[i] >= 0x40 && text[i] <= 0x7e ? i + 1 : i;
}

}  // namespace

// Zeroed, so every entry starts "not converted yet".
terminal_charset::terminal_charset()
    : table_(static_cast<glyph*>(std::calloc(table_size, sizeof(glyph)))) {
  if (!table_) throw std::bad_alloc();
}

bool terminal_charset::keeps_printable_ascii() {
  if (keeps_ascii_ < 0) {
    keeps_ascii_ = 1;
    for (char c = 0x20; c < 0x7f; ++c) {
      const glyph& shown = of(&c, 1);
      if (shown.size != 1 || shown.bytes[0] != c || shown.columns != 1) keeps_ascii_ = 0;
    }
  }
  return keeps_ascii_ == 1;
}

void terminal_charset::convert(std::string_view text, std::string& out) {
  while (!text.empty()) {
    std::size_t length = 0;
    if (text[0] == '\x1b') {
      length = escape_length(text);
      out.append(text.substr(0, length));
    } else {
      const glyph& shown = of(text.data(), text.size());
      out.append(shown.bytes, shown.size);
      length = shown.length;
    }
    text.remove_prefix(length);
  }
}

std::string as_sent(output_sink& sink, std::string_view text) {
  terminal_charset* const charset = sink.charset();
  if (charset == nullptr) return std::string(text);
  std::string converted;
  charset->convert(text, converted);
  return converted;
}
