// The stream parsers the statement readers are handed: CSV and XML are
// parsed by libraries, which the machine layer opens at first use and the
// tests can refuse. The readers feed them the statement in pieces and say
// what the fields and elements mean; a parser that cannot be had is a reason
// in words.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tal {

// What a CSV parser tells as it completes the fields and rows.
class CsvHandler {
 public:
  virtual void field(std::string_view text) = 0;
  virtual void row_end() = 0;

 protected:
  ~CsvHandler() = default;
};

class CsvParser {
 public:
  virtual ~CsvParser() = default;
  // Takes the next piece; false on an error, which error() names.
  virtual bool feed(std::string_view piece, CsvHandler& handler) = 0;
  // The end of the text: a last row without its line end is told.
  virtual void finish(CsvHandler& handler) = 0;
  virtual std::string error() const = 0;
};

// What an XML parser tells as it reads the elements.
class XmlHandler {
 public:
  virtual void start(std::string_view name) = 0;
  virtual void end() = 0;
  virtual void text(std::string_view text) = 0;
  // The document type declares an entity.
  virtual void entity_declared() = 0;

 protected:
  ~XmlHandler() = default;
};

// How the XML ended when the parser stopped on its own.
enum class XmlEnd {
  whole,       // no error
  cut_short,   // the text ends inside an element or a token
  mismatched,  // an end tag that is not the innermost element's
  malformed,   // any other error, which error() names
};

class XmlParser {
 public:
  virtual ~XmlParser() = default;
  // Takes the next piece (`last`: the text ends with it); false once the
  // parser has stopped, by an error or by stop().
  virtual bool feed(std::string_view piece, bool last) = 0;
  // From a handler: no more is read.
  virtual void stop() = 0;
  // The line the parser has reached, from 1.
  virtual int line() const = 0;
  virtual XmlEnd ending() const = 0;
  virtual std::string error() const = 0;
};

class StatementParsers {
 public:
  // A parser, or nothing with the reason in `why`.
  virtual std::unique_ptr<CsvParser> csv(unsigned char delimiter, std::string& why) = 0;
  // `utf8`: the text is UTF-8, else ISO 8859-1.
  virtual std::unique_ptr<XmlParser> xml(bool utf8, XmlHandler& handler, std::string& why) = 0;

 protected:
  ~StatementParsers() = default;
};

}  // namespace tal
