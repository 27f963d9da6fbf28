// Platform layer - a streaming XML parser: expat on POSIX, the system's XmlLite on Windows.
//
// Both take the document in pieces and tell a handler of each element's start
// and end and of the character data between, names and text in UTF-8. Both
// read UTF-8, UTF-16, ISO-8859-1 and US-ASCII, as the document declares, and
// refuse any other encoding; neither opens an external entity, and both refuse
// entity references that would expand beyond a bound.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Why a document is not well formed, as far as the words of the caller go;
// `other` comes with the parser's own words.
enum class xml_fault {
  none,
  no_memory,
  syntax,
  no_elements,          // nothing, or an element left open at the end
  invalid_token,
  unclosed_token,
  partial_char,
  tag_mismatch,
  duplicate_attribute,
  junk_after_root,
  undefined_entity,
  recursive_entity,
  bad_char_ref,
  unknown_encoding,
  incorrect_encoding,
  unclosed_cdata,
  bad_declaration,
  amplification,        // entities that would expand too far
  too_deep,             // elements nested too deep for the parser
  bad_namespace,        // a name's prefix (a:b) not declared or not allowed
  unsupported,          // well formed, but beyond this parser (wine's XmlLite: a DTD's declarations)
  stopped,              // the handler asked to stop
  other,
};

struct xml_position {
  unsigned long line = 0, column = 0;  // from 1
};

struct xml_problem {
  xml_position where;
  xml_fault fault = xml_fault::none;
  std::string words;  // the parser's own, for xml_fault::other
};

// The parser's name, which leads its own words: "expat", "XmlLite".
extern const std::string_view xml_parser_name;

struct xml_attribute {
  std::string_view name, value;
};

class xml_handler {
 public:
  // An element starts at `where` (its '<'). Returning false stops the parse:
  // feed() then gives xml_fault::stopped.
  virtual bool open(std::string_view name, const std::vector<xml_attribute>& attributes,
                    xml_position where) = 0;
  virtual void close() = 0;
  // Character data, in pieces of any size; only while wants_text() is true.
  virtual bool wants_text() const = 0;
  virtual void text(std::string_view piece) = 0;

 protected:
  ~xml_handler() = default;
};

class xml_reader {
 public:
  // Throws std::bad_alloc when no parser can be made (on Windows also when
  // XmlLite is missing, which every system since Vista has).
  explicit xml_reader(xml_handler& handler);
  ~xml_reader();
  xml_reader(const xml_reader&) = delete;
  xml_reader& operator=(const xml_reader&) = delete;

  // Takes the next piece; `last` for the final one (which may be empty).
  // Returns a problem (fault none when there is none); once there is one,
  // nothing further must be fed.
  xml_problem feed(std::string_view piece, bool last);

 private:
  struct state;
  std::unique_ptr<state> state_;
};
