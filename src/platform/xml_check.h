// Platform layer - the checks of a document's characters and references that
// wine's XmlLite leaves out, made on the bytes on their way to it.
//
// Wine's XmlLite reads bytes that are not UTF-8 as U+FFFD, takes control
// characters, `&#0;`, `&#x1;` and `&nbsp;` (undeclared) as they are, and
// "a & b" as text; expat refuses them all. Windows' own XmlLite refuses them
// too, so these checks change nothing there. What is checked, and where:
//
//   <?xml version="1.0" encoding="UTF-8"?>     the declared encoding: UTF-8 (or
//                                             none), ISO-8859-1 or US-ASCII
//   <tv a="x&amp;y">                          references in attribute values
//   <title>a&#12354;&lt;b&foo;</title>         and in text: &name; declared in
//                                             the DOCTYPE or one of the five,
//                                             &#N; and &#xN; an XML character
//   <!-- anything -->  <![CDATA[ & ]]>         no references; characters only
//
// Every character, anywhere, must be an XML character in valid UTF-8 (or in
// the declared single-byte set). Everything else is left to the parser.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "platform/xml_reader.h"

class xml_check {
 public:
  // Looks at the next piece of the document. Returns the offset in `piece`
  // of the character or reference at fault, with `problem` filled, or npos.
  // Once it has found one, nothing further must be given.
  std::size_t scan(std::string_view piece, xml_problem& problem);
  // At the document's end: false with `problem` filled when a character or a
  // reference is cut off there.
  bool finish(xml_problem& problem);

 private:
  enum class place {
    start, content, open, bang, tag, tag_quote, comment, cdata, instruction,
    doctype, doctype_quote, subset, subset_quote, subset_comment, reference
  };
  enum class charset { unknown, utf8, latin1, ascii, none };

  bool decide(std::string_view start, bool all);
  std::size_t scan_bytes(std::string_view piece, xml_problem& problem);
  bool character(char32_t c, xml_problem& problem);
  bool reference_end(xml_problem& problem);
  void declared_entities();

  charset set_ = charset::unknown;
  std::string head_;        // the document's first bytes, until its charset is known
  std::string cut_;         // a UTF-8 character's bytes so far, across pieces
  place place_ = place::start;
  place after_reference_ = place::content;
  char32_t quote_ = 0;
  std::u32string recent_;   // the last few characters, for "-->", "]]>", "?>", "<!DOCTYPE"
  std::string reference_;   // between '&' and ';'
  xml_position reference_at_;
  std::string subset_;      // the DOCTYPE's internal subset, for its entities' names
  std::set<std::string> entities_;
  xml_position at_{1, 0};
  bool after_cr_ = false;
};
