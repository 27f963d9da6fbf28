// kiro-import - the XMLTV reader, over the platform's streaming XML parser.
#include "import/guide.h"

#include <algorithm>
#include <unordered_map>

#include "import/markup_cut.h"
#include "import/messages.h"
#include "platform/local_time.h"
#include "platform/xml_reader.h"

namespace {

// True for an empty text as well, so callers check the length themselves.
bool all_digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Checks neither digits nor overflow: callers pass at most four characters already known to be
// digits.
int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The offset after a time, in seconds east of UTC.
std::optional<long> parse_offset(std::string_view text) {
  // No offset at all counts as UTC. The names are matched in capitals only.
  if (text.empty() || text == "Z" || text == "UTC" || text == "GMT") return 0L;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  std::string digits(text.substr(1));
  // Brings "+09:00" and "+09" to the one form "0900" before the length check, so "+9" and "+900"
  // are refused.
  if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
  if (digits.size() == 2) digits += "00";
  if (digits.size() != 4 || !all_digits(digits)) return std::nullopt;
  const int hours = number(std::string_view(digits).substr(0, 2));
  const int minutes = number(std::string_view(digits).substr(2, 2));
  if (hours > 23 || minutes > 59) return std::nullopt;
  // "+0900" gives 9 * 3600 = 32400, and "-0330" gives -(3 * 3600 + 30 * 60) = -12600.
  const long seconds = hours * 3600L + minutes * 60L;
  return text[0] == '-' ? -seconds : seconds;
}

// Setting bit 0x20 folds ASCII capitals to small letters. The third character must be a separator,
// so "ja", "JA" and "ja-JP" pass but "jav" does not.
bool is_japanese(const std::string_view* lang) {
  if (lang == nullptr) return false;
  const std::string_view code = *lang;
  if (code.size() < 2 || (code[0] | 0x20) != 'j' || (code[1] | 0x20) != 'a') return false;
  return code.size() == 2 || code[2] == '-' || code[2] == '_';
}

// The value of the attribute `name`, or null when the element has none.
const std::string_view* attribute(const std::vector<xml_attribute>& attributes,
                                  std::string_view name) {
  for (const auto& each : attributes)
    if (each.name == name) return &each.value;
  return nullptr;
}

// Appends `piece` to `text` up to max_text_bytes in all, cut before a
// character rather than through it.
void append_cut(std::string& text, std::string_view piece) {
  // Without this check the subtraction below could wrap around, as sizes are unsigned.
  if (text.size() >= max_text_bytes) return;
  std::size_t room = max_text_bytes - text.size();
  if (piece.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(piece[room]) & 0xc0) == 0x80) --room;
    // piece[room] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back: with room for 4 bytes of "総合", three bytes each,
    // only "総" is kept.
    piece = piece.substr(0, room);
  }
  text.append(piece);
}

// An attribute's value cut as a text is, "" when there is none.
std::string value_or_empty(const std::string_view* value) {
  std::string text;
  if (value != nullptr) append_cut(text, *value);
  return text;
}

// The parser's reason in Japanese, or nothing for one too rare to have words of ours.
std::string_view reason_of(xml_fault fault) {
  namespace t = import_text;
  // Faults without words here give an empty view, and feed then falls back on the parser's own
  // words.
  switch (fault) {
    case xml_fault::no_memory: return t::xml_no_memory;
    case xml_fault::syntax: return t::xml_syntax;
    case xml_fault::no_elements: return t::xml_no_elements;
    case xml_fault::invalid_token: return t::xml_invalid_token;
    case xml_fault::unclosed_token: return t::xml_unclosed_token;
    case xml_fault::partial_char: return t::xml_partial_char;
    case xml_fault::tag_mismatch: return t::xml_tag_mismatch;
    case xml_fault::duplicate_attribute: return t::xml_duplicate_attribute;
    case xml_fault::junk_after_root: return t::xml_junk_after_root;
    case xml_fault::undefined_entity: return t::xml_undefined_entity;
    case xml_fault::recursive_entity: return t::xml_recursive_entity;
    case xml_fault::bad_char_ref: return t::xml_bad_char_ref;
    case xml_fault::unknown_encoding: return t::xml_unknown_encoding;
    case xml_fault::incorrect_encoding: return t::xml_incorrect_encoding;
    case xml_fault::unclosed_cdata: return t::xml_unclosed_cdata;
    case xml_fault::bad_declaration: return t::xml_bad_declaration;
    case xml_fault::amplification: return t::xml_amplification;
    case xml_fault::too_deep: return t::xml_too_deep;
    case xml_fault::bad_namespace: return t::xml_bad_namespace;
    case xml_fault::unsupported: return t::xml_unsupported;
    case xml_fault::none:
    case xml_fault::stopped:
    case xml_fault::other: break;
  }
  return {};
}

}  // namespace

// Splits the text into a run of digits and an offset, reads the digits as if they were UTC, then
// takes the offset away.
std::optional<std::time_t> parse_guide_time(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Minutes or seconds precision only; a bare date of 8 digits is refused, and so is a missing
  // attribute, which arrives as "".
  if (digits != 12 && digits != 14) return std::nullopt;
  const std::string_view stamp = text.substr(0, digits);
  std::string_view rest = text.substr(digits);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto offset = parse_offset(rest);
  if (!offset) return std::nullopt;

  std::tm fields{};
  // std::tm counts years from 1900 and months from 0.
  fields.tm_year = number(stamp.substr(0, 4)) - 1900;
  fields.tm_mon = number(stamp.substr(4, 2)) - 1;
  fields.tm_mday = number(stamp.substr(6, 2));
  fields.tm_hour = number(stamp.substr(8, 2));
  fields.tm_min = number(stamp.substr(10, 2));
  fields.tm_sec = digits == 14 ? number(stamp.substr(12, 2)) : 0;
  // Kept for comparison, since utc_moment brings fields that are out of range into range. Any
  // field that differs afterwards named a date or time that does not exist, such as hour 24.
  const std::tm asked = fields;
  const std::time_t utc = utc_moment(fields);
  // 31 November carries into December; a guide that says so is wrong.
  if (fields.tm_year != asked.tm_year || fields.tm_mon != asked.tm_mon ||
      fields.tm_mday != asked.tm_mday || fields.tm_hour != asked.tm_hour ||
      fields.tm_min != asked.tm_min || fields.tm_sec != asked.tm_sec)
    return std::nullopt;
  // East of UTC is positive, so it is subtracted: 19:00 +0900 is 10:00 UTC.
  return utc - *offset;
}

// The parser keeps a stack of the open elements; a guide needs three.
constexpr int max_depth = 256;

// What the parser's callbacks build up between them. `depth` and `element` say where in the guide
// the parser is: 1 is the root, 2 a channel or programme, 3 a title or display name. open() points
// text_to at `scratch`, text() fills it, and close() files it away, then completes the channel or
// programme when that element ends.
struct guide_reader::state final : xml_handler {
  filter keep;
  guide result;
  // From a channel's id to its index in result.channels; channel_index adds to both together so
  // that they agree.
  std::unordered_map<std::string, std::size_t> channel_by_id;
  std::optional<guide_problem> stopped;  // a problem of our own that halted the parser

  // Elements open now, counting the one that open() or close() is being called for.
  int depth = 0;
  enum class in { none, channel, programme } element = in::none;
  guide_channel channel;
  std::string start, stop, channel_id;
  std::string first_title, japanese_title;
  bool has_title = false, has_japanese_title = false;
  // Where character data goes while a title or display name is open.
  std::string* text_to = nullptr;
  std::string scratch;
  bool text_is_japanese_title = false;

  std::string opening;        // the first bytes, where the XML declaration is
  // Only grows, and also counts display names that are later dropped because their id already had
  // some.
  std::size_t kept_text = 0;  // bytes of the ids, names and titles kept
  markup_cut cut;             // what the parser takes of each piece
  std::string cut_piece;

  // Finds the channel with this id, or adds one without names. A programme may thus name a channel
  // before its element comes, or one that never has an element.
  std::size_t channel_index(const std::string& id) {
    const auto [where, added] = channel_by_id.try_emplace(id, result.channels.size());
    if (added) {
      result.channels.push_back(guide_channel{id, {}});
      kept_text += 2 * id.size();  // in the list and in the index
    }
    return where->second;
  }

  // Stops the parse at `where` when the guide holds more than the reader keeps.
  bool within_bounds(xml_position where) {
    namespace t = import_text;
    std::string_view what;
    if (result.channels.size() >= max_guide_channels)
      what = t::too_many_guide_channels;
    else if (result.programmes.size() >= max_kept_programmes)
      what = t::too_many_guide_programmes;
    else if (kept_text >= max_kept_text_bytes)
      what = t::too_much_guide_text;
    else if (depth > max_depth)
      what = t::too_deep;
    if (what.empty()) return true;
    // open() passes the false on to halt the parser, and feed then hands out `stopped` in place of
    // a parser fault. The last flag is too_large.
    stopped = guide_problem{where.line, where.column, import_text::fill(import_text::guide_too_large, {what}),
                            false, false, true};
    return false;
  }

  // Returning false halts the parse, and `stopped` must be set before that.
  bool open(std::string_view name, const std::vector<xml_attribute>& attributes,
            xml_position where) override {
    ++depth;
    // Depth is checked for every element, whatever its name; the other limits matter only where a
    // channel or programme begins.
    if (depth > max_depth && !within_bounds(where)) return false;
    if (depth == 1) {
      if (name != "tv") {
        stopped = guide_problem{where.line, where.column, std::string(import_text::not_xmltv), true};
        return false;
      }
      return true;
    }
    if (depth == 2) {
      if ((name == "channel" || name == "programme") && !within_bounds(where)) return false;
      if (name == "channel") {
        element = in::channel;
        channel = guide_channel{value_or_empty(attribute(attributes, "id")), {}};
      } else if (name == "programme") {
        element = in::programme;
        start = value_or_empty(attribute(attributes, "start"));
        stop = value_or_empty(attribute(attributes, "stop"));
        channel_id = value_or_empty(attribute(attributes, "channel"));
        // The previous programme's titles must go, or a programme without a title would take them
        // over.
        has_title = has_japanese_title = false;
        first_title.clear();
        japanese_title.clear();
      }
      return true;
    }
    // Deeper elements change nothing here, so text inside markup nested in a title still joins
    // that title.
    if (depth != 3) return true;
    // Past the limit text_to stays null, so the name's text is not collected.
    if (element == in::channel && name == "display-name" &&
        channel.display_names.size() < max_display_names) {
      scratch.clear();
      text_to = &scratch;
    } else if (element == in::programme && name == "title") {
      scratch.clear();
      text_to = &scratch;
      text_is_japanese_title = is_japanese(attribute(attributes, "lang"));
    }
    return true;
  }

  // text() uses text_to without checking it, so it must be called only while this is true.
  bool wants_text() const override { return text_to != nullptr; }
  void text(std::string_view piece) override { append_cut(*text_to, piece); }

  void close() override {
    // Only the end of the title or name itself files the text; an element nested within it closes
    // at depth 4 or more and leaves text_to set.
    if (depth == 3 && text_to != nullptr) {
      if (element == in::channel) {
        kept_text += scratch.size();
        channel.display_names.push_back(scratch);
      } else {
        // The flags are used rather than emptiness, so an empty first title still counts as the
        // first. With "News" (en) before "ニュース" (ja), both are kept, and finish_programme picks
        // the Japanese one.
        if (!has_title) first_title = scratch;
        if (text_is_japanese_title && !has_japanese_title) japanese_title = scratch;
        has_title = true;
        has_japanese_title = has_japanese_title || text_is_japanese_title;
      }
      text_to = nullptr;
    } else if (depth == 2 && element == in::channel) {
      // The entry may already exist without names, when a programme named the id first; the names
      // are then filled in here and the index stays the same.
      guide_channel& known = result.channels[channel_index(channel.id)];
      // The first element for an id wins; a later one adds nothing.
      if (known.display_names.empty()) known.display_names = std::move(channel.display_names);
      element = in::none;
    } else if (depth == 2 && element == in::programme) {
      finish_programme();
      element = in::none;
    }
    // Comes last, as the tests above need the depth of the element that is closing.
    --depth;
  }

  // Turns the collected attributes and titles into a programme and offers it to the filter.
  // Without a usable start it is only counted.
  void finish_programme() {
    ++result.programmes_read;
    const auto begins = parse_guide_time(start);
    if (!begins) {
      ++result.bad_times;
      return;
    }
    // Done before the filter is asked, so the range also covers programmes that are not kept.
    if (!result.first_start || *begins < *result.first_start) result.first_start = begins;
    if (!result.last_start || *begins > *result.last_start) result.last_start = begins;
    guide_programme programme;
    // Looked up before the filter runs, so that `keep` sees a valid index. The channel therefore
    // stays in the list even when the programme is dropped.
    programme.channel = channel_index(channel_id);
    programme.title = has_japanese_title ? japanese_title : first_title;
    programme.start = *begins;
    // A stop time that cannot be read is treated like one left out; the programme is still
    // offered.
    if (!stop.empty()) programme.stop = parse_guide_time(stop);
    if (!keep || keep(programme)) {
      kept_text += programme.title.size();
      result.programmes.push_back(std::move(programme));
    }
  }
};

// The parser holds a reference to the state, so state_ must be declared before parser_: it is then
// built first and destroyed last.
guide_reader::guide_reader(filter keep)
    : state_(std::make_unique<state>()), parser_(std::make_unique<xml_reader>(*state_)) {
  state_->keep = std::move(keep);
}

// Defined here, where `state` and xml_reader are complete types, as unique_ptr needs for deleting
// them.
guide_reader::~guide_reader() = default;

// Passes the piece through markup_cut, gives the parser what is left, and turns a fault into a
// guide_problem.
std::optional<guide_problem> guide_reader::feed(std::string_view piece, bool last) {
  std::string& cut = state_->cut_piece;
  cut.clear();
  // An XML declaration is short; what it names is wanted only if the parser cannot read it.
  std::string& opening = state_->opening;
  // Gathers at most 256 bytes over as many pieces as it takes; once full, it appends nothing. It
  // takes the piece as given, before the cut.
  opening.append(piece.substr(0, std::min(piece.size(), std::size_t{256} - opening.size())));
  if (const auto too_long = state_->cut.pass(piece, cut))
    return guide_problem{too_long->line, too_long->column,
                         import_text::fill(import_text::guide_too_large, {import_text::markup_too_long}),
                         false, false, true};
  const xml_problem problem = parser_->feed(cut, last);
  if (problem.fault == xml_fault::none) return std::nullopt;
  if (problem.fault == xml_fault::stopped) return state_->stopped;
  guide_problem found{problem.where.line, problem.where.column, {}, false,
                      problem.fault == xml_fault::no_memory};
  const std::string_view words = reason_of(problem.fault);
  found.what = words.empty() ? std::string(xml_parser_name) +
                                   std::string(import_text::xml_reason_of_parser) + problem.words
                             : std::string(words);
  if (problem.fault == xml_fault::unknown_encoding) {
    found.encoding = declared_encoding(opening);
    // When no usable name is found, the general words for an unknown encoding stay.
    if (!found.encoding.empty())
      found.what = import_text::fill(import_text::xml_unknown_encoding_named, {found.encoding});
  }
  return found;
}

// A small scan instead of a parse, for it is needed just when the parser cannot go on. Single or
// double quotes and space around the equals sign are accepted.
std::string declared_encoding(std::string_view opening) {
  if (!opening.starts_with("<?xml")) return {};
  // If the end of the declaration is not in `opening`, find gives npos and the whole text is
  // searched.
  opening = opening.substr(0, opening.find("?>"));
  const std::size_t at = opening.find("encoding");
  if (at == std::string_view::npos) return {};
  // 8 is the length of "encoding".
  std::string_view rest = opening.substr(at + 8);
  const auto skip_space = [&] {
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
      rest.remove_prefix(1);
  };
  skip_space();
  if (rest.empty() || rest[0] != '=') return {};
  rest.remove_prefix(1);
  skip_space();
  if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return {};
  const char quote = rest[0];
  rest.remove_prefix(1);
  const std::size_t end = rest.find(quote);
  // An unclosed, empty or over-long name (more than 40 bytes) counts as none.
  if (end == std::string_view::npos || end == 0 || end > 40) return {};
  const std::string_view name = rest.substr(0, end);
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.' || c == ':'))
      return {};
  return std::string(name);
}

// Moves the result out, so call it once.
guide guide_reader::take() { return std::move(state_->result); }
