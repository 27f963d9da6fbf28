// Test helpers.
#include "support.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/encoding.h"

// Builds test inputs and expected outputs, and keeps the shared state some tests need: scratch
// folders, the TZ setting and a registry of work for child processes. Text written as UTF-8 goes
// through sjis, and paths go through file_system_path before they reach the file system. temp_dir
// and tz_setting undo their effect when destroyed.
std::string sjis(std::string_view utf8) { return utf8_to_cp932(utf8); }

std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
  namespace chrono = std::chrono;
  // Calendar arithmetic alone, with no C library call and no time zone. 18 December 2026 gives
  // weekday 5, counted from Sunday as 0, and day of the year 351, counted from 0.
  const chrono::year_month_day date = chrono::year(year) / month / day;
  const chrono::sys_days days(date);
  std::tm result{};
  result.tm_year = year - 1900;
  result.tm_mon = month - 1;
  result.tm_mday = day;
  result.tm_wday = static_cast<int>(chrono::weekday(days).c_encoding());
  result.tm_yday = (days - chrono::sys_days(date.year() / 1 / 1)).count();
  result.tm_hour = hour;
  result.tm_min = minute;
  result.tm_sec = second;
  return result;
}

local_clock fixed_clock(const std::tm& time) {
  return [time] { return time; };
}

std::filesystem::path file_system_path(const std::string& path) {
  // A u8string is read as UTF-8 on every system, where a plain string would be taken in the
  // system's own narrow encoding.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

temp_dir::temp_dir() : path_(make_scratch_folder()) {}

temp_dir::~temp_dir() {
  // Keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(file_system_path(path_), ignored);
}

void temp_dir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream file(file_system_path(path_ + "/" + name), std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + name);
}

std::string read_bytes(const std::string& path) {
  std::ifstream file(file_system_path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string sjis_file(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text.append(sjis(line));
    text.append("\r\n");
  }
  return text;
}

programme_table programmes_of(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (auto line : lines) bytes += sjis(line) + "\r\n";
  // Only the table is taken; the rest of the result goes with the temporary.
  return std::move(parse_programmes(bytes + ";END\r\n").table);
}

std::string expected_banner() {
  std::string rule;
  // Each sign is two bytes in Shift_JIS, so the rule is 78 bytes long.
  for (int i = 0; i < 39; ++i) rule += sjis("＝");
  rule += "\n";
  return "\n" + rule + std::string(19, ' ') + sjis("テレビ番組スケジューラ KIRO.EXE Ver 0.13\n") +
         std::string(15, ' ') + sjis("Copyright (C) 1995-2026 kiro 開発チーム\n") + rule + "\n";
}

// With both files missing the channel message is expected, so the channel list has to be opened
// first. The number 40000 is out of range because a signed 16-bit value ends at 32767.
std::vector<failure_case> failure_cases() {
  const std::string good_chn = sjis_file({"1 総合", ";END"});
  const std::string good_prg = sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"});
  const std::string chn_open = "KIRO.CHNをオープンできません。\n";
  const std::string chn_read = "KIRO.CHNを正しく読みこめません。\n";
  const std::string prg_open = "KIRO.DATをオープンできません。\n";
  const std::string prg_read = "KIRO.DATを正しく読みこめません。\n";
  return {
      {"channel list missing", std::nullopt, good_prg, chn_open},
      {"both missing", std::nullopt, std::nullopt, chn_open},
      {"programme list missing", good_chn, std::nullopt, prg_open},
      {"channel list blank line", sjis_file({"", ";END"}), good_prg, chn_read},
      {"programme list blank line", good_chn, sjis_file({"", ";END"}), prg_read},
      {"channel line without a name", sjis_file({"1 総合", "5", ";END"}), good_prg, chn_read},
      {"programme time without seconds", good_chn,
       sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}), prg_read},
      {"channel number over 16 bits", sjis_file({"40000 総合", ";END"}), good_prg, chn_read},
  };
}

tz_setting::tz_setting(const char* tz) {
  // Copied before TZ changes, since the change may invalidate getenv's pointer. If TZ was unset,
  // before_ stays empty and the destructor unsets it again.
  if (const char* before = std::getenv("TZ")) before_ = before;
  set(tz);
}

namespace {

std::map<std::string, child_work>& child_works() {
  // Built on first use, because registrations run during the start-up of different source files,
  // in no fixed order.
  static std::map<std::string, child_work> works;
  return works;
}

}  // namespace

bool register_child_work(const char* name, child_work work) {
  // emplace does not replace: a name registered twice keeps its first work and the second call
  // returns false.
  return child_works().emplace(name, work).second;
}

child_work child_work_named(const std::string& name) {
  const auto found = child_works().find(name);
  return found == child_works().end() ? nullptr : found->second;
}
