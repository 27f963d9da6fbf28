// Fuzz target - a whole run, from both files and a time of day, and what every listing holds.
//
// An input is five header bytes, then the bytes of kiro.chn, the separator
// line "--kiro.prg--", and the bytes of kiro.prg:
//
//   byte 0   weekday (modulo 7, 0 = Sunday)
//   byte 1   hour (modulo 24)
//   byte 2   minute (modulo 60)
//   byte 3   second (modulo 60)
//   byte 4   bit 0: no kiro.chn at all; bit 1: no kiro.prg at all
//   1 総合\r\n;END\r\n
//   --kiro.prg--\n
//   ニュース 1 ooooo-- 19:00:00-19:54:00\r\n;END\r\n
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "run/banner.h"
#include "run/fatal_error.h"
#include "run/run.h"
#include "scratch_files.h"

namespace {


bool take(std::string_view& rest, std::string_view text) {
  if (rest.substr(0, text.size()) != text) return false;
  rest.remove_prefix(text.size());
  return true;
}

// "%.2d" of a value: an optional minus, then two digits, or more when `wide`.
bool take_number(std::string_view& rest, bool wide, bool& negative) {
  negative = take(rest, "-");
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits < 2 || (!wide && digits != 2)) return false;
  rest.remove_prefix(digits);
  return true;
}

bool take_time(std::string_view& rest, bool wide_hours, bool& negative) {
  bool h = false, m = false, s = false;
  const bool ok = take_number(rest, wide_hours, h) && take(rest, ":") &&
                  take_number(rest, false, m) && take(rest, ":") && take_number(rest, false, s);
  negative = h || m || s;
  return ok;
}

// A field of `width` bytes: a token of no white space or NUL, padded with spaces.
bool take_field(std::string_view& rest, std::size_t width) {
  if (rest.size() < width) return false;
  const std::string_view field = rest.substr(0, width);
  const auto pad = field.find(' ');
  if (pad != std::string_view::npos && field.find_first_not_of(' ', pad) != std::string_view::npos)
    return false;
  if (field.find_first_of(std::string_view("\t\v\f\r\n\0", 6)) != std::string_view::npos)
    return false;
  rest.remove_prefix(width);
  return true;
}

// A listed line without its newline: the title in 40 bytes, the channel name in
// 12 between parentheses, start and end (hours modulo 24), then the countdown,
// red and never negative while on the air, and the colour reset.
bool is_listing_line(std::string_view line) {
  bool negative = false;
  if (!take_field(line, 40) || !take(line, "(") || !take_field(line, 12) || !take(line, ")"))
    return false;
  if (!take_time(line, false, negative) || !take(line, "-") || !take_time(line, false, negative))
    return false;
  const bool on_air = take(line, "\x1b[41m");
  if (!on_air && !take(line, "\x1b[46m")) return false;
  if (!take_time(line, true, negative) || (on_air && negative)) return false;
  return take(line, "\x1b[0m") && line.empty();
}

std::string two_digits(int value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_input input;
  if (!put_run_input(data, size, input)) return 0;
  const std::tm now = input.now;
  const bool has_chn = input.has_chn, has_prg = input.has_prg;

  string_sink out, err, banner;
  write_banner(banner);
  const int status = run(data_folder(), [now] { return now; }, out, err);

  std::string_view rest = out.text;
  require(take(rest, banner.text));
  if (status == 1) {
    // The banner alone, then one of the loaders' messages: a string never fails to write.
    require(rest.empty());
    bool known = false;
    for (const error_code code :
         {ERR_PROGRAMME_OPEN, ERR_PROGRAMME_READ, ERR_CHANNEL_OPEN, ERR_CHANNEL_READ})
      known = known || err.text == std::string(error_message(code)) + "\n";
    require(known);
    if (!has_chn) require(err.text == std::string(error_message(ERR_CHANNEL_OPEN)) + "\n");
    return 0;
  }
  require(status == 0 && err.text.empty() && has_chn && has_prg);
  // 現在：26/12/DD(曜) HH:MM:SS
  static constexpr std::string_view weekday_name[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce",
                                                       "\x90\x85", "\x96\xd8", "\x8b\xe0",
                                                       "\x93\x79"};
  const std::string header = std::string("\x8c\xbb\x8d\xdd\x81\x46") + "26/12/" +
                             two_digits(now.tm_mday) + "(" +
                             std::string(weekday_name[now.tm_wday]) + ") " +
                             two_digits(now.tm_hour) + ":" + two_digits(now.tm_min) + ":" +
                             two_digits(now.tm_sec) + "\n";
  require(take(rest, header));
  std::size_t lines = 0;
  while (!rest.empty()) {
    const auto newline = rest.find('\n');
    require(newline != std::string_view::npos);
    require(is_listing_line(rest.substr(0, newline)));
    rest.remove_prefix(newline + 1);
    ++lines;
  }
  // At most a current-day and a next-day line for each of at most 32,767 programmes.
  require(lines <= 2 * 32767);
  return 0;
}
