// kiro-import - the XMLTV reader, over expat's streaming parser.
#include "import/guide.h"

#include <expat.h>

#include <cstring>
#include <unordered_map>

#include "import/messages.h"
#include "platform/calendar.h"

namespace {

bool all_digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The offset after a time, in seconds east of UTC.
std::optional<long> parse_offset(std::string_view text) {
  if (text.empty() || text == "Z" || text == "UTC" || text == "GMT") return 0L;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  std::string digits(text.substr(1));
  if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
  if (digits.size() == 2) digits += "00";
  if (digits.size() != 4 || !all_digits(digits)) return std::nullopt;
  const int hours = number(std::string_view(digits).substr(0, 2));
  const int minutes = number(std::string_view(digits).substr(2, 2));
  if (hours > 23 || minutes > 59) return std::nullopt;
  const long seconds = hours * 3600L + minutes * 60L;
  return text[0] == '-' ? -seconds : seconds;
}

bool is_japanese(const char* lang) {
  if (lang == nullptr) return false;
  const std::string_view code(lang);
  if (code.size() < 2 || (code[0] | 0x20) != 'j' || (code[1] | 0x20) != 'a') return false;
  return code.size() == 2 || code[2] == '-' || code[2] == '_';
}

const char* attribute(const XML_Char** attributes, const char* name) {
  for (; *attributes != nullptr; attributes += 2)
    if (std::strcmp(attributes[0], name) == 0) return attributes[1];
  return nullptr;
}

// The parser's reason in Japanese, or nothing for one too rare to have words of ours.
std::string_view reason_of(XML_Error code) {
  namespace t = import_text;
  switch (code) {
    case XML_ERROR_NO_MEMORY: return t::xml_no_memory;
    case XML_ERROR_SYNTAX: return t::xml_syntax;
    case XML_ERROR_NO_ELEMENTS: return t::xml_no_elements;
    case XML_ERROR_INVALID_TOKEN: return t::xml_invalid_token;
    case XML_ERROR_UNCLOSED_TOKEN: return t::xml_unclosed_token;
    case XML_ERROR_PARTIAL_CHAR: return t::xml_partial_char;
    case XML_ERROR_TAG_MISMATCH: return t::xml_tag_mismatch;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return t::xml_duplicate_attribute;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return t::xml_junk_after_root;
    case XML_ERROR_UNDEFINED_ENTITY: return t::xml_undefined_entity;
    case XML_ERROR_RECURSIVE_ENTITY_REF: return t::xml_recursive_entity;
    case XML_ERROR_BAD_CHAR_REF: return t::xml_bad_char_ref;
    case XML_ERROR_UNKNOWN_ENCODING: return t::xml_unknown_encoding;
    case XML_ERROR_INCORRECT_ENCODING: return t::xml_incorrect_encoding;
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return t::xml_unclosed_cdata;
    case XML_ERROR_XML_DECL: return t::xml_bad_declaration;
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return t::xml_amplification;
#endif
    default: return {};
  }
}

// Appends `piece` to `text` up to max_text_bytes in all, cut before a
// character rather than through it.
void append_cut(std::string& text, std::string_view piece) {
  if (text.size() >= max_text_bytes) return;
  std::size_t room = max_text_bytes - text.size();
  if (piece.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(piece[room]) & 0xc0) == 0x80) --room;
    piece = piece.substr(0, room);
  }
  text.append(piece);
}

}  // namespace

std::optional<std::time_t> parse_guide_time(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits != 12 && digits != 14) return std::nullopt;
  const std::string_view stamp = text.substr(0, digits);
  std::string_view rest = text.substr(digits);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto offset = parse_offset(rest);
  if (!offset) return std::nullopt;

  std::tm fields{};
  fields.tm_year = number(stamp.substr(0, 4)) - 1900;
  fields.tm_mon = number(stamp.substr(4, 2)) - 1;
  fields.tm_mday = number(stamp.substr(6, 2));
  fields.tm_hour = number(stamp.substr(8, 2));
  fields.tm_min = number(stamp.substr(10, 2));
  fields.tm_sec = digits == 14 ? number(stamp.substr(12, 2)) : 0;
  const std::tm asked = fields;
  const std::time_t utc = utc_moment(fields);
  // 31 November carries into December; a guide that says so is wrong.
  if (fields.tm_year != asked.tm_year || fields.tm_mon != asked.tm_mon ||
      fields.tm_mday != asked.tm_mday || fields.tm_hour != asked.tm_hour ||
      fields.tm_min != asked.tm_min || fields.tm_sec != asked.tm_sec)
    return std::nullopt;
  return utc - *offset;
}

struct guide_reader::state {
  XML_Parser parser = nullptr;
  filter keep;
  guide result;
  std::unordered_map<std::string, std::size_t> channel_by_id;
  std::optional<guide_problem> stopped;  // a problem of our own that halted the parser

  int depth = 0;
  enum class in { none, channel, programme } element = in::none;
  guide_channel channel;
  std::string start, stop, channel_id;
  std::string first_title, japanese_title;
  bool has_title = false, has_japanese_title = false;
  // Where character data goes while a title or display name is open.
  std::string* text = nullptr;
  std::string scratch;
  bool text_is_japanese_title = false;

  std::size_t channel_index(const std::string& id) {
    const auto [where, added] = channel_by_id.try_emplace(id, result.channels.size());
    if (added) result.channels.push_back(guide_channel{id, {}});
    return where->second;
  }

  void open(const XML_Char* name, const XML_Char** attributes) {
    ++depth;
    if (depth == 1) {
      if (std::strcmp(name, "tv") != 0) {
        stopped = guide_problem{XML_GetCurrentLineNumber(parser),
                                XML_GetCurrentColumnNumber(parser) + 1,
                                std::string(import_text::not_xmltv), true};
        XML_StopParser(parser, XML_FALSE);
      }
      return;
    }
    if (depth == 2) {
      if (std::strcmp(name, "channel") == 0) {
        element = in::channel;
        const char* id = attribute(attributes, "id");
        channel = guide_channel{id != nullptr ? id : "", {}};
      } else if (std::strcmp(name, "programme") == 0) {
        element = in::programme;
        const char* value = attribute(attributes, "start");
        start = value != nullptr ? value : "";
        value = attribute(attributes, "stop");
        stop = value != nullptr ? value : "";
        value = attribute(attributes, "channel");
        channel_id = value != nullptr ? value : "";
        has_title = has_japanese_title = false;
        first_title.clear();
        japanese_title.clear();
      }
      return;
    }
    if (depth != 3) return;
    if (element == in::channel && std::strcmp(name, "display-name") == 0) {
      scratch.clear();
      text = &scratch;
    } else if (element == in::programme && std::strcmp(name, "title") == 0) {
      scratch.clear();
      text = &scratch;
      text_is_japanese_title = is_japanese(attribute(attributes, "lang"));
    }
  }

  void close() {
    if (depth == 3 && text != nullptr) {
      if (element == in::channel) {
        channel.display_names.push_back(scratch);
      } else {
        if (!has_title) first_title = scratch;
        if (text_is_japanese_title && !has_japanese_title) japanese_title = scratch;
        has_title = true;
        has_japanese_title = has_japanese_title || text_is_japanese_title;
      }
      text = nullptr;
    } else if (depth == 2 && element == in::channel) {
      guide_channel& known = result.channels[channel_index(channel.id)];
      // The first element for an id wins; a later one adds nothing.
      if (known.display_names.empty()) known.display_names = std::move(channel.display_names);
      element = in::none;
    } else if (depth == 2 && element == in::programme) {
      finish_programme();
      element = in::none;
    }
    --depth;
  }

  void finish_programme() {
    ++result.programmes_read;
    const auto begins = parse_guide_time(start);
    if (!begins) {
      ++result.bad_times;
      return;
    }
    guide_programme programme;
    programme.channel = channel_index(channel_id);
    programme.title = has_japanese_title ? japanese_title : first_title;
    programme.start = *begins;
    if (!stop.empty()) programme.stop = parse_guide_time(stop);
    if (!keep || keep(programme)) result.programmes.push_back(std::move(programme));
  }
};

guide_reader::guide_reader(filter keep) : state_(std::make_unique<state>()) {
  state_->keep = std::move(keep);
  state_->parser = XML_ParserCreate(nullptr);
  if (state_->parser == nullptr) throw std::bad_alloc();
  XML_SetUserData(state_->parser, state_.get());
  XML_SetElementHandler(
      state_->parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        static_cast<state*>(data)->open(name, attributes);
      },
      [](void* data, const XML_Char*) { static_cast<state*>(data)->close(); });
  XML_SetCharacterDataHandler(state_->parser, [](void* data, const XML_Char* text, int length) {
    auto* self = static_cast<state*>(data);
    if (self->text != nullptr) append_cut(*self->text, std::string_view(text, static_cast<std::size_t>(length)));
  });
}

guide_reader::~guide_reader() {
  if (state_->parser != nullptr) XML_ParserFree(state_->parser);
}

std::optional<guide_problem> guide_reader::feed(std::string_view piece, bool last) {
  // expat takes an int length: a larger piece goes in parts.
  constexpr std::size_t most = 1 << 30;
  do {
    const std::size_t size = piece.size() < most ? piece.size() : most;
    const bool final_part = last && size == piece.size();
    const auto status = XML_Parse(state_->parser, piece.data(), static_cast<int>(size),
                                  final_part ? XML_TRUE : XML_FALSE);
    if (state_->stopped) return state_->stopped;
    if (status != XML_STATUS_OK) {
      const XML_Error code = XML_GetErrorCode(state_->parser);
      guide_problem problem{XML_GetCurrentLineNumber(state_->parser),
                            XML_GetCurrentColumnNumber(state_->parser) + 1, {}, false,
                            code == XML_ERROR_NO_MEMORY};
      const std::string_view words = reason_of(code);
      problem.what = words.empty() ? std::string(import_text::xml_reason_of_parser) +
                                         XML_ErrorString(code)
                                   : std::string(words);
      return problem;
    }
    piece.remove_prefix(size);
  } while (!piece.empty());
  return std::nullopt;
}

guide guide_reader::take() { return std::move(state_->result); }
