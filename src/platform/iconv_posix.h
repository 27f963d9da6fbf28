// Platform layer - iconv conversions with the 〓 substitute, shared by the POSIX files.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

// The two sets the program's text comes in.
enum class text_source { cp932, utf8 };

// One open conversion from CP932 or UTF-8 into a character set that iconv
// knows. A byte sequence that does not convert, or a character the target set
// lacks, becomes 〓 in the target set, or '?' where the set has no 〓.
class iconv_text {
 public:
  iconv_text(text_source from, const char* to);
  ~iconv_text();
  iconv_text(const iconv_text&) = delete;
  iconv_text& operator=(const iconv_text&) = delete;

  // False when iconv does not know the target set; convert() must then not be called.
  bool is_open() const;

  // Appends the converted `text` to `out`. Each call stands alone: a stateful
  // target set is back in its initial state after it.
  void convert(std::string_view text, std::string& out);

 private:
  iconv_t cd_;
  text_source from_;
  std::string substitute_;
};
