// Platform layer - where the program's text goes.
#pragma once

#include <memory>
#include <string_view>

// A destination for the program's text. The text is Shift_JIS, and each write
// holds whole characters.
class output_sink {
 public:
  virtual ~output_sink() = default;
  virtual void write(std::string_view text) = 0;
  // Pushes out what is buffered. Returns false if any write so far has failed.
  virtual bool flush() { return true; }
};

enum class console_channel { out, err };

// Standard output or standard error, buffered. Nothing reaches the system
// until the buffer fills or flush() is called. Where the terminal expects
// another character set than Shift_JIS, each write goes out converted into it,
// with 〓 for what does not convert; ESC sequences pass as they are.
class console_stream final : public output_sink {
 public:
  explicit console_stream(console_channel channel);
  ~console_stream() override;
  console_stream(const console_stream&) = delete;
  console_stream& operator=(const console_stream&) = delete;

  void write(std::string_view text) override;
  bool flush() override;

 private:
  struct state;
  std::unique_ptr<state> state_;
};
