// Platform layer - the XML parser on POSIX systems: expat, streaming.
#include "platform/xml_reader.h"

#include <expat.h>

#include <new>

namespace {

// Codes without a case here become `other`, and that value makes feed() add expat's own words to
// the problem.
xml_fault fault_of(XML_Error code) {
  switch (code) {
    case XML_ERROR_NO_MEMORY: return xml_fault::no_memory;
    case XML_ERROR_SYNTAX: return xml_fault::syntax;
    case XML_ERROR_NO_ELEMENTS: return xml_fault::no_elements;
    case XML_ERROR_INVALID_TOKEN: return xml_fault::invalid_token;
    case XML_ERROR_UNCLOSED_TOKEN: return xml_fault::unclosed_token;
    case XML_ERROR_PARTIAL_CHAR: return xml_fault::partial_char;
    case XML_ERROR_TAG_MISMATCH: return xml_fault::tag_mismatch;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return xml_fault::duplicate_attribute;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return xml_fault::junk_after_root;
    case XML_ERROR_UNDEFINED_ENTITY: return xml_fault::undefined_entity;
    case XML_ERROR_RECURSIVE_ENTITY_REF: return xml_fault::recursive_entity;
    case XML_ERROR_BAD_CHAR_REF: return xml_fault::bad_char_ref;
    case XML_ERROR_UNKNOWN_ENCODING: return xml_fault::unknown_encoding;
    case XML_ERROR_INCORRECT_ENCODING: return xml_fault::incorrect_encoding;
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return xml_fault::unclosed_cdata;
    case XML_ERROR_XML_DECL: return xml_fault::bad_declaration;
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    // expat defines this code only from 2.4 on, so without the guard the switch would not compile
    // against older headers.
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return xml_fault::amplification;
#endif
    default: return xml_fault::other;
  }
}

}  // namespace

const std::string_view xml_parser_name = "expat";

// The callbacks are plain functions without captures, so what they share with feed() lives here
// and reaches them through expat's user data pointer.
struct xml_reader::state {
  XML_Parser parser = nullptr;
  xml_handler* handler = nullptr;
  bool stopped = false;
  bool skipped = false;  // an entity declared nowhere expat reads
  xml_position skipped_at;
  // Refilled for each element, with views into expat's own strings: they hold only during the
  // handler's open() call.
  std::vector<xml_attribute> attributes;

  xml_position position() const {
    return {XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1};
  }
};

xml_reader::xml_reader(xml_handler& handler) : state_(std::make_unique<state>()) {
  state_->handler = &handler;
  // No handler for external entities: expat opens none.
  state_->parser = XML_ParserCreate(nullptr);
  if (state_->parser == nullptr) throw std::bad_alloc();
  XML_SetUserData(state_->parser, state_.get());
  XML_SetElementHandler(
      state_->parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<state*>(data);
        self->attributes.clear();
        // Names and values alternate up to a null: a="1" b="2" arrives as a, 1, b, 2, null and
        // gives two entries.
        for (; *attributes != nullptr; attributes += 2)
          self->attributes.push_back({attributes[0], attributes[1]});
        if (!self->handler->open(name, self->attributes, self->position())) {
          self->stopped = true;
          // XML_FALSE makes the stop final, not a pause to resume from. For `<a/>` expat may still
          // call the end handler afterwards, so close() can follow an open() that returned false.
          XML_StopParser(self->parser, XML_FALSE);
        }
      },
      [](void* data, const XML_Char*) { static_cast<state*>(data)->handler->close(); });
  // With a DOCTYPE that names a DTD of its own, expat passes over an entity it
  // has no declaration of; it is as undeclared as it would be without one.
  XML_SetSkippedEntityHandler(state_->parser, [](void* data, const XML_Char*, int) {
    auto* self = static_cast<state*>(data);
    self->skipped = true;
    // Taken inside the callback, while expat's current position is still that of the reference.
    self->skipped_at = self->position();
    XML_StopParser(self->parser, XML_FALSE);
  });
  // The text has no terminating null, so its length must go with it.
  XML_SetCharacterDataHandler(state_->parser, [](void* data, const XML_Char* text, int length) {
    auto* self = static_cast<state*>(data);
    if (self->handler->wants_text())
      self->handler->text(std::string_view(text, static_cast<std::size_t>(length)));
  });
}

xml_reader::~xml_reader() {
  if (state_->parser != nullptr) XML_ParserFree(state_->parser);
}

xml_problem xml_reader::feed(std::string_view piece, bool last) {
  // expat takes an int length: a larger piece goes in parts.
  constexpr std::size_t most = 1 << 30;
  // The body runs at least once, so an empty last piece still tells expat that the document has
  // ended.
  do {
    const std::size_t size = piece.size() < most ? piece.size() : most;
    // Only the part that empties the piece may be final: 2.5 GiB goes as 1, 1 and 0.5 GiB, and
    // just the third can end the document.
    const bool final_part = last && size == piece.size();
    const auto status = XML_Parse(state_->parser, piece.data(), static_cast<int>(size),
                                  final_part ? XML_TRUE : XML_FALSE);
    // Both flags are looked at before the status, because a stop from a callback also fails
    // XML_Parse, with an abort code that fault_of() would turn into `other`.
    if (state_->stopped) return {{}, xml_fault::stopped, {}};
    if (state_->skipped) return {state_->skipped_at, xml_fault::undefined_entity, {}};
    if (status != XML_STATUS_OK) {
      const XML_Error code = XML_GetErrorCode(state_->parser);
      xml_problem problem{state_->position(), fault_of(code), {}};
      if (problem.fault == xml_fault::other) problem.words = XML_ErrorString(code);
      return problem;
    }
    piece.remove_prefix(size);
  } while (!piece.empty());
  return {};
}
