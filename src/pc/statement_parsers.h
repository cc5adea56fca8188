// The statement readers' parsers from the libraries made for them: libcsv
// for CSV and expat for XML, each opened when a reader first asks for it and
// kept for the rest of the process (a run that reads no statement opens
// neither). This file and its source are the only code that includes their
// headers.
#pragma once

#include <string>

#include "statement/parsers.h"

namespace tal::pc {

class LibraryParsers final : public StatementParsers {
 public:
  std::unique_ptr<CsvParser> csv(unsigned char delimiter, std::string& why) override;
  std::unique_ptr<XmlParser> xml(bool utf8, XmlHandler& handler, std::string& why) override;
};

// The reason told when a library cannot be opened, from the loader's words.
std::string csv_library_missing(const std::string& loader_error);
std::string xml_library_missing(const std::string& loader_error);

}  // namespace tal::pc
