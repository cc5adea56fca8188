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

// The check number a line is matched by: its own, else one its name or
// memo writes ("CHECK 104", "CHECK #104", "CHK 104", "Check No. 104", any
// case, a whole word); none on money in, nor one of more digits than a
// record's Number holds, which no record can have as a check.
std::string line_check_number(const StatementLine& line);

// An amount as a record's Amount holds it: "112.65", "0.05" (sign left out).
std::string amount_text(int64_t cents);

// One proposal per statement line, in the statement's order. `records`
// holds the register records (a multiple of 69 bytes). A line with a check
// number takes a check of that number and amount, whatever its date; any
// other line a record of its amount in the window (a check up to 60 days
// before the line, anything else 10 days either way). Records marked "X"
// or not, one assignment: the nearest date first, then the earlier record,
// then the earlier line; a line that ends on a record marked "X" is
// already cleared. A line without a check number that no record of its amount could take, and a
// record not marked "X" that none took, whose Amount is the line's but for
// a typing slip (one digit changed, two neighbouring digits swapped, as
// many digits), in the same window, are a close match.
std::vector<Proposal> match_statement(const Statement& statement, std::span<const uint8_t> records,
                                      int year);

// The record a statement line becomes: Number its check number, else "DEP"
// for money in and "DM" for money out; Month and Day of its date; Payee/Note
// and Memo from its name and memo, cut to their widths, characters the
// register cannot hold replaced by "?"; Category empty; Amount its absolute
// value with two decimals; Mark "X". Nothing for an amount above 9999999.99.
// A line with the user's payee has it and its category in place of the
// name, and the name in the Memo when the line has no memo.
std::optional<RecordBytes> record_for_line(const StatementLine& line);

// The records for the given statement lines, in date order (statement
// order within a day), to go at the end of the register.
std::vector<RecordBytes> records_for_lines(const Statement& statement, std::span<const int> lines);

// Empty when `adding` records fit behind `records` in a register of
// `capacity`, else the message, which names the /RC setting that makes
// room (or says that none does).
std::string capacity_error(int records, int adding, int capacity = kRecordCapacity);

// The register after an import: the records of `records`, the accepted
// matches marked "X", the accepted new lines appended in date order.
// `accepted` holds one flag per statement line (all proposals when empty);
// only match and new_record proposals are taken, and a close_match one when
// its flag is given: the record's Amount becomes the bank's, marked "X".
struct ImportResult {
  std::vector<uint8_t> records;  // the register records afterwards
  int matched = 0;
  int added = 0;
  int corrected = 0;  // close matches taken
  std::string error;  // the capacity message; `records` is then unchanged
};
ImportResult apply_import(std::span<const uint8_t> records, const Statement& statement,
                          std::span<const Proposal> proposals, std::span<const bool> accepted = {},
                          int capacity = kRecordCapacity);

// The cleared balance, as B shows it ("-17.25"), and in cents.
std::string cleared_balance_text(std::span<const uint8_t> records);
int64_t cleared_balance_cents(std::span<const uint8_t> records);
// Cents as the balances write them: "-17.25", "0.00".
std::string cents_text(int64_t cents);

// "CHECKING ending 6789": the account's type and the last four characters
// of its ACCTID, as far as the statement gives them; empty for none.
std::string account_text(const StatementAccount& account);

// "month/day" or "day/month" when the statement's numeric dates could each
// be read either way and were read in that order; empty otherwise.
std::string date_order_text(const Statement& statement);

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
  int close_matches = 0;                  // left for the user
  std::vector<std::string> close_lines;   // "line 14: -112.56, the record DM 1/18 has 112.65"
  std::vector<SkippedRow> skipped;        // rows that hold no transaction
  std::string date_order;                 // date_order_text()
  std::string account;                    // account_text()
  std::string currency;
  std::string warning;  // no_match_warning()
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
// "CHECKS.26" gives "CHECKS.25", "CHECKS.00" gives "CHECKS.99".
std::string last_year_name(std::string_view name);
NewYear new_year_register(std::span<const uint8_t> records, std::string_view name,
                          std::string_view year_text);

}  // namespace tal
