// Day listing - the listing lines and their countdowns.
#include "listing/listing.h"

#include "platform/memory_hint.h"

namespace {

// 日 月 火 水 木 金 土, by the weekday of the broken-down time.
constexpr std::string_view weekday_name[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce", "\x90\x85",
                                              "\x96\xd8", "\x8b\xe0", "\x93\x79"};
constexpr std::string_view now_label = "\x8c\xbb\x8d\xdd\x81\x46";  // 現在：
constexpr std::string_view on_air_colour = "\x1b[41m";
constexpr std::string_view coming_colour = "\x1b[46m";
constexpr std::string_view reset_colour = "\x1b[0m";
constexpr std::size_t title_width = 40;
constexpr std::size_t channel_width = 12;

bool is_sjis_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

bool is_two_digits(long value) { return value >= 0 && value <= 99; }

void put_two_digits(char* at, long value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// "%.2d": at least two digits, with a sign when negative.
void append_2d(std::string& out, long value) {
  if (is_two_digits(value)) {
    char digits[2];
    put_two_digits(digits, value);
    out.append(digits, 2);
    return;
  }
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (count < 2) digits[count++] = '0';
  while (count > 0) out += digits[--count];
}

// "%.2d:%.2d:%.2d", in one append when each field has two digits, as nearly all do.
void append_time(std::string& out, long hour, long minute, long second) {
  if (is_two_digits(hour) && is_two_digits(minute) && is_two_digits(second)) {
    char text[8] = {0, 0, ':', 0, 0, ':', 0, 0};
    put_two_digits(text, hour);
    put_two_digits(text + 3, minute);
    put_two_digits(text + 6, second);
    out.append(text, sizeof text);
    return;
  }
  append_2d(out, hour);
  out += ':';
  append_2d(out, minute);
  out += ':';
  append_2d(out, second);
}

}  // namespace

listing_options listing_options_from(const char* no_color, const char* term) {
  const bool no_colour_asked = no_color != nullptr && *no_color != '\0';
  const bool dumb_terminal = term != nullptr && std::string_view(term) == "dumb";
  return {!(no_colour_asked || dumb_terminal)};
}

void append_field(std::string& out, std::string_view text, std::size_t width) {
  std::size_t used = text.size();
  if (used > width) {
    // The cut at `width` splits a character when an odd run of lead-range bytes
    // ends just before it: a byte outside that range always ends a character,
    // and from there each lead byte takes the next byte as its trail. So only
    // the bytes before the cut need looking at, not the whole field.
    std::size_t run = 0;
    while (run < width && is_sjis_lead(static_cast<unsigned char>(text[width - 1 - run]))) ++run;
    used = run % 2 == 0 ? width : width - 1;
  }
  out.append(text.substr(0, used));
  out.append(width - used, ' ');
}

void show_day_list(const day_list& days, const channel_table& channels, const local_clock& clock,
                   output_sink& out, const listing_options& options) {
  const std::tm now_tm = clock();
  std::string line;
  line += now_label;
  append_2d(line, (now_tm.tm_year + 1900) % 100);
  line += '/';
  append_2d(line, now_tm.tm_mon + 1);
  line += '/';
  append_2d(line, now_tm.tm_mday);
  line += '(';
  line += weekday_name[now_tm.tm_wday];
  line += ") ";
  append_time(line, now_tm.tm_hour, now_tm.tm_min, now_tm.tm_sec);
  line += '\n';
  out.write(line);

  const int now = seconds_of_day(now_tm.tm_hour, now_tm.tm_min, now_tm.tm_sec);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const day_entry& entry = days[i];
    // The list is in time order, the programmes in file order: fetch ahead what
    // the coming lines read, a programme first, then its title up to the cut.
    if (i + 16 < days.size()) prefetch_span(days[i + 16].programme, sizeof(programme_entry));
    if (i + 8 < days.size()) prefetch_span(days[i + 8].programme->title.data(), title_width);
    const programme_entry& p = *entry.programme;
    const int start = seconds_of_day(p.start_hour, p.start_minute, p.start_second);
    const int end = seconds_of_day(p.end_hour, p.end_minute, p.end_second);
    if (entry.next_day == 0 && end <= now) continue;

    line.clear();
    append_field(line, p.title, title_width);
    line += '(';
    append_field(line, channel_name(channels, p.channel), channel_width);
    line += ')';
    append_time(line, p.start_hour % 24, p.start_minute % 60, p.start_second % 60);
    line += '-';
    append_time(line, p.end_hour % 24, p.end_minute % 60, p.end_second % 60);

    const bool coming = entry.next_day == 1 || start >= now;
    // A next-day entry starts on the following day, a whole day further on.
    const long countdown = coming ? start - now + (entry.next_day == 1 ? 24 * 3600 : 0) : end - now;
    if (options.colour) line += coming ? coming_colour : on_air_colour;
    append_time(line, countdown / 3600, countdown % 3600 / 60, countdown % 60);
    if (options.colour) line += reset_colour;
    line += '\n';
    out.write(line);
  }
}
