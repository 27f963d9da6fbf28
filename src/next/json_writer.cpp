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
      buffer_(new char[piece + sizeof(escape::form)]),
      table_(static_cast<escape*>(std::calloc(table_size, sizeof(escape)))) {
  if (!table_) throw std::bad_alloc();
}

const json_writer::escape& json_writer::make(std::size_t index, const char* text) {
  escape& entry = table_[index];
  const bool pair = index > 0xff && is_sjis_trail(static_cast<unsigned char>(index & 0xff));
  const std::size_t length = pair ? 2 : 1;
  // Both systems' converters give one character for each of Shift_JIS (〓 for
  // what does not convert), so a form is at most one escape.
  const std::string form = json_form(cp932_to_utf8(std::string_view(text, length)));
  const std::size_t size = form.size() < sizeof entry.form ? form.size() : sizeof entry.form;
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

char* json_writer::escaped(char* out, const char* limit, const char*& at, const char* end) {
  // Kept in locals: the copies below may write anywhere as far as the
  // compiler knows, so members would be read again for every character.
  const escape* const table = table_.get();
  const char* in = at;
  while (in != end && out < limit) {
    // Most of a report is plain ASCII (padding, digits, names): those bytes go
    // as they are, without a look in the table.
    const auto byte = static_cast<unsigned char>(*in);
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
      *out++ = *in++;
      continue;
    }
    const std::size_t index = terminal_charset::index_of(in, static_cast<std::size_t>(end - in));
    const escape* shown = &table[index];
    if (shown->size == 0) shown = &make(index, in);
    // A whole form goes in with one copy; what follows writes over the rest.
    std::memcpy(out, shown->form, sizeof shown->form);
    out += shown->size;
    in += shown->length;
  }
  at = in;
  return out;
}

void json_writer::text(std::string_view sjis) {
  const char* at = sjis.data();
  const char* const end = at + sjis.size();
  char* const buffer = buffer_.get();
  while (true) {
    used_ = static_cast<std::size_t>(escaped(buffer + used_, buffer + piece, at, end) - buffer);
    if (used_ >= piece) drain();
    if (at == end) return;
  }
}

void json_writer::append_text(std::string& out, std::string_view sjis) {
  // Through a block of the stack, so that `out` grows only by what is written.
  char block[1024];
  const char* at = sjis.data();
  const char* const end = at + sjis.size();
  while (at != end) {
    char* const stop = escaped(block, block + sizeof block - most_per_byte, at, end);
    out.append(block, stop);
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
