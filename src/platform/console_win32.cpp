// Platform layer - standard output and standard error on Windows.
//
// A console gets the text as UTF-16, so the Shift_JIS reads right whatever
// code page the console is set to, and interprets the colour sequences once
// virtual-terminal processing is on. A pipe or a file gets the bytes unchanged.
#include <windows.h>

#include <new>
#include <string>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/wide_win32.h"

namespace {

// Large enough that a long listing costs few system calls, small enough that
// the listing is never held whole.
constexpr std::size_t buffer_size = 64 * 1024;

// Older consoles take no more than this many characters in one call.
constexpr std::size_t console_chunk = 8 * 1024;

bool write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD ask = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!WriteFile(handle, bytes.data(), ask, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// Invalid Shift_JIS shows as 〓, as on a Linux terminal.
bool write_console(HANDLE handle, std::string_view cp932_text) {
  if (cp932_text.empty()) return true;
  const auto wide = to_wide(CP_UTF8, cp932_to_utf8(cp932_text));
  if (!wide) return false;
  std::wstring_view rest = *wide;
  while (!rest.empty()) {
    std::size_t ask = rest.size() < console_chunk ? rest.size() : console_chunk;
    if (ask < rest.size() && IS_HIGH_SURROGATE(rest[ask - 1])) --ask;  // keep a pair whole
    DWORD done = 0;
    if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(ask), &done, nullptr) || done == 0)
      return false;
    rest.remove_prefix(done);
  }
  return true;
}

}  // namespace

struct console_stream::state {
  HANDLE handle = nullptr;
  bool is_console = false;
  DWORD original_mode = 0;
  std::string buffer;  // reserved on the first write
  bool failed = false;

  bool put(std::string_view text) {
    return is_console ? write_console(handle, text) : write_bytes(handle, text);
  }

  void drain() {
    if (!failed && !put(buffer)) failed = true;
    buffer.clear();
  }

  // What does not fit the room left in the buffer goes out after what is
  // buffered, not copied first, so the buffer never grows.
  void add(std::string_view text) {
    if (text.size() < buffer_size && text.size() <= buffer.capacity() - buffer.size()) {
      buffer.append(text);
      return;
    }
    drain();
    if (text.size() < buffer_size && text.size() <= buffer.capacity()) {
      buffer.append(text);
      return;
    }
    if (!failed && !put(text)) failed = true;
  }
};

console_stream::console_stream(console_channel channel) noexcept
    : channel_(channel), state_(new (std::nothrow) state) {
  if (!state_) return;
  state& s = *state_;
  s.handle = GetStdHandle(channel == console_channel::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (s.handle != nullptr && s.handle != INVALID_HANDLE_VALUE && GetConsoleMode(s.handle, &mode)) {
    s.is_console = true;
    s.original_mode = mode;
    // A console that cannot interpret the sequences still shows the text.
    SetConsoleMode(s.handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

console_stream::~console_stream() {
  if (!state_) return;
  flush();
  if (state_->is_console) SetConsoleMode(state_->handle, state_->original_mode);
}

void console_stream::write(std::string_view text) {
  if (!state_) throw std::bad_alloc();
  if (state_->buffer.capacity() < buffer_size) state_->buffer.reserve(buffer_size);
  state_->add(text);
}

bool console_stream::flush() {
  if (!state_) return false;
  state_->drain();
  return !state_->failed;
}

// A console takes the text as UTF-16, which a Japanese console shows with
// Shift_JIS's widths; so the listing lays it out by bytes, as for a file.
terminal_charset* console_stream::charset() { return nullptr; }

// A console's text is converted as it goes out, which needs memory; a file or
// a pipe takes the bytes as they are.
void console_stream::write_converted(std::string_view bytes) {
  if (state_) state_->add(bytes);
}

// Windows has no SIGPIPE: a write to a closed pipe fails already.
void keep_running_on_closed_pipe() {}

std::string with_system_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
