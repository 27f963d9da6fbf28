// Platform layer - the checks of a document's characters and references before XmlLite.
#include "platform/xml_check.h"

#include "platform/utf8.h"

namespace {

// The Char rule of XML 1.0: of the controls below 0x20 only tab, LF and CR pass, and surrogates,
// U+FFFE and U+FFFF don't.
bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
         (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of the UTF-8 character a byte starts, or 0 for one that starts none.
std::size_t utf8_length(unsigned char lead) {
  // The same lead ranges as utf8_char, so scan_bytes knows from the first byte alone how many to
  // collect before it has the character decoded.
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// Folds ASCII letters only, whatever the locale, so that decide can compare encoding names without
// regard to case.
std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// The encoding the declaration at the start of `text` names, or "" for none.
std::string declared_encoding(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return {};
  const std::size_t end = text.find("?>");
  if (end == std::string_view::npos) return {};
  std::string_view declaration = text.substr(0, end);
  const std::size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return {};
  // Steps over the eight letters of "encoding", then over spaces and '=' to the opening quote; the
  // value runs to the next quote of the same kind. Anything else there counts as no encoding
  // named.
  std::size_t i = name + 8;
  while (i < declaration.size() && (is_space(declaration[i]) || declaration[i] == '=')) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return {};
  return upper(declaration.substr(i + 1, close - i - 1));
}

// Doesn't check `c`: character() calls it only after is_xml_char has passed the character. 0x3042
// becomes E3 81 82.
void utf8_append(std::string& text, char32_t c) {
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text.push_back(static_cast<char>(0xc0 | (c >> 6)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    text.push_back(static_cast<char>(0xe0 | (c >> 12)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    text.push_back(static_cast<char>(0xf0 | (c >> 18)));
    text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

}  // namespace

// The charset from the document's first bytes, once there are enough of them
// (or `all` of them) to tell.
bool xml_check::decide(std::string_view start, bool all) {
  // A byte not there yet reads as 0x100, which equals no real byte, so the tests below need no
  // length checks.
  const auto byte = [&](std::size_t i) {
    return i < start.size() ? static_cast<unsigned char>(start[i]) : 0x100u;
  };
  if (start.size() < 2 && !all) return false;
  // Either UTF-16 byte order mark, or a '<' with a zero byte beside it, which is UTF-16 without a
  // mark.
  if ((byte(0) == 0xfe && byte(1) == 0xff) || (byte(0) == 0xff && byte(1) == 0xfe) ||
      (byte(0) == 0 && byte(1) == '<') || (byte(0) == '<' && byte(1) == 0)) {
    set_ = charset::none;  // UTF-16
    return true;
  }
  std::string_view text = start;
  const std::string_view bom = "\xef\xbb\xbf", open = "<?xml";
  // While the bytes so far are only a beginning of the mark or of "<?xml", the answer could still
  // change, so more are awaited. Once `all` is set nothing more will come and the choice is made
  // from what there is.
  if (!all && text.size() < bom.size() && bom.substr(0, text.size()) == text) return false;
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  if (!all && text.size() < open.size() && open.substr(0, text.size()) == text) return false;
  // A declaration is awaited up to its "?>", but for no more than 1024 bytes, so one that never
  // closes can't hold the document back for good.
  if (!all && text.substr(0, open.size()) == open && text.find("?>") == std::string_view::npos &&
      text.size() < 1024)
    return false;
  const std::string name = declared_encoding(text.substr(0, 1024));
  set_ = name.empty() || name == "UTF-8" ? charset::utf8
         : name == "ISO-8859-1"          ? charset::latin1
         : name == "US-ASCII"            ? charset::ascii
                                         : charset::none;  // the parser's to refuse
  return true;
}

// Returns the index in `piece` where the document is at fault, with `problem` filled in, or npos
// when this piece shows none. State carries over between calls, so the pieces must come in
// document order, with finish after the last.
std::size_t xml_check::scan(std::string_view piece, xml_problem& problem) {
  if (set_ != charset::unknown) return scan_bytes(piece, problem);
  // The first bytes wait until they tell the charset; a fault in those of an
  // earlier piece stops the document at the start of this one.
  const std::size_t earlier = head_.size();
  head_.append(piece);
  if (!decide(head_, false)) return std::string_view::npos;
  // The held bytes are scanned once, together with this piece, and the index is then turned back
  // into one of `piece`: with 3 bytes held earlier, a fault at 5 is reported at 2, and one at 1 as
  // 0.
  const std::string head = std::move(head_);
  head_.clear();
  const std::size_t at = scan_bytes(head, problem);
  if (at == std::string_view::npos) return at;
  return at < earlier ? 0 : at - earlier;
}

std::size_t xml_check::scan_bytes(std::string_view piece, xml_problem& problem) {
  // With no charset to check by, every byte passes and no position is counted.
  if (set_ == charset::none) return std::string_view::npos;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const auto byte = static_cast<unsigned char>(piece[i]);
    char32_t c = byte;
    // In UTF-8 an ASCII byte also goes this way while a character is unfinished, since it then
    // breaks that character off. In Latin-1 a byte is its own code point, so `c` already holds it.
    if (set_ == charset::utf8 && (byte >= 0x80 || !cut_.empty())) {
      // A character in pieces is put together here, its start in an earlier one.
      cut_.push_back(static_cast<char>(byte));
      const std::size_t length = utf8_length(static_cast<unsigned char>(cut_[0]));
      bool bad = length == 0 || (cut_.size() > 1 && (byte & 0xc0) != 0x80);
      // `cut_` outlives the call, so a character split between two pieces is completed by the next
      // one.
      if (!bad && cut_.size() < length) continue;
      if (!bad) bad = utf8_char(cut_, c) != length;
      cut_.clear();
      if (bad) {
        // The broken character never reaches character(), which does the counting, so its column
        // is added here.
        ++at_.column;
        problem = {at_, xml_fault::invalid_token, {}};
        return i;
      }
    } else if (set_ == charset::ascii && byte >= 0x80) {
      ++at_.column;
      problem = {at_, xml_fault::invalid_token, {}};
      return i;
    }
    if (!character(c, problem)) return i;
  }
  return std::string_view::npos;
}

bool xml_check::finish(xml_problem& problem) {
  if (set_ == charset::unknown) {
    // A document too short to settle its charset is still held whole in `head_`; it is decided and
    // scanned now, before the end-of-document tests that depend on that scan.
    decide(head_, true);
    const std::string head = std::move(head_);
    head_.clear();
    if (scan_bytes(head, problem) != std::string_view::npos) return false;
  }
  if (!cut_.empty()) {
    problem = {{at_.line, at_.column + 1}, xml_fault::partial_char, {}};
    return false;
  }
  // A reference still open is placed at its '&', not at the end. Other constructs left open aren't
  // reported here.
  if (place_ == place::reference) {
    problem = {reference_at_, xml_fault::unclosed_token, {}};
    return false;
  }
  return true;
}

// One character of the document, at the place it comes in.
bool xml_check::character(char32_t c, xml_problem& problem) {
  // CR, LF and CR LF each count as one line end: the CR moves to the next line and an LF right
  // after it adds nothing.
  if (c == '\n' && after_cr_) {
    after_cr_ = false;
  } else if (c == '\n' || c == '\r') {
    ++at_.line;
    at_.column = 0;
    after_cr_ = c == '\r';
  } else {
    ++at_.column;
    after_cr_ = false;
  }
  if (!is_xml_char(c)) {
    problem = {at_, xml_fault::invalid_token, {}};
    return false;
  }
  const auto ends = [&](std::u32string_view end) {
    return recent_.size() >= end.size() && recent_.compare(recent_.size() - end.size(), end.size(), end) == 0;
  };
  recent_.push_back(c);
  // Nine characters are enough for the longest marks looked for, "<![CDATA[" and "<!DOCTYPE".
  // Keeping them here lets a mark be found even when it is split between pieces.
  if (recent_.size() > 9) recent_.erase(0, recent_.size() - 9);
  switch (place_) {
    case place::start:
    case place::content:
      if (c == '<') place_ = place::open;
      if (c == '&') {
        place_ = place::reference;
        after_reference_ = place::content;
        reference_.clear();
        reference_at_ = at_;
      }
      break;
    case place::open:
      place_ = c == '?' ? place::instruction : c == '!' ? place::bang : c == '>' ? place::content : place::tag;
      break;
    case place::bang:
      // The place stays at bang while the characters could still spell one of the three openings;
      // any that fits none of them makes it an ordinary tag.
      if (ends(U"<!--")) place_ = place::comment;
      else if (ends(U"<![CDATA[")) place_ = place::cdata;
      else if (ends(U"<!DOCTYPE")) place_ = place::doctype;
      else if (c == '>') place_ = place::content;
      else if (c != '-' && c != '[' && !(c >= 'A' && c <= 'Z')) place_ = place::tag;
      break;
    case place::tag:
      // Quotes are tracked so that a '>' inside an attribute value doesn't end the tag.
      if (c == '"' || c == '\'') {
        place_ = place::tag_quote;
        quote_ = c;
      }
      if (c == '>') place_ = place::content;
      break;
    case place::tag_quote:
      if (c == quote_) place_ = place::tag;
      // References are checked in attribute values as in content, and `after_reference_` brings
      // the scan back inside the same quotes. Comments, CDATA sections and instructions have no
      // such test, as '&' is plain text there.
      if (c == '&') {
        place_ = place::reference;
        after_reference_ = place::tag_quote;
        reference_.clear();
        reference_at_ = at_;
      }
      break;
    case place::comment:
      if (ends(U"-->")) place_ = place::content;
      break;
    case place::cdata:
      if (ends(U"]]>")) place_ = place::content;
      break;
    case place::instruction:
      if (ends(U"?>")) place_ = place::content;
      break;
    case place::doctype:
      // A quoted identifier may hold '[' or '>', which must neither open the subset nor end the
      // DOCTYPE.
      if (c == '"' || c == '\'') {
        place_ = place::doctype_quote;
        quote_ = c;
      }
      if (c == '[') place_ = place::subset;
      if (c == '>') place_ = place::content;
      break;
    case place::doctype_quote:
      if (c == quote_) place_ = place::doctype;
      break;
    case place::subset:
    case place::subset_quote:
    case place::subset_comment:
      // Comment text is kept out of `subset_`, so an entity declared inside a comment doesn't
      // count, and a quote or ']' there changes nothing.
      if (place_ == place::subset_comment) {
        if (ends(U"-->")) place_ = place::subset;
        break;
      }
      if (subset_.size() < (1u << 20)) utf8_append(subset_, c);
      if (place_ == place::subset_quote) {
        if (c == quote_) place_ = place::subset;
      } else if (ends(U"<!--")) {
        place_ = place::subset_comment;
      } else if (c == '"' || c == '\'') {
        place_ = place::subset_quote;
        // Within quotes a ']' is part of a value and doesn't close the subset.
        quote_ = c;
      } else if (c == ']') {
        // The names are gathered as the subset closes, so they are known before any reference in
        // the content that follows.
        declared_entities();
        place_ = place::doctype;
      }
      break;
    case place::reference:
      if (c == ';') return reference_end(problem);
      // None of these can stand in a reference, so a bare '&' as in "a & b" fails at the space and
      // is reported at the '&'.
      if (is_space(c) || c == '<' || c == '&' || c == '"' || c == '\'' || c == '>') {
        problem = {reference_at_, xml_fault::invalid_token, {}};
        return false;
      }
      if (reference_.size() < 1024) utf8_append(reference_, c);
      break;
  }
  return true;
}

// Between '&' and ';': a name declared or predefined, or an XML character's number.
bool xml_check::reference_end(xml_problem& problem) {
  // Restored before any return, so the scan goes on in the content or attribute value that held
  // the reference.
  place_ = after_reference_;
  const std::string_view text = reference_;
  if (!text.empty() && text[0] == '#') {
    const bool hex = text.size() > 1 && text[1] == 'x';
    const std::string_view digits = text.substr(hex ? 2 : 1);
    unsigned long value = 0;
    for (const char d : digits) {
      const int digit = d >= '0' && d <= '9'            ? d - '0'
                        : hex && d >= 'a' && d <= 'f'   ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F'   ? d - 'A' + 10
                                                        : -1;
      if (digit < 0) {
        problem = {reference_at_, xml_fault::invalid_token, {}};
        return false;
      }
      // Stops growing once past 0x10FFFF, so a long run of digits can't overflow and wrap round to
      // a valid character; later digits are still checked. "#x3042" and "#12354" both give 0x3042.
      if (value <= 0x10ffff) value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (digits.empty()) {
      problem = {reference_at_, xml_fault::invalid_token, {}};
      return false;
    }
    // Well-formed but naming no XML character, such as "#0", which is a fault of its own kind.
    if (value > 0x10ffff || !is_xml_char(static_cast<char32_t>(value))) {
      problem = {reference_at_, xml_fault::bad_char_ref, {}};
      return false;
    }
    return true;
  }
  if (text.empty() || (text[0] >= '0' && text[0] <= '9') || text[0] == '-' || text[0] == '.') {
    problem = {reference_at_, xml_fault::invalid_token, {}};
    return false;
  }
  for (const std::string_view known : {"lt", "gt", "amp", "apos", "quot"})
    if (text == known) return true;
  if (entities_.count(reference_) != 0) return true;
  problem = {reference_at_, xml_fault::undefined_entity, {}};
  return false;
}

// The general entities the internal subset declares: <!ENTITY name ...>,
// never <!ENTITY % name ...>, which are the DTD's own.
void xml_check::declared_entities() {
  for (std::size_t at = subset_.find("<!ENTITY"); at != std::string::npos;
       at = subset_.find("<!ENTITY", at + 1)) {
    std::size_t i = at + 8;
    while (i < subset_.size() && is_space(static_cast<unsigned char>(subset_[i]))) ++i;
    // A '%' here marks a parameter entity, which a reference in content can't use.
    if (i >= subset_.size() || subset_[i] == '%') continue;
    const std::size_t start = i;
    // The name ends at a space, a quote or '>': from <!ENTITY city "Kyoto"> comes "city". The
    // value isn't looked at.
    while (i < subset_.size() && !is_space(static_cast<unsigned char>(subset_[i])) && subset_[i] != '"' &&
           subset_[i] != '\'' && subset_[i] != '>')
      ++i;
    entities_.insert(subset_.substr(start, i - start));
  }
  subset_.clear();
}
