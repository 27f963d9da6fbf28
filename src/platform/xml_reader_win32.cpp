// Platform layer - the XML parser on Windows: the system's XmlLite, fed as the pieces come.
//
// XmlLite pulls its input from a stream, and feed() pushes pieces: XmlLite
// reads on a thread of its own, whose stream waits for each piece while feed()
// waits for the piece to be used up, so the handler is never called by two
// threads at once. (A stream that answers E_PENDING instead would save the
// thread, but wine's XmlLite loses its place after one.)
#include "platform/xml_reader.h"

#include <windows.h>
#include <objidl.h>
#include <xmllite.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "platform/wide_win32.h"
#include "platform/xml_check.h"

const std::string_view xml_parser_name = "XmlLite";

namespace {

using create_reader_function = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// CreateXmlReader from xmllite.dll in the system's folder, never one beside
// the program or in the current folder.
create_reader_function create_reader() {
  static const create_reader_function function = []() -> create_reader_function {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\xmllite.dll";
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<create_reader_function>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
  }();
  return function;
}

// The pieces as feed() hands them over, one at a time. Read() runs on the
// parser's thread and waits for the next piece, until the last.
//
// Wine's XmlLite decodes UTF-8 wrongly where a read ends in a byte over 0x7F,
// whether a character is cut there or not: it holds that byte back and then
// keeps another byte of the read in its place, so a character at the end of a
// read comes out broken (or, in a name, as a refusal). A read therefore ends
// just after an ASCII byte, and the bytes after it wait for the next read
// (documents reach XmlLite in UTF-8, or in a set of single bytes, never in
// UTF-16). Windows' own XmlLite takes either.
class piece_stream final : public ISequentialStream {
 public:
  std::mutex lock;
  std::condition_variable changed;
  std::string_view pending;
  bool last = false;
  bool waiting = false;   // the parser has used up the piece and waits for the next
  bool finished = false;  // the parser has ended, at the document's end or a problem
  bool abandoned = false;  // the reader goes before the document ended

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(ISequentialStream))) {
      *object = static_cast<ISequentialStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Owned by xml_reader::state, which outlives the reader holding it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Fills `into` as far as the pieces go, waiting for more until it is full
  // or the document ends (wine's XmlLite takes a read that comes back empty
  // for the end of its input), then cuts it after its last ASCII byte.
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG size, ULONG* got) override {
    std::unique_lock<std::mutex> held(lock);
    char* const out = static_cast<char*>(into);
    ULONG given = static_cast<ULONG>(kept.size() < size ? kept.size() : size);
    std::memcpy(out, kept.data(), given);
    kept.erase(0, given);
    for (;;) {
      const ULONG step = pending.size() < size - given ? static_cast<ULONG>(pending.size()) : size - given;
      std::memcpy(out + given, pending.data(), step);
      pending.remove_prefix(step);
      given += step;
      if (given == size || last || abandoned) break;
      waiting = true;
      changed.notify_all();
      changed.wait(held, [&] { return !pending.empty() || last || abandoned; });
      waiting = false;
    }
    const bool at_end = last && pending.empty() && kept.empty();
    if (!at_end && !abandoned) {
      ULONG end = given;
      while (end > 0 && static_cast<unsigned char>(out[end - 1]) > 0x7f) --end;
      // A read without an ASCII byte (thousands of bytes of text without a
      // space or a newline) has no such place: it goes whole.
      if (end > 0) {
        kept.insert(0, out + end, given - end);
        given = end;
      }
    }
    if (got != nullptr) *got = given;
    if (abandoned) return E_ABORT;
    return given != 0 ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

 private:
  std::string kept;  // taken from the pieces, for the next read
};

// Every error XmlLite gives, in the words the caller has for it.
xml_fault fault_of(HRESULT code) {
  const auto value = static_cast<unsigned long>(code);
  switch (value) {
    case static_cast<unsigned long>(E_OUTOFMEMORY): return xml_fault::no_memory;
    case MX_E_INPUTEND:
    case WC_E_ROOTELEMENT: return xml_fault::no_elements;
    case MX_E_ENCODING:
    case MX_E_ENCODINGSWITCH:
    case WC_E_ENCNAME: return xml_fault::unknown_encoding;
    case MX_E_ENCODINGSIGNATURE: return xml_fault::incorrect_encoding;
    case WC_E_XMLCHARACTER:
    case WC_E_NAMECHARACTER:
    case WC_E_NAME:
    case WC_E_LESSTHAN:
    case WC_E_GREATERTHAN:
    case WC_E_QUOTE:
    case WC_E_EQUAL:
    case WC_E_WHITESPACE:
    case WC_E_SEMICOLON:
    case WC_E_QUESTIONMARK:
    case WC_E_LEFTBRACKET:
    case WC_E_LEFTPAREN: return xml_fault::invalid_token;
    case WC_E_ELEMENTMATCH: return xml_fault::tag_mismatch;
    case WC_E_UNIQUEATTRIBUTE: return xml_fault::duplicate_attribute;
    case WC_E_MOREDATA: return xml_fault::junk_after_root;
    case WC_E_UNDECLAREDENTITY:
    case WC_E_NOEXTERNALENTITYREF: return xml_fault::undefined_entity;
    case WC_E_NORECURSION: return xml_fault::recursive_entity;
    case WC_E_HEXDIGIT:
    case WC_E_DIGIT:
    case XML_E_INVALID_DECIMAL:
    case XML_E_INVALID_HEXIDECIMAL:
    case XML_E_INVALID_UNICODE: return xml_fault::bad_char_ref;
    case WC_E_CDSECT:
    case WC_E_CDSECTEND: return xml_fault::unclosed_cdata;
    case WC_E_XMLDECL:
    case WC_E_TEXTXMLDECL:
    case WC_E_TEXTDECL:
    case WC_E_LEADINGXML: return xml_fault::bad_declaration;
    case SC_E_MAXENTITYEXPANSION: return xml_fault::amplification;
    case SC_E_MAXELEMENTDEPTH: return xml_fault::too_deep;
    case static_cast<unsigned long>(E_NOTIMPL): return xml_fault::unsupported;
    default: break;
  }
  // Names with a prefix (a:b): XmlLite reads namespaces, which expat here does not.
  if (value >= NC_E_NC && value <= NC_E_XMLNSURIRESERVED) return xml_fault::bad_namespace;
  // The rest of XmlLite's own: comments, processing instructions, the DOCTYPE.
  if (value >= WC_E_WC && value <= WC_E_INVALIDXMLSPACE) return xml_fault::syntax;
  return xml_fault::other;
}

// The encodings expat reads as they are declared; XmlLite knows more (other
// ISO-8859 and Windows code pages), which a guide is refused for, as on Linux.
bool is_known_encoding(std::wstring_view name) {
  for (const std::wstring_view known : {L"UTF-8", L"UTF-16", L"UTF-16LE", L"UTF-16BE",
                                         L"ISO-8859-1", L"US-ASCII"}) {
    if (name.size() != known.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      wchar_t c = name[i];
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
      same = c == known[i];
    }
    if (same) return true;
  }
  return false;
}

// The system's words for an error that is not XmlLite's own (in the user's
// language), or its number where the system has none.
std::string words_of(HRESULT code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text != nullptr ? text : L"", length);
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' ||
                            words.back() == L'.' || words.back() == L'\x3002'))
    words.pop_back();
  char number[16];
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(code));
  return words.empty() ? std::string(number) : to_utf8(words) + " (" + number + ")";
}

// A UTF-16 document goes to XmlLite as UTF-8: wine's XmlLite reads UTF-16
// wrongly after its first read, and big-endian not at all. The declaration's
// encoding="UTF-16" becomes "UTF-8" padded to the same length, so that
// positions stay where they were.
class utf16_to_utf8 {
 public:
  enum class order { unknown, none, little, big };

  // The order of a document starting with `start` (two bytes at least, or all there is).
  static order order_of(std::string_view start) {
    if (start.size() < 2) return order::none;
    const auto first = static_cast<unsigned char>(start[0]), second = static_cast<unsigned char>(start[1]);
    if ((first == 0xff && second == 0xfe) || (first == '<' && second == 0)) return order::little;
    if ((first == 0xfe && second == 0xff) || (first == 0 && second == '<')) return order::big;
    return order::none;
  }

  explicit utf16_to_utf8(order form) : form_(form) {}

  // The UTF-8 of the next piece, valid until the next call. A lone surrogate
  // or a byte left over at the end comes out as bytes that are not UTF-8, for
  // the check to refuse. False when the declaration names another encoding.
  bool convert(std::string_view piece, bool last, std::string_view& result) {
    text_.clear();
    std::size_t i = 0;
    if (odd_ >= 0 && !piece.empty()) {
      unit(static_cast<unsigned char>(odd_), static_cast<unsigned char>(piece[0]));
      odd_ = -1;
      i = 1;
    }
    for (; i + 1 < piece.size(); i += 2)
      unit(static_cast<unsigned char>(piece[i]), static_cast<unsigned char>(piece[i + 1]));
    if (i < piece.size()) odd_ = static_cast<unsigned char>(piece[i]);
    if (last) {
      if (high_ != 0) put(high_);
      if (odd_ >= 0) text_.push_back('\xff');
    }
    result = text_;
    if (first_) {
      first_ = false;
      return declaration();
    }
    return true;
  }

 private:
  void unit(unsigned char a, unsigned char b) {
    const char32_t u = form_ == order::little ? a | b << 8 : b | a << 8;
    if (at_start_) {
      at_start_ = false;
      if (u == 0xfeff) return;
    }
    if (high_ != 0) {
      if (u >= 0xdc00 && u <= 0xdfff) {
        put(0x10000 + ((high_ - 0xd800) << 10) + (u - 0xdc00));
        high_ = 0;
        return;
      }
      put(high_);
      high_ = 0;
    }
    if (u >= 0xd800 && u <= 0xdbff) high_ = u;
    else put(u);
  }

  // A lone surrogate is written as UTF-8 would if it could, which it cannot.
  void put(char32_t c) {
    if (c < 0x80) {
      text_.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      text_.push_back(static_cast<char>(0xc0 | c >> 6));
      text_.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
      text_.push_back(static_cast<char>(0xe0 | c >> 12));
      text_.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3f)));
      text_.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
      text_.push_back(static_cast<char>(0xf0 | c >> 18));
      text_.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3f)));
      text_.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3f)));
      text_.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
  }

  // <?xml version="1.0" encoding="UTF-16"?>  ->  <?xml version="1.0" encoding="UTF-8" ?>
  bool declaration() {
    if (text_.compare(0, 5, "<?xml") != 0) return true;
    const std::size_t end = text_.find("?>");
    const std::size_t name = text_.find("encoding", 0);
    if (end == std::string::npos || name == std::string::npos || name > end) return true;
    std::size_t open = name + 8;
    while (open < end && text_[open] != '"' && text_[open] != '\'') ++open;
    const std::size_t close = open < end ? text_.find(text_[open], open + 1) : std::string::npos;
    if (close == std::string::npos || close > end) return true;
    std::string value = text_.substr(open + 1, close - open - 1);
    for (char& c : value)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (value != "UTF-16" && value != (form_ == order::little ? "UTF-16LE" : "UTF-16BE")) return false;
    const std::string replaced = "UTF-8" + std::string(1, text_[open]) + std::string(value.size() - 5, ' ');
    text_.replace(open + 1, value.size() + 1, replaced);
    return true;
  }

  order form_;
  std::string text_;
  int odd_ = -1;           // a byte of a unit whose other byte is in the next piece
  char32_t high_ = 0;      // a high surrogate, waiting for its low one
  bool at_start_ = true;
  bool first_ = true;
};

}  // namespace

struct xml_reader::state {
  xml_handler* handler = nullptr;
  piece_stream stream;
  xml_check check;
  utf16_to_utf8::order order = utf16_to_utf8::order::unknown;
  std::unique_ptr<utf16_to_utf8> from_utf16;
  IXmlReader* reader = nullptr;
  std::thread parser;
  xml_problem problem;          // once finished
  std::exception_ptr thrown;    // by the handler, on the parser's thread
  bool any_element = false;
  // Small pieces gathered before they go over to the parser's thread, for each
  // hand-over costs two thread switches.
  std::string gathered;
  // The current element's attributes, their UTF-8 kept while the handler looks.
  std::vector<std::string> attribute_text;
  std::vector<xml_attribute> attributes;

  xml_position position() const {
    UINT line = 0, column = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&column);
    // Before the first character XmlLite says 0.
    return {line > 0 ? line : 1, column > 0 ? column : 1};
  }

  std::string utf8_of(const wchar_t* text, UINT length) const {
    return to_utf8(std::wstring_view(text, length));
  }

  HRESULT declaration(xml_problem& problem) {
    const xml_position where = position();
    const HRESULT found = reader->MoveToAttributeByName(L"encoding", nullptr);
    if (found != S_OK) return found == S_FALSE ? S_OK : found;
    const wchar_t* name = nullptr;
    UINT length = 0;
    HRESULT result = reader->GetValue(&name, &length);
    if (FAILED(result)) return result;
    if (!is_known_encoding(std::wstring_view(name, length))) {
      problem = {where, xml_fault::unknown_encoding, {}};
      return S_FALSE;
    }
    reader->MoveToElement();
    return S_OK;
  }

  HRESULT element(xml_problem& problem) {
    const xml_position where = position();
    const bool empty = reader->IsEmptyElement() != FALSE;
    const wchar_t* text = nullptr;
    UINT length = 0;
    HRESULT result = reader->GetQualifiedName(&text, &length);
    if (FAILED(result)) return result;
    const std::string name = utf8_of(text, length);
    attribute_text.clear();
    for (result = reader->MoveToFirstAttribute(); result == S_OK; result = reader->MoveToNextAttribute()) {
      if (FAILED(reader->GetQualifiedName(&text, &length))) return E_FAIL;
      std::string attribute_name = utf8_of(text, length);
      // An attribute given twice is not well formed, which wine's XmlLite lets pass.
      for (std::size_t i = 0; i < attribute_text.size(); i += 2)
        if (attribute_text[i] == attribute_name) {
          problem = {position(), xml_fault::duplicate_attribute, {}};
          return S_FALSE;
        }
      attribute_text.push_back(std::move(attribute_name));
      if (FAILED(reader->GetValue(&text, &length))) return E_FAIL;
      attribute_text.push_back(utf8_of(text, length));
    }
    if (FAILED(result)) return result;
    reader->MoveToElement();
    attributes.clear();
    for (std::size_t i = 0; i + 1 < attribute_text.size(); i += 2)
      attributes.push_back({attribute_text[i], attribute_text[i + 1]});
    any_element = true;
    if (!handler->open(name, attributes, where)) {
      problem = {{}, xml_fault::stopped, {}};
      return S_FALSE;
    }
    // <a/> has no end of its own.
    if (empty) handler->close();
    return S_OK;
  }

  // Character data a chunk at a time, a surrogate pair never cut in two.
  void parse();

  HRESULT characters() {
    if (!handler->wants_text()) return S_OK;
    wchar_t chunk[4096];
    std::wstring carried;
    for (;;) {
      UINT got = 0;
      const HRESULT result = reader->ReadValueChunk(chunk, 4096, &got);
      if (FAILED(result)) return result;
      if (got == 0) break;
      std::wstring_view piece(chunk, got);
      std::wstring joined = carried + std::wstring(piece);
      carried.clear();
      if (!joined.empty() && joined.back() >= 0xd800 && joined.back() <= 0xdbff) {
        carried = joined.back();
        joined.pop_back();
      }
      if (!joined.empty()) handler->text(to_utf8(joined));
      if (result == S_FALSE) break;
    }
    if (!carried.empty()) handler->text(to_utf8(carried));
    return S_OK;
  }
};

xml_reader::xml_reader(xml_handler& handler) : state_(std::make_unique<state>()) {
  state_->handler = &handler;
  const create_reader_function create = create_reader();
  if (create == nullptr ||
      FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&state_->reader), nullptr)))
    throw std::bad_alloc();
  IXmlReader* reader = state_->reader;
  // A DOCTYPE is read, as the tuner servers' guides carry one; entities it
  // declares expand within a bound, and external ones are never opened (no
  // resolver is set: they read as nothing).
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  reader->SetProperty(XmlReaderProperty_XmlResolver, 0);
  reader->SetProperty(XmlReaderProperty_MaxEntityExpansion, 100000);
  if (FAILED(reader->SetInput(&state_->stream))) {
    reader->Release();
    throw std::bad_alloc();
  }
}

xml_reader::~xml_reader() {
  if (state_->parser.joinable()) {
    {
      const std::lock_guard<std::mutex> held(state_->stream.lock);
      state_->stream.abandoned = true;
    }
    state_->stream.changed.notify_all();
    state_->parser.join();
  }
  if (state_->reader != nullptr) state_->reader->Release();
}

// The parser's thread: every node of the document, until its end or a problem.
void xml_reader::state::parse() {
  try {
    for (;;) {
      XmlNodeType type = XmlNodeType_None;
      HRESULT result = reader->Read(&type);
      if (result == S_FALSE) {
        if (!any_element) problem = {position(), xml_fault::no_elements, {}};
        break;
      }
      if (SUCCEEDED(result)) {
        switch (type) {
          case XmlNodeType_XmlDeclaration: result = declaration(problem); break;
          case XmlNodeType_Element: result = element(problem); break;
          case XmlNodeType_EndElement: handler->close(); break;
          case XmlNodeType_Text:
          case XmlNodeType_CDATA:
          case XmlNodeType_Whitespace: result = characters(); break;
          default: break;
        }
        if (problem.fault != xml_fault::none) break;
        if (SUCCEEDED(result)) continue;
      }
      problem = {position(), fault_of(result), {}};
      if (problem.fault == xml_fault::other) problem.words = words_of(result);
      break;
    }
  } catch (...) {
    thrown = std::current_exception();
  }
  const std::lock_guard<std::mutex> held(stream.lock);
  stream.finished = true;
  stream.changed.notify_all();
}

xml_problem xml_reader::feed(std::string_view piece, bool last) {
  state& s = *state_;
  constexpr std::size_t least = 64 * 1024;
  if (!s.gathered.empty() || (piece.size() < least && !last)) {
    s.gathered.append(piece);
    if (s.gathered.size() < least && !last) return {};
    piece = s.gathered;
  }
  if (s.order == utf16_to_utf8::order::unknown) {
    s.order = utf16_to_utf8::order_of(piece);
    if (s.order != utf16_to_utf8::order::none) s.from_utf16 = std::make_unique<utf16_to_utf8>(s.order);
  }
  if (s.from_utf16 && !s.from_utf16->convert(piece, last, piece)) {
    s.gathered.clear();
    return {{1, 1}, xml_fault::incorrect_encoding, {}};
  }
  // What wine's XmlLite would let pass ends the document where it is; the
  // parser still reads up to there, so a fault of its own before comes first.
  xml_problem checked;
  const std::size_t fault = s.check.scan(piece, checked);
  const bool stop = fault != std::string_view::npos || (last && !s.check.finish(checked));
  if (stop) {
    piece = piece.substr(0, fault);
    last = false;
    if (piece.empty()) {
      s.gathered.clear();
      return checked;
    }
  }
  if (!s.parser.joinable()) s.parser = std::thread([&s] { s.parse(); });
  std::unique_lock<std::mutex> held(s.stream.lock);
  s.stream.pending = piece;
  s.stream.last = last;
  s.stream.waiting = false;
  s.stream.changed.notify_all();
  // Until the parser has used the piece up and wants the next, or has ended.
  s.stream.changed.wait(held, [&] {
    return s.stream.finished || (!last && s.stream.waiting && s.stream.pending.empty());
  });
  s.gathered.clear();
  if (!s.stream.finished) return stop ? checked : xml_problem{};
  held.unlock();
  if (s.parser.joinable()) s.parser.join();
  if (s.thrown) std::rethrow_exception(std::exchange(s.thrown, nullptr));
  return s.problem;
}
