// Companion texts - the words a companion gives the entry (companion/entry.h) for
// what the entry says on its behalf.
#pragma once

#include <span>
#include <string>
#include <string_view>

// What is wrong with a command line, as the option loop finds it.
enum class usage_fault {
  unknown_option,  // an option the program does not take (the argument is it)
  value_missing,   // an option last on the line without its value (its name)
  extra_operand,   // one operand more than the program takes (that operand)
};

// What an option's value is called, for the line that says it is missing:
// {"--alarm", "分"} gives "kiro-ics: --alarm のあとに分を書きます".
struct value_name {
  std::string_view option, name;
};

// A companion's own words for what the entry says: UTF-8, converted as they
// are written, except `failed`. All of them are literals that live as long as
// the program, so that nothing is made for them before the run's guard.
struct companion_texts {
  // "kiro-ics": the version line ("kiro-ics 1.2.0"), and the first word of
  // every message below and of every usage fault the entry words.
  std::string_view program = {};
  std::string_view help = {};
  std::string_view usage = {};  // the line under every usage error
  // Each message below comes after "PROGRAM: ". One left empty is said in the
  // entry's words, given after each.
  // No folder could be found for the timetable: "時間割のフォルダが見つかりません。
  // フォルダを書いてください".
  std::string_view no_folder = {};
  // Under the first problem of a timetable kiro cannot read: "kiro はこの時間割を
  // 読めないので、書き出しません（kiro-check ですべての問題を確かめられます）".
  std::string_view unreadable = {};
  // Standard output did not take all it was given: "標準出力に書きこめません".
  std::string_view output_failed = {};
  // -o FILE could not be written, before ": FILE: the system's reason":
  // "ファイルに書けません".
  std::string_view file_unwritable = {};
  // Anything else thrown (no memory, no converter): Shift_JIS already, with
  // its newline, as it is written when the conversion itself has failed:
  // "文字コードを変換できないか、メモリが足りないため、書き出せません。".
  std::string_view failed = {};
  // For a program that changes files: said after `failed` (which then has
  // no newline of its own) until its change is made (companion_run::changed).
  std::string_view failed_unchanged = {};
  // The status of every failure that is not a usage error (2 for kiro-next,
  // whose 1 is an answer).
  int failure_status = 1;
  // The name of each option's value, for a value missing.
  std::span<const value_name> value_names = {};
  // For a program that words its usage faults its own way (kiro-import, which
  // quotes an argument as the locale reads it): the fault in words, Shift_JIS,
  // ending in a newline. Without it the entry words them (usage_fault_line).
  std::string (*usage_fault_text)(usage_fault fault, std::string_view argument) = nullptr;
};

// A usage fault as the entry words it, Shift_JIS with its newline:
//   kiro-ics: 不明なオプションです: 「--x」
//   kiro-ics: フォルダは 1 つだけ書きます: 「b」
//   kiro-ics: --alarm のあとに分を書きます
std::string usage_fault_line(const companion_texts& texts, usage_fault fault,
                             std::string_view argument);
