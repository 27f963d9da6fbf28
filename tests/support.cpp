// Test helpers.
#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/encoding.h"

// Builds what the tests feed in and compare with: Shift_JIS text, fixed times, scratch files and
// parsed programme tables. Text is written as UTF-8 and goes through sjis on its way into
// sjis_file, programmes_of and expected_banner. A temp_dir owns its folder from construction to
// destruction, and a folder or file that cannot be made throws.
std::string sjis(std::string_view utf8) { return utf8_to_cp932(utf8); }

std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  // Noon is only a placeholder while timegm and gmtime_r, both in UTC, work out the weekday; the
  // TZ setting plays no part.
  date.tm_hour = 12;
  const std::time_t noon = timegm(&date);  // fills in the weekday
  std::tm result{};
  gmtime_r(&noon, &result);
  // Set after the conversion, so the time is stored as given and cannot move the date.
  result.tm_hour = hour;
  result.tm_min = minute;
  result.tm_sec = second;
  return result;
}

local_clock fixed_clock(const std::tm& time) {
  return [time] { return time; };
}

temp_dir::temp_dir() {
  // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
  // the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "kiro-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void temp_dir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream file(path_ + "/" + name, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + name);
}

std::string read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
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
  return parse_programmes(bytes + ";END\r\n");
}

std::string expected_banner() {
  std::string rule;
  for (int i = 0; i < 39; ++i) rule += sjis("＝");
  rule += "\n";
  return "\n" + rule + std::string(19, ' ') + sjis("テレビ番組スケジューラ KIRO.EXE Ver 0.13\n") +
         std::string(15, ' ') + sjis("Copyright (C) 1995-2026 kiro 開発チーム\n") + rule + "\n";
}
