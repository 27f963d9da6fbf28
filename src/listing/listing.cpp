// Day listing - the listing lines and their countdowns.
#include "listing/listing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/memory_hint.h"
#include "platform/shift_jis.h"

namespace {

// 日 月 火 水 木 金 土, by the weekday of the broken-down time.
constexpr std::string_view weekday_name[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce", "\x90\x85",
                                              "\x96\xd8", "\x8b\xe0", "\x93\x79"};
constexpr std::string_view now_label = "\x8c\xbb\x8d\xdd\x81\x46";  // 現在：
constexpr std::string_view on_air_colour = "\x1b[41m";
constexpr std::string_view coming_colour = "\x1b[46m";
constexpr std::string_view reset_colour = "\x1b[0m";

// The most one line can take: each byte of a field converted into a glyph
// (stored whole, 8 bytes), the spaces, and times of any 16-bit value.
constexpr std::size_t max_line = 1024;
// Lines gather in a block this large, which goes out in one write.
constexpr std::size_t block_size = 64 * 1024;

// "00" to "99": two digits in one copy, with no division.
constexpr struct two_digit_table {
  char text[200];
  constexpr two_digit_table() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} two_digits;

bool is_printable_ascii(std::string_view text) {
  for (const char c : text)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_two_digits(char* at, unsigned value) {
  std::memcpy(at, two_digits.text + 2 * value, 2);
  return at + 2;
}

// "%.2d": at least two digits, with a sign when negative.
char* put_2d(char* at, long value) {
  if (value >= 0 && value <= 99) return put_two_digits(at, static_cast<unsigned>(value));
  unsigned long magnitude = static_cast<unsigned long>(value);
  if (value < 0) {
    *at++ = '-';
    magnitude = 0 - magnitude;
  }
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (count < 2) digits[count++] = '0';
  while (count > 0) *at++ = digits[--count];
  return at;
}

// "%.2d:%.2d:%.2d" of any values.
[[gnu::noinline]] char* put_any_time(char* at, long hour, long minute, long second) {
  at = put_2d(at, hour);
  *at++ = ':';
  at = put_2d(at, minute);
  *at++ = ':';
  return put_2d(at, second);
}

// "%.2d:%.2d:%.2d". Every field within two digits, as nearly all are: eight
// fixed stores, in the listing's loop rather than a call away.
inline char* put_time(char* at, long hour, long minute, long second) {
  if (static_cast<unsigned long>(hour) >= 100 || static_cast<unsigned long>(minute) >= 100 ||
      static_cast<unsigned long>(second) >= 100)
    return put_any_time(at, hour, minute, second);
  char text[8];
  std::memcpy(text, two_digits.text + 2 * hour, 2);
  text[2] = ':';
  std::memcpy(text + 3, two_digits.text + 2 * minute, 2);
  text[5] = ':';
  std::memcpy(text + 6, two_digits.text + 2 * second, 2);
  std::memcpy(at, text, 8);
  return at + 8;
}

// value % modulus, as integer division gives it; the division only for a
// value outside [0, modulus), which real timetables never have.
long wrapped(long value, long modulus) {
  return value >= 0 && value < modulus ? value : value % modulus;
}

// A countdown as "%.2d:%.2d:%.2d" of D / 3600, D % 3600 / 60 and D % 60.
char* put_countdown(char* at, long countdown) {
  if (countdown < 0 || countdown >= 100 * 3600)
    return put_time(at, countdown / 3600, countdown % 3600 / 60, countdown % 60);
  const hours_minutes_seconds split = split_countdown(static_cast<std::uint32_t>(countdown));
  at = put_two_digits(at, split.hours);
  *at++ = ':';
  at = put_two_digits(at, split.minutes);
  *at++ = ':';
  return put_two_digits(at, split.seconds);
}

// How many bytes of `text` a field of `width` keeps.
std::size_t kept_bytes(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text.size();
  // The cut at `width` splits a character when an odd run of lead-range bytes
  // ends just before it: a byte outside that range always ends a character,
  // and from there each lead byte takes the next byte as its trail. So only
  // the bytes before the cut need looking at, not the whole field.
  std::size_t run = 0;
  while (run < width && is_sjis_lead(static_cast<unsigned char>(text[width - 1 - run]))) ++run;
  return run % 2 == 0 ? width : width - 1;
}

// How the fields of a listing go out: as they are, or converted by `charset`.
// What every field asks of the charset is asked once, here.
struct field_output {
  terminal_charset* charset = nullptr;  // null: the bytes as they are
  bool ascii_as_is = true;              // printable ASCII goes as it is
  // The glyph of the ideographic space (　), whose shape nearly every kanji
  // and kana has too: on a UTF-8 terminal three bytes and two columns.
  terminal_charset::glyph usual{};
};

field_output field_output_of(terminal_charset* charset) {
  if (charset == nullptr) return {};
  return {charset, charset->keeps_printable_ascii(), charset->of("\x81\x40", 2)};
}

// The first `used` bytes of `text` converted, at `at`, as far as they fit in
// `width` columns; returns the end, and gives the columns they take in
// `columns`. A character wider than its Shift_JIS bytes (〓 for a byte that is
// no character) can leave no room for the last ones. Out of line, so that the
// loop has the registers to itself rather than sharing the listing's.
[[gnu::noinline]] char* put_converted(char* at, std::string_view text, std::size_t used,
                                      std::size_t width, const field_output& how,
                                      std::size_t& columns) {
  // In locals: the stores below are of chars, which could alias anything, and
  // would have these read again for every character.
  const terminal_charset::glyph* const glyphs = how.charset->glyphs();
  const std::uint32_t usual = how.usual.shape();
  const std::size_t step = how.usual.size, usual_columns = how.usual.columns;
  const auto* at_byte = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at_byte + used;
  std::size_t shown_columns = 0;
  // While no character has taken more columns than its Shift_JIS bytes, the
  // bytes kept, no more than the width, bound the columns: the run of usual
  // pairs needs no check of the room left. After one that takes more (〓 for
  // a byte that is no character), each character goes on its own, checked.
  bool room_checked = usual_columns > 2;
  for (;;) {
    // A run of pairs of the usual shape, as nearly all of a Japanese title is:
    // each goes a fixed step further, so no store waits for the glyph before
    // it to load. A pair not made yet, one of another shape, or anything that
    // is not a pair (length 1) ends the run.
    if (!room_checked) {
      const unsigned char* const run_start = at_byte;
      const unsigned char* const run_end = at_byte + (end - at_byte) / 2 * 2;
      for (; at_byte != run_end; at_byte += 2, at += step) {
        const terminal_charset::glyph& shown = glyphs[terminal_charset::pair_index(at_byte)];
        if (shown.shape() != usual) break;
        std::memcpy(at, &shown, sizeof shown);
      }
      shown_columns += static_cast<std::size_t>(at_byte - run_start) / 2 * usual_columns;
    }
    if (at_byte == end) break;

    // Anything else, one character: printable ASCII as it is where the set
    // keeps it, as a title's leading letters or digits are; any other by its
    // glyph, made when new. What would pass the width ends the field.
    if (how.ascii_as_is && *at_byte >= 0x20 && *at_byte < 0x7f) {
      if (shown_columns == width) break;
      *at++ = static_cast<char>(*at_byte++);
      ++shown_columns;
      continue;
    }
    const terminal_charset::glyph& shown = how.charset->of(
        reinterpret_cast<const char*>(at_byte), static_cast<std::size_t>(end - at_byte));
    if (shown_columns + shown.columns > width) break;
    room_checked = room_checked || shown.columns > shown.length;
    std::memcpy(at, &shown, sizeof shown);
    at += shown.size;
    shown_columns += shown.columns;
    at_byte += shown.length;
  }
  columns = shown_columns;
  return at;
}

// The field at `at`, with room for width * 8 bytes; returns its end.
// `readable` bytes from the start of `text` may be read, at least its own.
// Copies and padding go in as stores of fixed size, a whole width's worth,
// rather than calls for a few bytes; what lands past the end is written over
// by what follows.
char* put_field(char* at, std::string_view text, std::size_t width, const field_output& how,
                std::size_t readable) {
  const std::size_t used = kept_bytes(text, width);
  if (how.charset == nullptr || (how.ascii_as_is && is_printable_ascii(text.substr(0, used)))) {
    if (readable >= width)
      std::memcpy(at, text.data(), width);
    else
      std::memcpy(at, text.data(), used);
    std::memset(at + used, ' ', width);
    return at + width;
  }
  std::size_t columns = 0;
  at = put_converted(at, text, used, width, how, columns);
  std::memset(at, ' ', width);
  return at + (width - columns);
}

// The header, "現在：YY/MM/DD(曜) HH:MM:SS\n".
std::string header_of(const std::tm& now) {
  char text[128];
  char* at = put(text, now_label);
  at = put_2d(at, (now.tm_year + 1900) % 100);
  *at++ = '/';
  at = put_2d(at, now.tm_mon + 1);
  *at++ = '/';
  at = put_2d(at, now.tm_mday);
  *at++ = '(';
  at = put(at, weekday_name[now.tm_wday]);
  at = put(at, ") ");
  at = put_time(at, now.tm_hour, now.tm_min, now.tm_sec);
  *at++ = '\n';
  return std::string(text, at);
}

}  // namespace

static_assert(max_line >= 8 * (title_width + channel_width) + 2 * 24 * 3 + 32);

listing_options listing_options_from(const char* no_color, const char* term) {
  const bool no_colour_asked = no_color != nullptr && *no_color != '\0';
  const bool dumb_terminal = term != nullptr && std::string_view(term) == "dumb";
  return {!(no_colour_asked || dumb_terminal)};
}

void append_field(std::string& out, std::string_view text, std::size_t width,
                  terminal_charset* charset) {
  const std::size_t start = out.size();
  out.resize(start + 8 * width + 8);
  char* const end =
      put_field(out.data() + start, text, width, field_output_of(charset), text.size());
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string_view listed_title(std::string_view title) {
  return title.substr(0, kept_bytes(title, title_width));
}

std::string_view listed_channel_name(std::string_view name) {
  return name.substr(0, kept_bytes(name, channel_width));
}

std::string clock_text(long hours, long minutes, long seconds) {
  char text[80];
  return std::string(text, put_any_time(text, hours, minutes, seconds));
}

std::string listed_times(const programme_entry& p) {
  char text[160];
  char* at = put_time(text, wrapped(p.start_hour, 24), wrapped(p.start_minute, 60),
                      wrapped(p.start_second, 60));
  *at++ = '-';
  at = put_time(at, wrapped(p.end_hour, 24), wrapped(p.end_minute, 60), wrapped(p.end_second, 60));
  return std::string(text, at);
}

std::string listing_header(const std::tm& now) { return header_of(now); }

std::string listed_start(const programme_entry& p) {
  char text[80];
  return std::string(text, put_time(text, wrapped(p.start_hour, 24), wrapped(p.start_minute, 60),
                                    wrapped(p.start_second, 60)));
}

std::string listed_countdown(long seconds) {
  char text[80];
  return std::string(text, put_countdown(text, seconds));
}

void show_day_list(const day_list& days, const channel_table& channels, const local_clock& clock,
                   output_sink& out, const listing_options& options) {
  const std::tm now_tm = clock();
  out.write(header_of(now_tm));

  const field_output how = field_output_of(out.charset());
  const int now = seconds_of_day(now_tm.tm_hour, now_tm.tm_min, now_tm.tm_sec);
  const std::vector<std::uint64_t>& order = days.order;
  // The lines go straight into one block, which goes out whole when full: no
  // string and no call through the sink per line.
  auto block = std::make_unique<char[]>(block_size);
  char* at = block.get();
  for (const short next_day : {0, 1}) {
    const std::uint64_t kind = day_kind(next_day);
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The list is in time order, the programmes in file order: fetch ahead
      // what the coming lines read, a programme first, then its title.
      if (i + 16 < order.size())
        prefetch_span(&days.programmes[word_position(order[i + 16])], sizeof(programme_entry));
      if (i + 8 < order.size())
        prefetch_span(days.text.data() + days.programmes[word_position(order[i + 8])].title_at,
                      title_width);
      if ((order[i] & kind) == 0) continue;
      const programme_entry& p = days.programmes[word_position(order[i])];
      const entry_status status = status_at(p, next_day, now);
      if (status.state == air_state::ended) continue;

      if (static_cast<std::size_t>(block.get() + block_size - at) < max_line) {
        out.write_converted(std::string_view(block.get(), static_cast<std::size_t>(at - block.get())));
        at = block.get();
      }
      // A title lies in the list's text, which may be read on past its end.
      const std::string_view title = p.title(days.text);
      at = put_field(at, title, title_width, how,
                     days.text.size() - static_cast<std::size_t>(title.data() - days.text.data()));
      *at++ = '(';
      const std::string_view channel = channel_name(channels, p.channel);
      at = put_field(at, channel, channel_width, how, channel.size());
      *at++ = ')';
      at = put_time(at, wrapped(p.start_hour, 24), wrapped(p.start_minute, 60),
                    wrapped(p.start_second, 60));
      *at++ = '-';
      at = put_time(at, wrapped(p.end_hour, 24), wrapped(p.end_minute, 60),
                    wrapped(p.end_second, 60));

      const bool coming = status.state == air_state::coming;
      if (options.colour) at = put(at, coming ? coming_colour : on_air_colour);
      at = put_countdown(at, status.countdown);
      if (options.colour) at = put(at, reset_colour);
      *at++ = '\n';
    }
  }
  if (at != block.get())
    out.write_converted(std::string_view(block.get(), static_cast<std::size_t>(at - block.get())));
}
