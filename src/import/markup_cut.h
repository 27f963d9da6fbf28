// kiro-import - a guide's markup kept small before the XML parser takes it.
//
// A streaming parser holds a whole tag, comment or declaration before it
// reports it, so an attribute of 512 MiB would be held whole. This pass over
// the bytes cuts each attribute value short and refuses markup that is still
// too long, so the parser's memory stays small whatever the guide holds:
//
//   <channel id="aaaa...(64 MiB)...aaaa">   becomes   <channel id="aaaa...(8 KiB)">
//   <!-- ...(2 MiB)... -->                   is refused at its '<'
//
// A value is cut at a character's start and never inside an entity reference
// (&amp; or &#x3042;), so what the parser takes is as well formed as what came.
// A guide in UTF-16 (a byte-order mark, or '<' as its first unit) passes as it
// is: its bytes are not ASCII's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Far more than the 1024 bytes kept of any value, entities and all.
constexpr std::size_t max_value_bytes = 8192;
// A tag, comment, declaration or CDATA section, values cut, beyond any real one.
constexpr std::size_t max_markup_bytes = std::size_t{1} << 20;

class markup_cut {
 public:
  // Where markup too long for the parser began (line and column from 1).
  struct too_long {
    unsigned long line = 0, column = 0;
  };

  // Appends `piece` to `out` as the parser is to take it. Returns where
  // the markup began once it runs past max_markup_bytes; nothing more must be
  // passed then.
  std::optional<too_long> pass(std::string_view piece, std::string& out);

 private:
  enum class mode { start, text, opening, tag, value, end_tag, comment, cdata, instruction, declaration };
  mode mode_ = mode::start;
  bool utf16_ = false;
  std::string opening_;   // the bytes after '<' while they may still begin "!--" or "![CDATA["
  std::string entity_;    // an entity reference of a value, held until its ';'
  char quote_ = 0;
  bool cutting_ = false;  // the rest of the value is dropped
  std::size_t value_bytes_ = 0, markup_bytes_ = 0;
  int brackets_ = 0;            // of a declaration's internal subset
  char before_ = 0, last_ = 0;  // the markup's two bytes before this one
  unsigned long line_ = 1, column_ = 0;
  too_long began_;
};
