// The register as CSV, or as a journal for hledger and ledger, written on
// standard output by `tal --export csv|journal FILE`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

struct Tal;

enum class ExportFormat { csv, journal };

std::optional<ExportFormat> export_format(std::string_view name);

// The records of the record area in the given format, as code page 437
// text; dates take the register's year (the year text).
std::string export_register(Tal& t, ExportFormat format);

// Runs `--export FORMAT FILE`: the words after "--export". Returns the exit
// status: 0; 2 for a wrong command line or file name; 1 when the file
// cannot be read.
int run_export(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
