// kiro-next - a JSON document in ASCII from Shift_JIS text, written out in pieces.
#include "next/json_writer.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "platform/encoding.h"
#include "platform/shift_jis.h"

namespace {

constexpr std::size_t table_size = 65536;

// Whether the character at `index` (of terminal_charset::index_of) is a pair
// of bytes: a lead byte with a trail byte after it.
constexpr bool pair_at(std::size_t index) {
  return index > 0xff && is_sjis_trail(static_cast<unsigned char>(index & 0xff));
}

// The JSON form of the characters of `utf8` (valid, as the converter writes it).
std::string json_form(std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string form;
  const auto escaped = [&form](unsigned unit) {
    form += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) form += hex[(unit >> shift) & 0xf];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0x20 && lead < 0x7f) {
      if (lead == '"' || lead == '\\') form += '\\';
      form += static_cast<char>(lead);
      ++i;
      continue;
    }
    const char* short_form = lead == '\b' ? "\\b" : lead == '\t' ? "\\t" : lead == '\n' ? "\\n"
                             : lead == '\f' ? "\\f" : lead == '\r' ? "\\r" : nullptr;
    if (short_form != nullptr) {
      form += short_form;
      ++i;
      continue;
    }
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    unsigned code = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t n = 1; n < length && i + n < utf8.size(); ++n)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + n]) & 0x3f);
    i += length;
    if (code > 0xffff) {
      escaped(0xd7c0 + (code >> 10));
      escaped(0xdc00 + (code & 0x3ff));
    } else {
      escaped(code);
    }
  }
  return form;
}

}  // namespace

json_writer::json_writer(output_sink& sink)
    : sink_(sink),
      buffer_(new char[piece + sizeof(escape)]),
      table_(static_cast<escape*>(std::calloc(table_size, sizeof(escape)))) {
  if (!table_) throw std::bad_alloc();
}

const json_writer::escape& json_writer::make(std::size_t index, const char* text) {
  escape& entry = table_[index];
  const std::size_t length = pair_at(index) ? 2 : 1;
  // Both systems' converters give one character for each of Shift_JIS (〓 for
  // what does not convert), so a form is at most one escape.
  const std::string form = json_form(cp932_to_utf8(std::string_view(text, length)));
  const std::size_t size = form.size() < longest_form ? form.size() : longest_form;
  std::memcpy(entry.form, form.data(), size);
  entry.size = static_cast<unsigned char>(size);
  entry.length = static_cast<unsigned char>(length);
  return entry;
}

void json_writer::drain() {
  sink_.write_converted(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

void json_writer::raw_in_pieces(std::string_view ascii) {
  while (!ascii.empty()) {
    if (used_ == piece) drain();
    const std::size_t part = ascii.size() < piece - used_ ? ascii.size() : piece - used_;
    std::memcpy(buffer_.get() + used_, ascii.data(), part);
    used_ += part;
    ascii.remove_prefix(part);
  }
}

void json_writer::text(std::string_view sjis) {
  // Kept in locals: the copies below may write anywhere as far as the
  // compiler knows, so members would be read again for every character.
  const escape* const table = table_.get();
  char* const buffer = buffer_.get();
  const char* at = sjis.data();
  const char* const end = at + sjis.size();
  while (at != end) {
    if (piece - used_ < longest_form) drain();
    // A character makes at most longest_form bytes, so the next `room` bytes of
    // text fit in the piece and go in without a check for a full one.
    const auto room = static_cast<std::ptrdiff_t>((piece - used_) / longest_form);
    const char* const stop = end - at > room ? at + room : end;
    std::size_t used = used_;
    while (at < stop) {
      const std::size_t index = terminal_charset::index_of(at, static_cast<std::size_t>(end - at));
      const escape* shown = &table[index];
      if (shown->size == 0) shown = &make(index, at);
      // The buffer has room for one escape beyond its piece: a whole one goes
      // in with one copy, and what follows its form writes over the rest.
      std::memcpy(buffer + used, shown, sizeof *shown);
      used += shown->size;
      at += shown->length;
    }
    used_ = used;
  }
}

void json_writer::number(std::int64_t value) {
  // Any 64-bit number has at most 20 characters.
  if (piece - used_ < 20) drain();
  char* const at = buffer_.get() + used_;
  used_ += static_cast<std::size_t>(std::to_chars(at, at + 20, value).ptr - at);
}

void json_writer::field(std::string_view name, std::string_view sjis) {
  raw("\"");
  raw(name);
  raw("\":\"");
  text(sjis);
  raw("\"");
}

void json_writer::field(std::string_view name, std::int64_t number) {
  raw("\"");
  raw(name);
  raw("\":");
  this->number(number);
}

void json_writer::finish() {
  if (used_ != 0) drain();
}
