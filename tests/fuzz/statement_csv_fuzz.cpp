// The CSV reader on whatever a file holds, with the header found and with
// the columns named, a sign column among them (see statement_fuzz.h).
#include <string>

#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tal::fuzz::check_read(tal::read_csv(bytes, "F.CSV", tal::fuzz::parsers), "F.CSV");
  tal::StatementOptions named;
  named.csv_columns = tal::parse_csv_columns("date=1,amount=2,name=3,check=4");
  named.date_order = tal::DateOrder::dmy;
  tal::fuzz::check_read(tal::read_csv(bytes, "F.CSV", tal::fuzz::parsers, named), "F.CSV");
  tal::StatementOptions signs;
  signs.csv_columns = tal::parse_csv_columns("date=1,amount=2,sign=3");
  tal::fuzz::check_read(tal::read_csv(bytes, "F.CSV", tal::fuzz::parsers, signs), "F.CSV");
  return 0;
}
