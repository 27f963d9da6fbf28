// kiro-import - attribute values cut and long markup refused, a byte at a time.
#include "import/markup_cut.h"

namespace {

// Copies a guide's bytes to the output, shortening over-long attribute values and stopping at
// other markup that outgrows its limit. The scan is a state machine whose mode, counters and held
// bytes live in members, so a tag, reference or comment may be split anywhere between pieces.
// Pieces must therefore reach the same object in document order.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::optional<markup_cut::too_long> markup_cut::pass(std::string_view piece, std::string& out) {
  if (mode_ == mode::start && !piece.empty()) {
    const unsigned char first = static_cast<unsigned char>(piece[0]);
    // FF FE and FE FF begin a UTF-16 byte-order mark; a NUL begins "\0<".
    utf16_ = first == 0xff || first == 0xfe || first == 0x00 ||
             (piece.size() > 1 && first == '<' && piece[1] == '\0');
    mode_ = mode::text;
  }
  if (utf16_) {
    out.append(piece);
    return std::nullopt;
  }
  out.reserve(out.size() + piece.size());
  for (const char c : piece) {
    if (c == '\n') {
      ++line_;
      // Columns count characters from 1: the next byte raises 0 to 1, and UTF-8 continuation bytes
      // add nothing.
      column_ = 0;
    } else if (!is_continuation(c)) {
      ++column_;
    }
    if (mode_ == mode::value) {
      if (c == quote_) {
        out += entity_;
        entity_.clear();
        out += c;
        mode_ = mode::tag;
        continue;
      }
      // The rest of a cut value is dropped up to its closing quote, though line and column have
      // already moved on.
      if (cutting_) continue;
      // A reference is held until its semicolon, then written whole or not at all: with 3 bytes of
      // room left, a 5-byte one is dropped and the cut starts there.
      if (!entity_.empty() || c == '&') {
        entity_ += c;
        // Longer than any reference of a guide's: the parser says what it is.
        if (c != ';' && entity_.size() <= 16) continue;
        if (value_bytes_ + entity_.size() > max_value_bytes) {
          cutting_ = true;
        } else {
          out += entity_;
          value_bytes_ += entity_.size();
        }
        entity_.clear();
        continue;
      }
      // A character begun below the limit still gets its continuation bytes, so the cut never
      // splits it.
      if (value_bytes_ >= max_value_bytes && !is_continuation(c)) {
        cutting_ = true;
        continue;
      }
      out += c;
      ++value_bytes_;
      continue;
    }

    out += c;
    if (mode_ == mode::text) {
      if (c == '<') {
        mode_ = mode::opening;
        opening_.clear();
        markup_bytes_ = 1;
        before_ = last_ = 0;
        began_ = {line_, column_};
      }
      continue;
    }
    // Bytes inside quoted attribute values never get here, so they don't count towards this limit.
    if (++markup_bytes_ > max_markup_bytes) return began_;
    if (mode_ == mode::opening) {
      opening_ += c;
      if (opening_.size() == 1 && c == '/') {
        mode_ = mode::end_tag;
      } else if (opening_.size() == 1 && c == '?') {
        mode_ = mode::instruction;
      } else if (opening_ == "!--") {
        mode_ = mode::comment;
      } else if (opening_ == "![CDATA[") {
        mode_ = mode::cdata;
      } else if (opening_[0] == '!') {
        // "!-" or "![CD" may still become a comment or CDATA, so the decision waits; "!D" fits
        // neither.
        if (!std::string_view("!--").starts_with(opening_) &&
            !std::string_view("![CDATA[").starts_with(opening_)) {
          mode_ = mode::declaration;
          brackets_ = 0;
          quote_ = 0;
        }
      } else {
        mode_ = mode::tag;
      }
      // A tag's first byte may already end it ("<>", malformed, the parser's to say).
      if (mode_ != mode::tag) continue;
    }
    switch (mode_) {
      case mode::tag:
        if (c == '"' || c == '\'') {
          mode_ = mode::value;
          quote_ = c;
          value_bytes_ = 0;
          cutting_ = false;
        } else if (c == '>') {
          mode_ = mode::text;
        }
        break;
      case mode::end_tag:
        if (c == '>') mode_ = mode::text;
        break;
      case mode::comment:
        // The opening's own dashes are not in before_ and last_, so "<!-->" leaves the comment
        // open.
        if (c == '>' && before_ == '-' && last_ == '-') mode_ = mode::text;
        break;
      case mode::cdata:
        if (c == '>' && before_ == ']' && last_ == ']') mode_ = mode::text;
        break;
      case mode::instruction:
        if (c == '>' && last_ == '?') mode_ = mode::text;
        break;
      case mode::declaration:
        if (quote_ != 0) {
          if (c == quote_) quote_ = 0;
        } else if (c == '"' || c == '\'') {
          quote_ = c;
        } else if (c == '[') {
          ++brackets_;
        } else if (c == ']') {
          --brackets_;
        } else if (c == '>' && brackets_ <= 0) {
          // A '>' between the square brackets of a DOCTYPE ends an inner declaration, not this
          // one.
          mode_ = mode::text;
        }
        break;
      default:
        break;
    }
    before_ = last_;
    last_ = c;
  }
  return std::nullopt;
}
