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
    s += "ending " + id.substr(id.size() > 4 ? id.size() - 4 : 0);
  }
  return s;
}

std::string date_order_text(const Statement& statement) {
  if (statement.date_order != DateOrder::mdy && statement.date_order != DateOrder::dmy) return "";
  // A day above 12 reads one way only, and so did the file.
  for (const StatementLine& l : statement.lines)
    if (l.readable && l.date.day > 12) return "";
  return statement.date_order == DateOrder::mdy ? "month/day" : "day/month";
}

std::string beginning_text(const Statement& statement, const std::optional<int64_t>& before) {
  if (!statement.beginning_balance || !before || *statement.beginning_balance == *before) return "";
  return "the statement begins at " + cents_text(*statement.beginning_balance) +
         "; the register's cleared balance before it is " + cents_text(*before);
}

namespace {

std::string count_of(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// What keeps the statement from being reconciled.
std::vector<std::string> unsettled_reasons(const ImportSummary& s) {
  std::vector<std::string> out;
  if (!s.warning.empty()) out.push_back("nothing taken");
  if (s.close_matches > 0) out.push_back(count_of(s.close_matches, "close match", "close matches"));
  if (s.conflicts > 0) out.push_back(count_of(s.conflicts, "conflict", "conflicts"));
  if (s.possible_matches > 0)
    out.push_back(count_of(s.possible_matches, "possible match", "possible matches"));
  if (s.pending > 0) out.push_back(count_of(s.pending, "pending line", "pending lines"));
  if (s.last_year > 0) out.push_back(count_of(s.last_year, "line", "lines") + " of last year");
  if (!s.beginning.empty()) out.push_back("the beginning balance disagrees");
  if (s.difference && *s.difference != "0.00")
    out.push_back("the closing balance differs by " + *s.difference +
                  (s.end.empty() ? "" : " as of " + s.end));
  return out;
}

}  // namespace

ImportSummary summarize_import(const Statement& statement, std::span<const Proposal> proposals,
                               const ImportResult& result, const LinePayees& payees,
                               const std::optional<StatementCheck>& check) {
  ImportSummary s;
  s.lines_read = static_cast<int>(statement.lines.size());
  int year = 0;  // the register's: that of a line to be added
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
    if (i < statement.lines.size() && p.kind == ProposalKind::new_record)
      year = statement.lines[i].date.year;
    if (p.kind != ProposalKind::close_match || i >= statement.lines.size()) continue;
    ++s.close_matches;
    const auto at = static_cast<size_t>(p.record) * kRecordSize;
    if (p.record < 0 || at + kRecordSize > result.records.size()) continue;
    const uint8_t* r = result.records.data() + at;
    const StatementLine& l = statement.lines[i];
    s.close_lines.push_back(
        "line " + std::to_string(l.line) + ": " + cents_text(l.cents) + ", the record " +
        std::string(field_bytes(r, kNumber)) + " " + std::string(field_bytes(r, kMonth)) + "/" +
        std::string(field_bytes(r, kDay)) + " has " + std::string(field_bytes(r, kAmount)));
  }
  s.close_matches -= result.corrected;
  if (result.corrected > 0) s.close_lines.clear();  // taken in the review: not told by line
  s.matched = result.matched;
  s.added = result.added;
  s.cleared_balance = cleared_balance_text(result.records);
  const int64_t every = cleared_balance_cents(result.records);
  const int64_t as_of = check ? check->cleared_as_of : every;
  if (check) {
    s.end = check->end;
    for (size_t i = 0; i < proposals.size() && i < statement.lines.size(); ++i)
      s.last_year += proposals[i].kind == ProposalKind::outside_year &&
                     statement.lines[i].date.year == check->year - 1;
    s.last_year_fix = check->last_year_fix;
    if (as_of != every) s.as_of = check->end + " " + cents_text(as_of);
    s.beginning = beginning_text(statement, check->cleared_before);
    if (!s.beginning.empty())
      s.beginning +=
          ", a difference of " + cents_text(*statement.beginning_balance - *check->cleared_before);
  }
  if (statement.closing_balance) s.difference = cents_text(*statement.closing_balance - as_of);
  s.skipped = statement.skipped;
  s.date_order = date_order_text(statement);
  s.account = summary_account_text(statement.account);
  s.currency = statement.currency;
  const size_t before =
      result.records.size() -
      std::min(result.records.size(), static_cast<size_t>(result.added) * kRecordSize);
  if (year != 0 || statement.sign_may_be_missing)
    s.warning = no_match_warning(statement, proposals,
                                 std::span<const uint8_t>(result.records).first(before), year);
  s.unsettled = unsettled_reasons(s);
  return s;
}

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
    static_assert(std::size(kFrom) == kPayeeSources);
    std::string from;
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
  if (!s.as_of.empty()) line("Cleared as of:    ", s.as_of);
  if (s.difference) line("Difference:       ", *s.difference);
  if (!s.beginning.empty()) line("Beginning:        ", s.beginning);
  if (!s.warning.empty()) line("Warning:          ", s.warning);
  if (s.last_year > 0)
    line("Last year:        ", count_of(s.last_year, "line", "lines") +
                                   " of last year, none taken" +
                                   (s.last_year_fix.empty() ? "" : ": " + s.last_year_fix));
  std::string result;
  for (const std::string& r : s.unsettled) result += (result.empty() ? "" : "; ") + r;
  if (!result.empty()) {
    result = "NOT RECONCILED: " + result;
  } else if (s.difference) {
    result = "RECONCILED" + (s.end.empty() ? "" : " as of " + s.end);
  } else {
    result = "every line settled; the statement gives no closing balance";
  }
  line("Result:           ", result);
  return out;
}

}  // namespace tal
