// The headless machine's statement parsers: the real libraries' (they read
// bytes in memory and touch nothing else), either of which a test can refuse
// as if it could not be opened, as it makes a file call fail.
#pragma once

#include "pc/statement_parsers.h"

namespace tal::pc {

class HeadlessParsers final : public StatementParsers {
 public:
  bool csv_missing = false;              // libcsv cannot be opened
  bool xml_missing = false;              // expat cannot be opened
  int csv_parsers = 0, xml_parsers = 0;  // the parsers asked for

  std::unique_ptr<CsvParser> csv(unsigned char delimiter, std::string& why) override {
    ++csv_parsers;
    if (csv_missing) {
      why = csv_library_missing("libcsv.so.3: cannot open shared object file");
      return nullptr;
    }
    return libraries_.csv(delimiter, why);
  }
  std::unique_ptr<XmlParser> xml(bool utf8, XmlHandler& handler, std::string& why) override {
    ++xml_parsers;
    if (xml_missing) {
      why = xml_library_missing("libexpat.so.1: cannot open shared object file");
      return nullptr;
    }
    return libraries_.xml(utf8, handler, why);
  }

 private:
  LibraryParsers libraries_;
};

}  // namespace tal::pc
