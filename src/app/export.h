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

// The register file's bytes (up to a Ctrl-Z, "~" for empty positions) in the
// given format; `year` is the register's year text ("2026").
std::string export_register(std::string_view file_bytes, std::string_view year,
                            ExportFormat format);

// Runs `--export FORMAT FILE`: the words after "--export". Returns the exit
// status: 0, 1 when the file cannot be read, 2 for a wrong command line.
int run_export(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
