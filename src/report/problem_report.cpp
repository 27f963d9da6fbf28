// Problem reports - the words of a timetable's problems, kept in one place as UTF-8.
#include "report/problem_report.h"

#include <vector>

#include "platform/encoding.h"
#include "platform/shift_jis.h"
#include "platform/utf8.h"
#include "report/full_width.h"

namespace {

std::string count(std::size_t n) { return std::to_string(n); }

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

bool is_control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// "半角の 19:00:00 で書きます" for the full-width text a problem found.
std::string type_instead(const list_problem& problem, bool days = false) {
  return "半角の " + cp932_to_utf8(half_width_of(problem.found, days)) + " で書きます";
}

bool is_space_at(std::string_view text, std::size_t& length) {
  const unsigned code = sjis_char_at(text, length);
  return code == ' ' || code == '\t' || code == 0x8140;  // 　
}

// Nouns joined as a list: "A と B", "A、B と C".
std::string listed(const std::vector<std::string>& words, std::string_view last_joint = "と") {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? std::string(last_joint) : "、") + words[i];
  return text;
}

// The weekdays of a mask (bit 0x01 Monday), a run of three or more as its
// first and last: "月曜から金曜", "月曜、水曜".
std::string weekdays(unsigned mask) {
  static const char* const names[7] = {"月曜", "火曜", "水曜", "木曜", "金曜", "土曜", "日曜"};
  std::vector<std::string> parts;
  for (int day = 0; day < 7;) {
    if ((mask >> day & 1) == 0) {
      ++day;
      continue;
    }
    int last = day;
    while (last + 1 < 7 && (mask >> (last + 1) & 1) != 0) ++last;
    if (last - day >= 2) {
      parts.push_back(std::string(names[day]) + "から" + names[last]);
    } else {
      for (int d = day; d <= last; ++d) parts.push_back(names[d]);
    }
    day = last + 1;
  }
  return listed(parts, "、");
}

// What full-width days come to in the listing, as a sentence, or nothing.
std::string days_outcome(const list_problem& problem) {
  if (!problem.days) return "";
  if (problem.days->listed == 0) return "このままではこの番組は一覧に出ません。";
  if (problem.days->listed == problem.days->meant)
    return "このままでも、思ったとおり" + weekdays(problem.days->listed) + "に一覧に出ます。";
  return "このままでは" + weekdays(problem.days->listed) + "に一覧に出ます。";
}

// What is wrong with a line meant as ";END": the spaces around it (invisible
// in Notepad at its end), full-width forms, lower case.
std::string marker_faults(std::string_view line) {
  std::size_t length = 0, begin = 0, end = line.size();
  bool full_width_space = false;
  while (begin < end && is_space_at(line.substr(begin), length)) {
    full_width_space = full_width_space || length == 2;
    begin += length;
  }
  const bool leading = begin > 0;
  std::size_t last_end = begin;  // the end of the last character that is no space
  for (std::size_t at = begin; at < end; at += length)
    if (!is_space_at(line.substr(at), length)) last_end = at + length;
  for (std::size_t at = last_end; at < end; at += length)
    if (is_space_at(line.substr(at), length) && length == 2) full_width_space = true;
  const bool trailing = last_end < end;
  bool full_width = false, lower = false;
  for (std::size_t at = begin; at < last_end; at += length) {
    const unsigned code = sjis_char_at(line.substr(at), length);
    const char ascii = length == 2 ? ascii_of_full_width(code) : static_cast<char>(code);
    full_width = full_width || length == 2;
    lower = lower || (ascii >= 'a' && ascii <= 'z');
  }
  std::vector<std::string> faults;
  const std::string space = full_width_space ? "の全角の空白" : "の空白";
  if (leading) faults.push_back("行頭" + space);
  if (trailing) faults.push_back("行末" + space);
  if (full_width) faults.push_back("全角の文字");
  if (lower) faults.push_back("小文字");
  return "終わりの行に" + listed(faults) + "があります" +
         (trailing ? "（行末の空白はメモ帳では見えません）" : "") + "。";
}

// The kinds of text in times that do not belong there: full-width forms, the
// half-width ｰ, spaces.
std::string times_faults(std::string_view times) {
  bool full_width = false, kana = false, space = false;
  for (std::size_t length = 0; !times.empty(); times.remove_prefix(length)) {
    const unsigned code = sjis_char_at(times, length);
    if (code == ' ' || code == '\t' || code == 0x8140)
      space = true;
    else if (length == 2)
      full_width = true;
    else if (code >= 0xa1 && code <= 0xdf)
      kana = true;
  }
  std::vector<std::string> faults;
  if (full_width) faults.push_back("全角の文字");
  if (kana) faults.push_back("半角カナの「ｰ」");
  if (space) faults.push_back("空白");
  return "時刻に" + listed(faults) + "があります。";
}

// Times as they should be typed: each form in ASCII, no spaces.
std::string times_instead(std::string_view found) {
  std::string times = half_width_of(found, false);
  std::erase_if(times, [](char c) { return c == ' ' || c == '\t'; });
  return "半角の " + cp932_to_utf8(times) + " で書きます";
}

// The count of day places Shift_JIS text takes, when a character in it takes
// two: a sentence saying so, or nothing.
std::string day_places(std::string_view days) {
  std::size_t characters = 0;
  for (std::size_t length = 0, at = 0; at < days.size(); at += length, ++characters)
    sjis_char_at(days.substr(at), length);
  if (characters == days.size()) return "";
  return "kiro は全角の 1 文字を 2 文字分と見るので、この曜日は " + count(characters) +
         " 文字でも " + count(days.size()) + " 文字分です。";
}

}  // namespace

std::string problem_text(const list_problem& problem) {
  const std::string earlier = count(problem.earlier_line);
  switch (problem.code) {
    case problem_code::file_missing:
      return "ファイルを開けません（ないか、フォルダです）";
    case problem_code::file_denied:
      return "ファイルを読む許可がありません（ファイルの持ち主と読みこみの許可を確かめてください）";
    case problem_code::file_unreadable:
      return "ファイルを読む途中で失敗しました（読みこみの誤りか、メモリが足りません）";
    case problem_code::file_too_large:
      return "ファイルが大きすぎます（「;END」の行まで 256 MiB までです）";
    case problem_code::file_utf16:
      return "ファイルが UTF-16（メモ帳の「Unicode」）で保存されているので、kiro は読めません。"
             "メモ帳の「名前を付けて保存」で、文字コードを「ANSI」か「UTF-8」にして保存し直します";
    case problem_code::too_many_records:
      return "行が多すぎます（32767 行まで）。この行から先は読めません";
    case problem_code::blank_line:
      return "空の行があります。行を消すか、中身を書きます";
    case problem_code::title_missing:
      return "行の初めに番組名を書きます（NUL 文字の前に何もありません）";
    case problem_code::number_missing:
      return "チャンネル番号を数字で書きます";
    case problem_code::number_out_of_range:
      return "数は -32768 から 32767 までで書きます";
    case problem_code::name_missing:
      return "チャンネル番号のあとにチャンネル名を書きます";
    case problem_code::days_missing:
      return "チャンネル番号のあとに曜日を月曜から 7 文字（例 ooooo--）で書きます";
    case problem_code::time_missing:
      return "曜日のあとに時刻を HH:MM:SS-HH:MM:SS の形で書きます";
    case problem_code::time_malformed:
      return "時刻は HH:MM:SS-HH:MM:SS の形で書きます";
    case problem_code::marker_missing:
      return "終わりの「;END」の行がありません。ファイルの終わりまでを読みます";
    case problem_code::channel_repeated:
      return "このチャンネル番号は " + earlier + " 行目にもあります。この行は使われません";
    case problem_code::name_has_more_words:
      return "チャンネル名は空白のない 1 語です。ここから後は表示されません";
    case problem_code::channel_undefined:
      return "このチャンネル番号は kiro.chn にありません。チャンネル名は「Undefined」と出ます";
    case problem_code::days_not_seven:
      return "曜日は月曜から日曜までの 7 文字で書きます。" + day_places(problem.found) +
             "足りない曜日は放送なし、8 文字目から後は見ません";
    case problem_code::days_letter:
      return "曜日は放送する日を小文字の o、しない日を - で書きます。この文字の日は放送なしになります";
    case problem_code::days_none:
      return "曜日の 7 文字に小文字の o がありません。この番組は一覧に出ません";
    case problem_code::hour_negative:
      return "時は 0 から書きます。負の時では一覧の時刻と残り時間が正しく出ません";
    case problem_code::minute_or_second_out_of_range:
      return "分と秒は 00 から 59 までで書きます。一覧の時刻は 60 で割った余りで出て、残り時間は繰り上げて数えます";
    case problem_code::end_not_after_start:
      return "終わりが始まりと同じか前です。終わりの時刻を過ぎると一覧から消えます"
             "（夜中をまたぐ番組は 25:00:00 のように 24 時から後の時刻で書きます）";
    case problem_code::control_character:
      return "制御文字があります。そのまま端末に送られるので、一覧の表示が乱れることがあります";
    case problem_code::programme_repeated:
      return "この番組は " + earlier + " 行目と同じです。一覧に 2 回出ます";
    case problem_code::full_width_space_after_title:
      return "番組名とチャンネル番号の間の空白が全角です。kiro は全角の空白を区切りと見ません。"
             "半角の空白で書きます";
    case problem_code::full_width_space_before_times:
      return "曜日と時刻の間の空白が全角です。kiro は全角の空白を区切りと見ません。"
             "半角の空白で書きます";
    case problem_code::full_width_space_at_start:
      return "行頭の空白が全角です。kiro は全角の空白を区切りと見ないので、"
             "チャンネル番号を読めません。この空白を消します";
    case problem_code::full_width_number:
      return "チャンネル番号に全角の数字があります。" + type_instead(problem);
    case problem_code::full_width_time:
      return times_faults(problem.found) + times_instead(problem.found);
    case problem_code::marker_spoiled:
      return marker_faults(problem.found) + "終わりの行は半角の大文字で ;END とだけ書きます";
    case problem_code::full_width_space_before_days:
      return "チャンネル番号と曜日の間の空白が全角です。kiro はこれを曜日の 2 文字分と見ます。" +
             days_outcome(problem) + "半角の空白で書きます";
    case problem_code::full_width_days:
      return "曜日に全角の文字があります。kiro は全角の 1 文字を曜日の 2 文字分と見ます。" +
             days_outcome(problem) + type_instead(problem, true);
    case problem_code::full_width_space_before_name:
      return "チャンネル番号とチャンネル名の間の空白が全角です。kiro はこれを名前の一部と見て、"
             "名前の前に空白が出ます。半角の空白で書きます";
    case problem_code::full_width_after_times:
      return "時刻のすぐあとに全角の数字があります。kiro は時刻のあとを読まないので、"
             "この数字は時刻に入りません。" + times_instead(problem.found);
    case problem_code::full_width_after_number:
      return "チャンネル番号のすぐあとに全角の数字があります。kiro は半角の数字までを番号と読み、"
             "全角の数字から後を名前にします。" + type_instead(problem);
  }
  return "";
}

std::string_view level_word(problem_level level) {
  return level == problem_level::error ? "エラー" : "警告";
}

// A path as the terminal should show it. Paths are bytes; one that reads as
// UTF-8 beyond ASCII (a Linux name typed in a UTF-8 terminal, any name on
// Windows) is shown through Shift_JIS like every other text, one that does not
// is taken for Shift_JIS already.
std::string shown_path(std::string_view path) {
  bool wide = false;
  for (std::string_view rest = path; !rest.empty();) {
    char32_t code = 0;
    const std::size_t length = utf8_char(rest, code);
    if (length == 0) return std::string(path);
    wide = wide || length > 1;
    rest.remove_prefix(length);
  }
  return wide ? sjis_of(path) : std::string(path);
}

// Found text quoted from the file: a control character in it (ESC above all)
// would act on the terminal, so it is shown as ^ and a letter. A lead byte
// without its trail byte is shown as 〓, as a converting terminal shows it,
// rather than taking the byte after it (a ^, the 」) into a pair.
std::string quoted(std::string_view found) {
  std::string text = sjis_of("「");
  while (!found.empty()) {
    const std::size_t length = sjis_char_length(found);
    const auto byte = static_cast<unsigned char>(found[0]);
    if (is_control_byte(byte)) {
      text += shown_controls(found.substr(0, 1));
    } else if (length == 1 && is_sjis_lead(byte)) {
      text += sjis_of("〓");
    } else {
      text.append(found.substr(0, length));
    }
    found.remove_prefix(length);
  }
  return text + sjis_of("」");
}

std::string shown_controls(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control_byte(byte)) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool has_controls(std::string_view text) {
  for (const char c : text)
    if (is_control_byte(static_cast<unsigned char>(c))) return true;
  return false;
}

std::string quoted_utf8(std::string_view typed) { return "「" + shown_controls(typed) + "」"; }

std::string diagnostic_words(const std::string& file, const list_problem& problem) {
  std::string line = file;
  if (problem.line != 0) {
    line += ':' + std::to_string(problem.line);
    if (problem.column != 0) line += ':' + std::to_string(problem.column);
  }
  return line + ": " + sjis_of(level_word(level_of(problem.code))) + ": " +
         sjis_of(problem_text(problem));
}

// "FILE:LINE:COLUMN: 警告: what it means: 「found」", line and column left out
// where the problem has none.
std::string diagnostic(const std::string& file, const list_problem& problem) {
  std::string line = diagnostic_words(file, problem);
  if (!problem.found.empty()) line += ": " + quoted(problem.found);
  return line + '\n';
}
