/*
 * Boils the outcome of an import down to counts and short texts, then lays those out as labelled
 * lines. summarize_import() walks the proposals by index beside the statement's lines, tallies
 * them by kind, and takes its totals and balances from the result, whose records already hold the
 * import. Two small helpers word the account and the date order for it. summary_text() works from
 * the filled struct alone, so whatever is to be printed has to be settled before it runs.
 */
#include "import/summary.h"

#include <algorithm>
#include <numeric>

#include "amounts/balances.h"
#include "import/accounts.h"
#include "register/text.h"

namespace tal {

std::string summary_account_text(const StatementAccount& account) {
  std::string s = account.type;
  if (!account.account_id.empty()) {
    const std::string& id = account.account_id;
    if (!s.empty()) s += ' ';
    // Nine characters, "123456789", are cut from position 5 and give "6789"; an id of four
    // characters or fewer is told whole.
    s += "ending " + id.substr(id.size() > 4 ? id.size() - 4 : 0);
  }
  return s;
}

std::string date_order_text(const Statement& statement) {
  if (statement.date_order != DateOrder::mdy && statement.date_order != DateOrder::dmy) return "";
  // A day above 12 reads one way only, and so did the file.
  for (const StatementLine& l : statement.lines)
    if (l.readable && l.date.day > 12) return "";
  // Also reached when no line is readable, as then no day speaks against the order.
  return statement.date_order == DateOrder::mdy ? "month/day" : "day/month";
}

ImportSummary summarize_import(const Statement& statement, std::span<const Proposal> proposals,
                               const ImportResult& result, const LinePayees& payees) {
  ImportSummary s;
  s.lines_read = static_cast<int>(statement.lines.size());
  int year = 0;  // the register's: that of a line to be added
  // Proposal i, line i and payees[i] belong together. `payees` is empty by default, and then none
  // count as filled in.
  for (size_t i = 0; i < proposals.size(); ++i) {
    const Proposal& p = proposals[i];
    s.already_cleared += p.kind == ProposalKind::already_cleared;
    s.conflicts += p.kind == ProposalKind::conflict;
    s.outside_year += p.kind == ProposalKind::outside_year;
    s.unreadable += p.kind == ProposalKind::unreadable;
    s.duplicates += p.kind == ProposalKind::duplicate;
    s.pending += p.kind == ProposalKind::pending;
    s.possible_matches += p.kind == ProposalKind::possible_match;
    // --yes adds every new line a record can hold, each with its payee.
    if (p.kind == ProposalKind::new_record && i < payees.size() && payees[i] && result.added > 0 &&
        record_for_line(statement.lines[i]))
      ++s.payees_filled[static_cast<size_t>(payees[i]->source)];
    // The last new line wins; without one `year` stays 0, which the warning below tests for.
    if (i < statement.lines.size() && p.kind == ProposalKind::new_record)
      year = statement.lines[i].date.year;
    // Only close matches go on from here, so tallies for other kinds have to stand above this
    // line.
    if (p.kind != ProposalKind::close_match || i >= statement.lines.size()) continue;
    ++s.close_matches;
    // A negative p.record gives a meaningless offset here; the next line tests the sign first, so
    // it is never used. A match whose record can't be shown still counts in close_matches.
    const auto at = static_cast<size_t>(p.record) * kRecordSize;
    if (p.record < 0 || at + kRecordSize > result.records.size()) continue;
    const uint8_t* r = result.records.data() + at;
    const StatementLine& l = statement.lines[i];
    s.close_lines.push_back(
        "line " + std::to_string(l.line) + ": " + cents_text(l.cents) + ", the record " +
        std::string(field_bytes(r, kNumber)) + " " + std::string(field_bytes(r, kMonth)) + "/" +
        std::string(field_bytes(r, kDay)) + " has " + std::string(field_bytes(r, kAmount)));
  }
  // Corrected ones are no longer left for the user: three close matches with one corrected leave
  // two, told as a count only.
  s.close_matches -= result.corrected;
  if (result.corrected > 0) s.close_lines.clear();  // taken in the review: not told by line
  s.matched = result.matched;
  s.added = result.added;
  s.cleared_balance = cleared_balance_text(result.records);
  // Stays unset without a closing balance. Closing at 100000 cents with 98765 cleared gives 1235.
  if (statement.closing_balance)
    s.difference = cents_text(*statement.closing_balance - cleared_balance_cents(result.records));
  s.skipped = statement.skipped;
  s.date_order = date_order_text(statement);
  s.account = summary_account_text(statement.account);
  s.currency = statement.currency;
  // The size of the register without the added records, which stand at its end: 12 records with 2
  // added leave the first 10. The min() keeps the unsigned subtraction from wrapping.
  const size_t before =
      result.records.size() -
      std::min(result.records.size(), static_cast<size_t>(result.added) * kRecordSize);
  // `year` may still be 0 here, when only a possibly missing sign calls for the check.
  if (year != 0 || statement.sign_may_be_missing)
    s.warning = no_match_warning(statement, proposals,
                                 std::span<const uint8_t>(result.records).first(before), year);
  return s;
}

// Labels are padded to 18 characters so that the values line up; a new label must keep that width.
// Counts printed without a condition show even at 0.
std::string summary_text(const ImportSummary& s) {
  std::string out;
  auto line = [&out](std::string_view label, const std::string& value) {
    out += std::string(label) + value + "\n";
  };
  if (!s.account.empty()) line("Account:          ", s.account);
  if (!s.currency.empty()) line("Currency:         ", s.currency);
  if (!s.date_order.empty()) line("Date order:       ", s.date_order);
  line("Lines read:       ", std::to_string(s.lines_read));
  line("Matched:          ", std::to_string(s.matched));
  line("Already cleared:  ", std::to_string(s.already_cleared));
  line("Added:            ", std::to_string(s.added));
  if (s.close_matches > 0) {
    line("Close matches:    ",
         std::to_string(s.close_matches) + ", left for you (tal --import without --yes)");
    for (const std::string& c : s.close_lines) line("  ", c);
  }
  if (s.possible_matches > 0)
    line("Possible matches: ",
         std::to_string(s.possible_matches) + ", left for you (tal --import without --yes)");
  const int filled = std::accumulate(s.payees_filled.begin(), s.payees_filled.end(), 0);
  if (filled > 0) {
    // In PayeeSource's order.
    constexpr std::string_view kFrom[] = {"rules", "learned", "this year", "last year"};
    // Stops the build when a source is added without a name here; it can't catch names in the
    // wrong order.
    static_assert(std::size(kFrom) == kPayeeSources);
    std::string from;
    // Sources with no payees are listed too: "4 (rules 3, learned 1, this year 0, last year 0)".
    for (size_t k = 0; k < kPayeeSources; ++k)
      from += (k ? ", " : "") + std::string(kFrom[k]) + " " + std::to_string(s.payees_filled[k]);
    line("Payees filled in: ", std::to_string(filled) + " (" + from + ")");
  }
  line("Conflicts:        ", std::to_string(s.conflicts));
  line("Outside the year: ", std::to_string(s.outside_year));
  if (s.unreadable > 0) line("Unreadable:       ", std::to_string(s.unreadable));
  if (s.duplicates > 0) line("Duplicates:       ", std::to_string(s.duplicates));
  if (s.pending > 0) line("Pending:          ", std::to_string(s.pending) + ", not posted yet");
  if (!s.skipped.empty()) {
    line("Skipped rows:     ", std::to_string(s.skipped.size()));
    for (const SkippedRow& r : s.skipped)
      line("  ", "line " + std::to_string(r.line) + ": " + r.text);
  }
  line("Cleared balance:  ", s.cleared_balance);
  // Tests whether there is a value, not its size, so a difference of zero is printed as well.
  if (s.difference) line("Difference:       ", *s.difference);
  if (!s.warning.empty()) line("Warning:          ", s.warning);
  return out;
}

}  // namespace tal
