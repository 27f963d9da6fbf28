// kiro-next - a JSON document in ASCII from Shift_JIS text, written out in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/console.h"

// Writes a JSON document to `sink` as it is made, a piece of up to 64 KiB at a
// time; the report of the largest timetable is tens of megabytes, never held
// whole. The document is ASCII: in a string every control and every character
// beyond ASCII is a \uXXXX escape (a pair of them beyond U+FFFF), "\b", "\t",
// "\n", "\f" and "\r" excepted, with '"' and '\' escaped; the bytes a JSON library
// writes with its ASCII option. The pieces go to the sink as they are, as any
// document does, whatever the terminal's set. What is not finished when the
// writer goes is dropped.
class json_writer {
 public:
  explicit json_writer(output_sink& sink);
  json_writer(const json_writer&) = delete;
  json_writer& operator=(const json_writer&) = delete;

  // ASCII as it is: punctuation, names, numbers and texts already in JSON form.
  void raw(std::string_view ascii) {
    if (ascii.size() > piece - used_) {
      raw_in_pieces(ascii);
      return;
    }
    std::memcpy(buffer_.get() + used_, ascii.data(), ascii.size());
    used_ += ascii.size();
  }
  // The contents of a string, without its quotes, for Shift_JIS text. A byte
  // sequence that does not convert is 〓, as cp932_to_utf8 makes it.
  void text(std::string_view sjis);
  // A number as JSON writes it.
  void number(std::int64_t value);
  // "NAME":"TEXT" for Shift_JIS text.
  void field(std::string_view name, std::string_view sjis);
  // "NAME":NUMBER.
  void field(std::string_view name, std::int64_t number);
  // Hands what is held to the sink.
  void finish();

 private:
  // The JSON form of one Shift_JIS character.
  struct escape {
    char form[14];         // at most a pair of \uXXXX, 12 bytes
    unsigned char size;    // of the form; 0: not made yet
    unsigned char length;  // of the character: 1 or 2 bytes
  };
  static constexpr std::size_t longest_form = 12;
  const escape& make(std::size_t index, const char* text);
  void raw_in_pieces(std::string_view ascii);
  void drain();

  output_sink& sink_;
  static constexpr std::size_t piece = 65536;
  std::unique_ptr<char[]> buffer_;  // a piece, and room for one escape beyond it
  std::size_t used_ = 0;
  struct free_table {
    void operator()(escape* table) const { std::free(table); }
  };
  // By terminal_charset::index_of; from calloc, so only the rows a text reaches
  // cost memory. One conversion for each character rather than each text: the
  // converter was most of the time of a large report.
  std::unique_ptr<escape[], free_table> table_;
};
