// Platform layer - where the program's text goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// What each byte can be in Shift_JIS: a lead byte (0x81 to 0x9F, 0xE0 to
// 0xFC), a trail byte (0x40 to 0x7E, 0x80 to 0xFC), or both.
enum : unsigned char { sjis_lead_byte = 1, sjis_trail_byte = 2 };
inline constexpr struct sjis_byte_kinds {
  unsigned char kind[256];
  constexpr sjis_byte_kinds() : kind() {
    for (int b = 0; b < 256; ++b)
      kind[b] = static_cast<unsigned char>(
          (((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) ? sjis_lead_byte : 0) |
          (((b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc)) ? sjis_trail_byte : 0));
  }
} sjis_byte_kind{};

// How a terminal that expects another character set than Shift_JIS shows each
// Shift_JIS character: its bytes in that set (〓, or '?' where the set has
// no 〓, for what does not convert) and the columns it takes there. Each
// character is converted once, the first time it is asked for.
class terminal_charset {
 public:
  struct glyph {
    char bytes[5];          // a terminal's set has no longer form of one character
    unsigned char size;     // 0: not converted yet
    unsigned char columns;  // on the terminal
    unsigned char length;   // of the character in Shift_JIS: 2 for a pair, else 1
  };

  terminal_charset();
  virtual ~terminal_charset() = default;

  // Where the glyph of the character at the start of `text` (not empty, `size`
  // bytes) stands in the table. A byte that cannot lead is its own index. A
  // lead byte's row holds each byte that may follow it: a pair where that is a
  // trail byte, the lead byte alone (length 1) where it is not. Every lead is
  // above 0x80, so the two never meet. A row is 2 KiB in one place, so a text
  // touches a page of the table for each few lead bytes it has, not for each
  // trail byte.
  static std::size_t index_of(const char* text, std::size_t size) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if ((sjis_byte_kind.kind[lead] & sjis_lead_byte) == 0) return lead;
    return std::size_t{lead} << 8 | static_cast<unsigned char>(size >= 2 ? text[1] : 0);
  }
  // The index of the two bytes at `pair`, a lead byte and the byte after it.
  static std::size_t pair_index(const void* pair) {
    const auto* const bytes = static_cast<const unsigned char*>(pair);
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);  // one 16-bit load and a swap
  }

  // The table, for a loop that looks glyphs up itself: an entry whose size is
  // 0 is not made yet, and fill() makes it.
  const glyph* glyphs() const { return table_.get(); }

  // Makes the glyph at `index` (as index_of gave it for `text`) and returns it.
  const glyph& fill(std::size_t index, const char* text) {
    glyph& entry = table_[index];
    const bool pair = index > 0xff && (sjis_byte_kind.kind[index & 0xff] & sjis_trail_byte);
    const std::size_t length = pair ? 2 : 1;
    entry = make(std::string_view(text, length));
    entry.length = static_cast<unsigned char>(length);
    return entry;
  }

  // The glyph of the character at the start of `text` (not empty).
  const glyph& of(const char* text, std::size_t size) {
    const std::size_t index = index_of(text, size);
    const glyph& entry = table_[index];
    return entry.size != 0 ? entry : fill(index, text);
  }

  // True when every printable ASCII character is itself, one column wide, as
  // in every set a terminal takes; then a field of those needs no lookups.
  bool keeps_printable_ascii();

  // Appends `text` converted; ESC sequences go as they are, as they are
  // commands to the terminal, not text.
  void convert(std::string_view text, std::string& out);

 protected:
  // Converts one character of one or two bytes. Never fails: what does not
  // convert gives the substitute.
  virtual glyph make(std::string_view character) = 0;

 private:
  struct free_table {
    void operator()(glyph* table) const { std::free(table); }
  };
  // 65,536 entries, from calloc: the system's pages come zeroed, so only the
  // rows the text reaches cost memory.
  std::unique_ptr<glyph[], free_table> table_;
  int keeps_ascii_ = -1;  // -1: not known yet
};

// A destination for the program's text. The text is Shift_JIS, and each write
// holds whole characters.
class output_sink {
 public:
  virtual ~output_sink() = default;
  virtual void write(std::string_view text) = 0;
  // Pushes out what is buffered. Returns false if any write so far has failed.
  virtual bool flush() { return true; }
  // How the destination shows Shift_JIS text, or null when it takes the bytes
  // as they are.
  virtual terminal_charset* charset() { return nullptr; }
  // Text already in the destination's set, as charset() converts it; it goes
  // out as it is. Without a charset the same as write().
  virtual void write_converted(std::string_view bytes) { write(bytes); }
};

// The bytes `sink` sends out for the Shift_JIS `text`, in the set of its
// destination.
std::string as_sent(output_sink& sink, std::string_view text);

enum class console_channel { out, err };

// Standard output or standard error, buffered. Nothing reaches the system
// until the buffer fills or flush() is called. Where the terminal expects
// another character set than Shift_JIS, each write goes out converted into it,
// with 〓 for what does not convert; ESC sequences pass as they are. Nothing
// here throws but std::bad_alloc: a conversion the system cannot set up leaves
// the bytes as they are.
class console_stream final : public output_sink {
 public:
  explicit console_stream(console_channel channel);
  ~console_stream() override;
  console_stream(const console_stream&) = delete;
  console_stream& operator=(const console_stream&) = delete;

  void write(std::string_view text) override;
  bool flush() override;
  terminal_charset* charset() override;
  void write_converted(std::string_view bytes) override;

 private:
  struct state;
  std::unique_ptr<state> state_;
};
