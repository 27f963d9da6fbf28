// Platform layer - the table of how a terminal shows each Shift_JIS character.
#include "platform/console.h"

namespace {

bool is_lead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc); }
bool is_trail(unsigned char byte) { return (byte >= 0x40 && byte <= 0x7e) || (byte >= 0x80 && byte <= 0xfc); }

// One entry per byte, then one per lead byte (60 of them) and second byte.
constexpr std::size_t table_size = 256 + 60 * 256;

std::size_t pair_index(unsigned char lead, unsigned char trail) {
  const std::size_t row = lead <= 0x9f ? lead - 0x81 : lead - 0xe0 + 31;
  return 256 + row * 256 + trail;
}

// Where an ESC sequence that starts at `text[0]` ends: ESC '[', parameter and
// intermediate bytes, one final byte. A lone ESC is a sequence of its own.
std::size_t escape_length(std::string_view text) {
  if (text.size() < 2 || text[1] != '[') return 1;
  std::size_t i = 2;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3f) ++i;
  return i < text.size() && text[i] >= 0x40 && text[i] <= 0x7e ? i + 1 : i;
}

}  // namespace

const terminal_charset::glyph& terminal_charset::of(const char* text, std::size_t size,
                                                    std::size_t& length) {
  // Zeroed, so every entry starts "not converted yet".
  if (!table_) table_.reset(new glyph[table_size]());
  const auto lead = static_cast<unsigned char>(text[0]);
  const bool pair = size >= 2 && is_lead(lead) && is_trail(static_cast<unsigned char>(text[1]));
  length = pair ? 2 : 1;
  glyph& entry = table_[pair ? pair_index(lead, static_cast<unsigned char>(text[1])) : lead];
  if (entry.size == 0) entry = make(std::string_view(text, length));
  return entry;
}

void terminal_charset::convert(std::string_view text, std::string& out) {
  while (!text.empty()) {
    std::size_t length = 0;
    if (text[0] == '\x1b') {
      length = escape_length(text);
      out.append(text.substr(0, length));
    } else {
      const glyph& shown = of(text.data(), text.size(), length);
      out.append(shown.bytes, shown.size);
    }
    text.remove_prefix(length);
  }
}
