// Platform layer - where the program's text goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shift_jis.h"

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

    // Its last four bytes, the fifth byte of its form (0 unless it has five),
    // its size, its columns and its length, as one number: glyphs with the
    // same one have one shape, so a run of them goes at a fixed step.
    std::uint32_t shape() const {
      std::uint32_t tail;
      std::memcpy(&tail, reinterpret_cast<const unsigned char*>(this) + 4, sizeof tail);
      return tail;
    }
  };
  // A glyph goes out as one copy of all its eight bytes, its own bytes first;
  // what follows them in the line is written over the rest.
  static_assert(offsetof(glyph, bytes) == 0 && sizeof(glyph) == 8);
  static_assert(offsetof(glyph, size) == 5 && offsetof(glyph, columns) == 6 &&
                offsetof(glyph, length) == 7);

  terminal_charset();
  virtual ~terminal_charset() = default;

  // Where the glyph of the character at the start of `text` (not empty, `size`
  // bytes) stands in the table. A byte that cannot lead is its own index. A
  // lead byte's row holds each byte that may follow it: a pair where that is a
  // trail byte, the lead byte alone (length 1) where it is not. Every lead is
  // above 0x80, so the two never meet. Rows by lead byte keep the glyphs of a
  // text in few pages of the table.
  static std::size_t index_of(const char* text, std::size_t size) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (!is_sjis_lead(lead)) return lead;
    return std::size_t{lead} << 8 | static_cast<unsigned char>(size >= 2 ? text[1] : 0);
  }
  // The index of the two bytes at `pair`, a lead byte and the byte after it.
  static std::size_t pair_index(const void* pair) {
    const auto* const bytes = static_cast<const unsigned char*>(pair);
    return static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
  }

  // The table, for a loop that looks glyphs up itself: an entry whose size is
  // 0 is not made yet, and fill() makes it.
  const glyph* glyphs() const { return table_.get(); }

  // Makes the glyph at `index` (as index_of gave it for `text`) and returns it.
  const glyph& fill(std::size_t index, const char* text) {
    glyph& entry = table_[index];
    const bool pair = index > 0xff && is_sjis_trail(static_cast<unsigned char>(index & 0xff));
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

// A reader that closes its end of a pipe (head, a status bar restarting) makes
// a write fail instead of ending the process, so that the program says so and
// exits with its own status.
void keep_running_on_closed_pipe();

// `text` with the line ends of the system's text files: CR LF on Windows, so
// that `--help > help.txt` opens as lines in any Notepad; LF elsewhere.
std::string with_system_line_ends(std::string_view text);

enum class console_channel { out, err };

// Standard output or standard error, buffered. Nothing reaches the system
// until the buffer fills or flush() is called. Where the terminal expects
// another character set than Shift_JIS, each write goes out converted into it,
// with 〓 for what does not convert; ESC sequences pass as they are. Making
// one allocates nothing and never fails: the buffer and the conversion are
// set up by the first write() or charset(), which throw std::bad_alloc when
// there is no memory for them (a conversion the system cannot set up leaves
// the bytes as they are). write_converted() and flush() allocate nothing and
// never throw, so a failure can still be reported through them.
class console_stream final : public output_sink {
 public:
  explicit console_stream(console_channel channel) noexcept;
  ~console_stream() override;
  console_stream(const console_stream&) = delete;
  console_stream& operator=(const console_stream&) = delete;

  void write(std::string_view text) override;
  bool flush() override;
  terminal_charset* charset() override;
  void write_converted(std::string_view bytes) override;

 private:
  struct state;
  console_channel channel_;
  std::unique_ptr<state> state_;  // null when even that could not be had
};
