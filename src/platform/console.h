// Platform layer - where the program's text goes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// How a terminal that expects another character set than Shift_JIS shows each
// Shift_JIS character: its bytes in that set (〓, or '?' where the set has
// no 〓, for what does not convert) and the columns it takes there. Each
// character is converted once, the first time it is asked for.
class terminal_charset {
 public:
  struct glyph {
    char bytes[6];
    unsigned char size;     // 0: not converted yet
    unsigned char columns;  // on the terminal
  };

  virtual ~terminal_charset() = default;

  // The glyph of the character at the start of `text` (not empty); `length`
  // is set to its bytes in Shift_JIS: 2 for a lead byte and a trail byte, else 1.
  const glyph& of(const char* text, std::size_t size, std::size_t& length);

  // Appends `text` converted; ESC sequences go as they are, as they are
  // commands to the terminal, not text.
  void convert(std::string_view text, std::string& out);

 protected:
  // Converts one character of one or two bytes. Never fails: what does not
  // convert gives the substitute.
  virtual glyph make(std::string_view character) = 0;

 private:
  std::unique_ptr<glyph[]> table_;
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
