// The register as CSV, or as a journal for hledger and ledger, written on
// standard output by `tal --export csv|journal FILE`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"

namespace tal {

struct Tal;

enum class ExportFormat { csv, journal };

std::optional<ExportFormat> export_format(std::string_view name);

// The records of the record area in the given format, as code page 437
// text; dates take the register's year (the year text). The journal names
// a category's account by its name where the categories file gives one,
// and posts the Balance forward record and the records carried from last
// year to "equity:opening balances".
std::string export_register(Tal& t, ExportFormat format, const CategoryNames& names = {});

// A CSV cell (RFC 4180) of a text: one that a spreadsheet would take for a
// formula begins with "'".
std::string csv_text_cell(const std::string& s);

// Runs `--export FORMAT FILE`: the words after "--export". Returns the exit
// status: 0; 2 for a wrong command line or file name; 1 when the file
// cannot be read.
int run_export(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
