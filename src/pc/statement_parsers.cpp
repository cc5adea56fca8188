/*
 * Reads CSV through libcsv and XML through expat, both bound at run time, and hides each behind a
 * parser interface that turns the library's C callbacks into calls on a handler object.
 * LibraryParsers gets the function table first and then builds the parser; a null result comes
 * with the reason in `why`. Text is then pushed in piece by piece, and the handler is called from
 * inside feed(). CSV takes its handler with each call and needs finish() after the last piece,
 * while XML keeps one handler for life and is told of the last piece by a flag.
 */
#include "pc/statement_parsers.h"

#include <csv.h>
#include <expat.h>

#include "pc/dynamic_library.h"

namespace tal::pc {

namespace {

// The struct below has no members but those made from this list, so a libcsv function must be
// named here before it can be called through csv_.
#define LIBCSV_FUNCTIONS(X) \
  X(csv_error)              \
  X(csv_fini)               \
  X(csv_free)               \
  X(csv_init)               \
  X(csv_parse)              \
  X(csv_set_delim)          \
  X(csv_strerror)

struct Libcsv {
  TAL_LIBRARY_FUNCTIONS(LIBCSV_FUNCTIONS)
};

#define EXPAT_FUNCTIONS(X)       \
  X(XML_ErrorString)             \
  X(XML_GetCurrentLineNumber)    \
  X(XML_GetErrorCode)            \
  X(XML_Parse)                   \
  X(XML_ParserCreate)            \
  X(XML_ParserFree)              \
  X(XML_SetCharacterDataHandler) \
  X(XML_SetElementHandler)       \
  X(XML_SetEntityDeclHandler)    \
  X(XML_SetUserData)             \
  X(XML_StopParser)

struct Expat {
  TAL_LIBRARY_FUNCTIONS(EXPAT_FUNCTIONS)
};

class LibcsvParser final : public CsvParser {
 public:
  explicit LibcsvParser(const Libcsv& csv) : csv_(csv) {}
  ~LibcsvParser() override {
    // csv_free may only see a parser that csv_init has set up; when start() fails, ready_ stays
    // false and nothing is freed.
    if (ready_) csv_.csv_free(&parser_);
  }
  LibcsvParser(const LibcsvParser&) = delete;
  LibcsvParser& operator=(const LibcsvParser&) = delete;

  bool start(unsigned char delimiter) {
    ready_ = csv_.csv_init(&parser_, 0) == 0;
    if (ready_) csv_.csv_set_delim(&parser_, delimiter);
    return ready_;
  }
  bool feed(std::string_view piece, CsvHandler& handler) override {
    // csv_parse returns the bytes it consumed, so fewer than given means it stopped on an error:
    // 40 of 100 gives false. A piece may end inside a field, as parser_ keeps the state between
    // calls.
    return csv_.csv_parse(&parser_, piece.data(), piece.size(), on_field, on_row, &handler) ==
           piece.size();
  }
  // Delivers a last field and row that no line break ended; without it, a final line "a,b" lacking
  // its newline would lose b and its row_end().
  void finish(CsvHandler& handler) override { csv_.csv_fini(&parser_, on_field, on_row, &handler); }
  std::string error() const override { return csv_.csv_strerror(csv_.csv_error(&parser_)); }

 private:
  // The view points into libcsv's own buffer, which the next field overwrites: a handler that
  // keeps the text must copy it.
  static void on_field(void* data, size_t size, void* handler) {
    static_cast<CsvHandler*>(handler)->field(
        std::string_view(static_cast<const char*>(data), size));
  }
  static void on_row(int, void* handler) { static_cast<CsvHandler*>(handler)->row_end(); }

  const Libcsv& csv_;
  // Mutable so that error(), which is const, can hand csv_error a plain pointer.
  mutable csv_parser parser_{};
  bool ready_ = false;
};

class ExpatParser final : public XmlParser {
 public:
  ExpatParser(const Expat& expat, XML_Parser parser, XmlHandler& handler)
      : expat_(expat), parser_(parser), handler_(handler) {
    // Expat hands this address back to each callback, so the object must stay where it was built;
    // copying is deleted below.
    expat_.XML_SetUserData(parser_, this);
    expat_.XML_SetElementHandler(parser_, on_start, on_end);
    expat_.XML_SetCharacterDataHandler(parser_, on_text);
    expat_.XML_SetEntityDeclHandler(parser_, on_entity);
  }
  ~ExpatParser() override { expat_.XML_ParserFree(parser_); }
  ExpatParser(const ExpatParser&) = delete;
  ExpatParser& operator=(const ExpatParser&) = delete;

  bool feed(std::string_view piece, bool last) override {
    return expat_.XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()), last) ==
           XML_STATUS_OK;
  }
  // XML_FALSE makes the stop final: the feed() under way returns false and ending() then gives
  // malformed, so a caller that stops must remember that it did. A few callbacks may still arrive
  // after the stop.
  void stop() override { expat_.XML_StopParser(parser_, XML_FALSE); }
  int line() const override { return static_cast<int>(expat_.XML_GetCurrentLineNumber(parser_)); }
  XmlEnd ending() const override {
    // No error means whole only once the last piece has been fed. Input that ends early is told
    // apart from bad input: "<a><b>" gives XML_ERROR_NO_ELEMENTS and "<a><b" an unclosed token,
    // both cut_short, while "<a></b>" is mismatched.
    switch (expat_.XML_GetErrorCode(parser_)) {
      case XML_ERROR_NONE:
        return XmlEnd::whole;
      case XML_ERROR_NO_ELEMENTS:
      case XML_ERROR_UNCLOSED_TOKEN:
      case XML_ERROR_PARTIAL_CHAR:
      case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return XmlEnd::cut_short;
      case XML_ERROR_TAG_MISMATCH:
        return XmlEnd::mismatched;
      default:
        return XmlEnd::malformed;
    }
  }
  std::string error() const override {
    const XML_LChar* text = expat_.XML_ErrorString(expat_.XML_GetErrorCode(parser_));
    return text != nullptr ? text : "";
  }

 private:
  static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char**) {
    static_cast<ExpatParser*>(self)->handler_.start(name);
  }
  // The name can be dropped because expat itself checks that it matches the open element.
  static void XMLCALL on_end(void* self, const XML_Char*) {
    static_cast<ExpatParser*>(self)->handler_.end();
  }
  // Expat may split one stretch of text over several calls, and `s` has no terminating zero, hence
  // the length.
  static void XMLCALL on_text(void* self, const XML_Char* s, int length) {
    static_cast<ExpatParser*>(self)->handler_.text(
        std::string_view(s, static_cast<size_t>(length)));
  }
  static void XMLCALL on_entity(void* self, const XML_Char*, int, const XML_Char*, int,
                                const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*) {
    static_cast<ExpatParser*>(self)->handler_.entity_declared();
  }

  const Expat& expat_;
  XML_Parser parser_;
  XmlHandler& handler_;
};

}  // namespace

std::string csv_library_missing(const std::string& loader_error) {
  return "CSV statements are read with the libcsv library, which could not be loaded: " +
         loader_error;
}

std::string xml_library_missing(const std::string& loader_error) {
  return "OFX 2 is read with the expat library, which could not be loaded: " + loader_error;
}

std::unique_ptr<CsvParser> LibraryParsers::csv(unsigned char delimiter, std::string& why) {
  std::string error;  // the library is the process's, opened at the first CSV statement
  const Libcsv* csv = process_library<Libcsv>("libcsv.so.3", error);
  if (csv == nullptr) {
    why = csv_library_missing(error);
    return nullptr;
  }
  auto parser = std::make_unique<LibcsvParser>(*csv);
  if (!parser->start(delimiter)) {
    why = "out of memory";
    return nullptr;
  }
  return parser;
}

std::unique_ptr<XmlParser> LibraryParsers::xml(bool utf8, XmlHandler& handler, std::string& why) {
  std::string error;  // the library is the process's, opened at the first XML statement
  const Expat* expat = process_library<Expat>("libexpat.so.1", error);
  if (expat == nullptr) {
    why = xml_library_missing(error);
    return nullptr;
  }
  // An encoding named here overrides the one in the document's own XML declaration.
  XML_Parser parser = expat->XML_ParserCreate(utf8 ? "UTF-8" : "ISO-8859-1");
  if (parser == nullptr) {
    why = "no memory to read the statement";
    return nullptr;
  }
  return std::make_unique<ExpatParser>(*expat, parser, handler);
}

}  // namespace tal::pc
