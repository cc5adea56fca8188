// Matching the bank's statement with the register: each statement line
// matched one to one with a register record, or proposed as a new record.
// Model tier: it works on the register records as bytes (the record area
// from the first register record, FFh for an empty position) and the
// register's year, changes nothing itself, and returns what the program is
// to do.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "amounts/balances.h"
#include "register/dates.h"
#include "register/record.h"
#include "statement/statement.h"

namespace tal {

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
  pending,          // not posted by the bank yet: never taken, told in the summary
  possible_match,   // outside the window, `record` has its amount, direction and a payee
                    // like its text: marked "X" only when the user takes it, never added
  by_hand,          // the user matched it to `record` in the review: marked "X", its Amount
                    // the bank's
};

// A proposal of this kind, when taken, marks its record "X" (and for all
// but a match gives it the bank's Amount).
constexpr bool marks_record(ProposalKind k) {
  return k == ProposalKind::match || k == ProposalKind::close_match ||
         k == ProposalKind::conflict || k == ProposalKind::possible_match ||
         k == ProposalKind::by_hand;
}

// Taken only by the user's own decision: never by --yes, nor ticked when
// the review opens.
constexpr bool users_to_take(ProposalKind k) {
  return k == ProposalKind::close_match || k == ProposalKind::conflict ||
         k == ProposalKind::possible_match;
}

struct Proposal {
  ProposalKind kind = ProposalKind::new_record;
  int record = -1;  // register record index from 0 (position = first + 69 * record)
  friend bool operator==(const Proposal&, const Proposal&) = default;
};

// The check number a line is matched by: its own, else one its name or
// memo writes ("CHECK 104", "CHECK #104", "CHK 104", "Check No. 104", any
// case, a whole word); none on money in, nor one of more digits than a
// record's Number holds, which no record can have as a check.
std::string line_check_number(const StatementLine& line);

// The records a line may be matched to by hand, the nearest first: those
// not marked "X", of the line's direction (money in for "DEP" and "CM"),
// that no other line holds (`held`, one flag a record); nearest in amount,
// then in date (a record without a date last), then the earlier record.
std::vector<int> hand_match_candidates(const StatementLine& line, std::span<const uint8_t> records,
                                       int year, const std::vector<bool>& held);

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
// many digits), in the same window, are a close match. A line without a
// check number left new is a possible match with an open record that none
// took, of its amount, whatever the date, whose Payee/Note is like the
// line's name (similar_payee()): the nearest date first.
std::vector<Proposal> match_statement(const Statement& statement, std::span<const uint8_t> records,
                                      int year);

}  // namespace tal
