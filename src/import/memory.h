// The statements remembered for a register: each import taken (and each
// reconcile that came to zero) with its account, its period, its beginning
// and closing balance when known, and the records it cleared, by a
// fingerprint of their bytes, so that no record field changes. From them,
// the cleared balance as of a statement's end: the register's cleared
// records less those that statements of a later period cleared. Model
// tier: it works on the memory file's text and on register records given
// to it; the program reads and writes the file beside the register.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/match.h"
#include "statement/statement.h"

namespace tal {

// A record as its bytes were when a statement took it; an empty position
// counts the same in memory and on the disk.
uint64_t record_fingerprint(const uint8_t* record);

// The day a statement begins or ends, as one number that sorts (20261231).
int date_key(const StatementDate& date);

// The statement's period: OFX DTSTART and DTEND (or LEDGERBAL's DTASOF for
// the end), otherwise its first and last posted line. Nothing for a
// statement without a readable line or period.
struct StatementPeriod {
  StatementDate from, to;
  friend bool operator==(const StatementPeriod&, const StatementPeriod&) = default;
};
std::optional<StatementPeriod> statement_period(const Statement& statement);

struct RememberedStatement {
  StatementPeriod period;
  std::string bank_id, account_id;   // the OFX account; empty for QIF, CSV, F3
  std::optional<int64_t> beginning;  // cents, when the statement gave it
  std::optional<int64_t> closing;
  int lines = 0;
  std::vector<uint64_t> cleared;  // the records it marked "X" or added
  std::vector<uint64_t> shown;    // the records it found marked "X" already
  friend bool operator==(const RememberedStatement&, const RememberedStatement&) = default;
};

struct StatementMemory {
  // The account the register's OFX statements are of; empty for none yet.
  std::string bank_id, account_id;
  std::vector<RememberedStatement> statements;  // in the order they were taken
  friend bool operator==(const StatementMemory&, const StatementMemory&) = default;
};

// The program's memory of the register's statements: as read beside it,
// and the statements taken since, written with the register's save.
struct StatementMemoryState {
  std::string path;  // the file, beside the register
  StatementMemory memory;
  size_t read = 0;       // statements read from the file; those behind were taken in this run
  bool changed = false;  // taken since, or the account tie
  bool damaged = false;  // the file did not read: it is kept as it is, never written
  std::vector<uint64_t> standing;  // standing_records() after the last change looked at
};

// The memory file read: what it holds, or (damaged) nothing and the line
// that does not read.
struct StatementMemoryRead {
  StatementMemory memory;
  std::string problem;  // "line 4: ..."; empty when the text reads
};
StatementMemoryRead parse_statement_memory(std::string_view text);
std::string format_statement_memory(const StatementMemory& memory);

// The cleared balance (cents) of `records` as of the day `to` (a date_key):
// every record marked "X", but those that only statements ending after it
// took.
int64_t cleared_as_of(std::span<const uint8_t> records, const StatementMemory& memory, int to);

// The register's cleared balance before a statement of `period` is taken
// (`records` as they are before it): the records marked "X" but those that
// only statements ending on its first day or later took, and those it
// finds cleared already (its `proposals`' already_cleared ones).
int64_t cleared_before(std::span<const uint8_t> records, const StatementMemory& memory,
                       const StatementPeriod& period, std::span<const Proposal> proposals);

// The statement as it is remembered once taken: `before` the register's
// records before the import, `after` those after it, `taken` one flag a
// line (empty: all). The records its taken proposals marked or added, and
// those it found cleared, by their fingerprints in `after`.
RememberedStatement remember_statement(const Statement& statement,
                                       std::span<const Proposal> proposals,
                                       std::span<const bool> taken, std::span<const uint8_t> before,
                                       std::span<const uint8_t> after);

// Whether a statement taken in this run still stands in `records`: one of
// the records it marked or added is there as it left it, or it changed
// none (F4 may have taken the import back).
bool still_taken(const RememberedStatement& s, std::span<const uint8_t> records);

// The fingerprints of the records of `records` that a remembered statement
// took, sorted.
std::vector<uint64_t> standing_records(std::span<const uint8_t> records,
                                       const StatementMemory& memory);
// The first statement to take a record of `before` (standing_records())
// that `after` no longer holds as it was: changed in its Amount or Mark, or
// deleted. None when every one stands.
const RememberedStatement* statement_left(std::span<const uint64_t> before,
                                          std::span<const uint64_t> after,
                                          const StatementMemory& memory);

// Whether the register still agrees with the last statement that gave a
// closing balance: its cleared balance as of that statement's end less the
// closing balance, and how many of the records the statement took are no
// longer there as they were.
struct StatementStanding {
  const RememberedStatement* statement = nullptr;  // none: no such statement
  int64_t difference = 0;                          // closing less cleared as of its end
  int gone = 0;
};
StatementStanding last_standing(std::span<const uint8_t> records, const StatementMemory& memory);

// Why the year's last statement seems not to be in yet, for --new-year:
// "no statement remembered reaches past 12/24", "3 December records are
// not cleared", joined by "; "; empty when it is in, and for a register
// without remembered statements.
std::string year_end_gaps(std::span<const uint8_t> records, const StatementMemory& memory,
                          int year);

// The statement of the latest period (the later taken of two that end on
// the same day); none without statements.
const RememberedStatement* last_statement(const StatementMemory& memory);

// "10/01-10/31" as a period is told.
std::string period_text(const StatementPeriod& period);

// The remembered statements as `tal --statements` prints them, one a line
// (period, account, beginning and closing balance, lines, whether the
// register still agrees), or as CSV with a header row.
std::string statements_text(const StatementMemory& memory, std::span<const uint8_t> records);
std::string statements_csv(const StatementMemory& memory, std::span<const uint8_t> records);

}  // namespace tal
