// Statements and registers for the statement tests: the fixtures' path, a
// register's record bytes from readable record texts, statement lines.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/statement_parsers.h"
#include "register/record.h"
#include "statement/statement.h"
#include "support/rig.h"

namespace tal::test {

inline std::string statement_data(const std::string& file) {
  return std::string(TAL_SOURCE_DIR) + "/tests/statement/data/" + file;
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parsers of the real libraries, as the program is handed them.
inline StatementParsers& library_parsers() {
  static pc::LibraryParsers parsers;
  return parsers;
}

// The statement in a file, read as the program reads it.
inline StatementRead read_statement_file(const std::string& path, std::string_view name,
                                         const StatementOptions& options = {}) {
  return read_statement(file_bytes(path), name, library_parsers(), options);
}

// Register records in memory form from file-form texts (rec()).
inline std::vector<uint8_t> records_of(const std::vector<std::string>& texts) {
  std::vector<uint8_t> r;
  for (const std::string& t : texts)
    for (uint8_t b : record_in_memory(t)) r.push_back(b);
  return r;
}

// A readable statement line: "2026-01-07", signed cents, check number.
inline StatementLine line_of(const std::string& iso, int64_t cents, std::string check = "",
                             std::string name = "") {
  StatementLine l;
  l.date = {std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2))};
  l.cents = cents;
  l.check_number = std::move(check);
  l.name = std::move(name);
  return l;
}

}  // namespace tal::test
