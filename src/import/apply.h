// Applying an import: the records that accepted statement lines become,
// the payees proposed for the new ones, and the register afterwards.
// Model tier: it works on register records as bytes and on the statement
// and proposals given to it, and changes nothing itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/match.h"
#include "payees/payees.h"
#include "register/record.h"
#include "register/text.h"
#include "statement/statement.h"

namespace tal {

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
// `capacity` records, else the message, which names the /RC setting that
// makes room (or says that none does).
std::string capacity_error(int records, int adding, int capacity = kRecordCapacity);

// The register after an import: the records of `records`, the accepted
// matches marked "X", the accepted new lines appended in date order.
// `accepted` holds one flag per statement line (all proposals when empty);
// only match and new_record proposals are taken, and the others that mark a
// record (marks_record()) when their flag is given: the record's Amount
// becomes the bank's where they differ, marked "X".
// Nothing is taken when the new records pass `capacity`.
struct ImportResult {
  std::vector<uint8_t> records;  // the register records afterwards
  int matched = 0;               // matches, and possible matches and lines matched by hand taken
  int added = 0;
  int corrected = 0;  // close matches taken
  std::string error;  // the capacity message; `records` is then unchanged
};
ImportResult apply_import(std::span<const uint8_t> records, const Statement& statement,
                          std::span<const Proposal> proposals, std::span<const bool> accepted = {},
                          int capacity = kRecordCapacity);

// One payee proposal a statement line: for the lines proposed as new
// records, and the possible matches, which the user may make new.
using LinePayees = std::vector<std::optional<PayeeProposal>>;
LinePayees propose_line_payees(const PayeeMemory& memory, const Statement& statement,
                               std::span<const Proposal> proposals);

// The statement with the proposals put in its lines' payee and category,
// except the lines `bank_text` names (empty: none).
Statement with_line_payees(const Statement& statement, const LinePayees& payees,
                           const std::vector<bool>& bank_text = {});

}  // namespace tal
