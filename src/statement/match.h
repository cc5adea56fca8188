// Reconciling the register with the bank's statement: each statement line
// matched one to one with a register record, or proposed as a new record;
// the records that accepted lines become; the summary of an import; and
// next year's register begun from this one. Model tier: it works on the
// register records as bytes (the record area from the first register
// record, FFh for an empty position) and the register's year, changes
// nothing itself, and returns what the program is to do.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "register/record.h"
#include "statement/statement.h"

namespace tal {

using RecordBytes = std::array<uint8_t, kRecordSize>;

enum class ProposalKind {
  match,            // `record` is to be marked "X"
  already_cleared,  // `record` is marked "X" already: nothing changes
  new_record,       // the line is to become a record
  conflict,         // the check `record` has this number and another amount
  outside_year,     // dated outside the register's year: never added
  unreadable,       // the line's `problem` says why
  close_match,      // `record` has the bank's amount but for a typing slip: its Amount
                    // becomes the line's and it is marked "X", when the user takes it
  duplicate,        // an earlier line of the file is the same transaction (its FITID)
};

struct Proposal {
  ProposalKind kind = ProposalKind::new_record;
  int record = -1;  // register record index from 0 (position = first + 69 * record)
  friend bool operator==(const Proposal&, const Proposal&) = default;
};

// A record's Amount in cents, as the balances read it: its characters up
// to the first empty position, a point skipped, every other character
// counting with the value of its low four bits in its place (a digit is
// its own value; ":" counts ten, "A" one, a blank nothing), so that a
// match compares what B adds up.
int64_t record_cents(const uint8_t* record);

// The register year from a year text ("2026").
int register_year(std::string_view year_text);

// One proposal per statement line, in the statement's order. `records`
// holds the register records (a multiple of 69 bytes).
std::vector<Proposal> match_statement(const Statement& statement, std::span<const uint8_t> records,
                                      int year);

// The record a statement line becomes: Number its check number, else "DEP"
// for money in and "DM" for money out; Month and Day of its date; Payee/Note
// and Memo from its name and memo, cut to their widths, characters the
// register cannot hold replaced by "?"; Category empty; Amount its absolute
// value with two decimals; Mark "X". Nothing for an amount above 9999999.99.
std::optional<RecordBytes> record_for_line(const StatementLine& line);

// The records for the given statement lines, in date order (statement
// order within a day), to go at the end of the register.
std::vector<RecordBytes> records_for_lines(const Statement& statement, std::span<const int> lines);

// Empty when `adding` records fit behind `records`, else the message.
std::string capacity_error(int records, int adding);

// The register after an import: the records of `records`, the accepted
// matches marked "X", the accepted new lines appended in date order.
// `accepted` holds one flag per statement line (all proposals when empty);
// only match and new_record proposals are taken.
struct ImportResult {
  std::vector<uint8_t> records;  // the register records afterwards
  int matched = 0;
  int added = 0;
  std::string error;  // the capacity message; `records` is then unchanged
};
ImportResult apply_import(std::span<const uint8_t> records, const Statement& statement,
                          std::span<const Proposal> proposals, std::span<const bool> accepted = {});

// The cleared balance, as B shows it ("-17.25"), and in cents.
std::string cleared_balance_text(std::span<const uint8_t> records);
int64_t cleared_balance_cents(std::span<const uint8_t> records);
// Cents as the balances write them: "-17.25", "0.00".
std::string cents_text(int64_t cents);

// What `--yes` prints.
struct ImportSummary {
  int lines_read = 0;
  int matched = 0;
  int already_cleared = 0;
  int added = 0;
  int conflicts = 0;
  int outside_year = 0;
  int unreadable = 0;
  int duplicates = 0;                     // lines of a FITID an earlier line has
  std::string cleared_balance;            // after the import, as B shows it
  std::optional<std::string> difference;  // closing balance less cleared balance
};
ImportSummary summarize_import(const Statement& statement, std::span<const Proposal> proposals,
                               const ImportResult& result);
// The summary as lines of text, each ending in "\n".
std::string summary_text(const ImportSummary& summary);

// Next year's register.
struct NewYear {
  std::string name;            // the file name with the next year's digits
  std::vector<uint8_t> bytes;  // the file's bytes ("~" for an empty position)
  int records = 0;
  std::string error;  // when the cleared balance does not fit an Amount
};
// "CHECKS.26" gives "CHECKS.27", "CHECKS.99" gives "CHECKS.00"; the name
// must end in a point and two digits.
std::string next_year_name(std::string_view name);
NewYear new_year_register(std::span<const uint8_t> records, std::string_view name,
                          std::string_view year_text);

}  // namespace tal
