// The summary of an import, as `tal --import --yes` prints it. Model tier:
// it works on the statement, the proposals and the register afterwards.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/apply.h"
#include "import/match.h"
#include "statement/statement.h"

namespace tal {

// "CHECKING ending 6789", as the summary names the account (the review's
// title names it by account_text()): its type and the last four characters
// of its ACCTID, as far as the statement gives them; empty for none.
std::string summary_account_text(const StatementAccount& account);

// "month/day" or "day/month" when the statement's numeric dates could each
// be read either way and were read in that order; empty otherwise.
std::string date_order_text(const Statement& statement);

// The statement's balances against the register's as of its period.
struct StatementCheck {
  std::string end;                        // "10/31": the statement's last day
  int64_t cleared_as_of = 0;              // the register's cleared balance then, after the import
  std::optional<int64_t> cleared_before;  // before the statement, when it gives a beginning
  int year = 0;                           // the register's
  // The command that takes lines of the year before: the import into last
  // year's register.
  std::string last_year_fix;
};

// "the statement begins at 7317.65; the register's cleared balance before
// it is 7310.50", when the two differ; empty otherwise.
std::string beginning_text(const Statement& statement, const std::optional<int64_t>& before);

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
  int pending = 0;                        // lines the bank has not posted yet
  std::string cleared_balance;            // after the import, as B shows it
  std::optional<std::string> difference;  // closing balance less cleared balance
  int possible_matches = 0;               // left for the user
  // The payees filled in on the records added, by where they came from
  // (PayeeSource: rules, learned, this year's register, last year's).
  std::array<int, kPayeeSources> payees_filled{};
  int close_matches = 0;                 // left for the user
  std::vector<std::string> close_lines;  // "line 14: -112.56, the record DM 1/18 has 112.65"
  std::vector<SkippedRow> skipped;       // rows that hold no transaction
  std::string date_order;                // date_order_text()
  std::string account;                   // summary_account_text()
  std::string currency;
  std::string warning;    // no_match_warning(): a sign missing, another account's statement
  std::string as_of;      // "10/31 1159.07": the cleared balance as of the end, when not B's
  std::string beginning;  // beginning_text() and the difference
  std::string end;        // the statement's last day, "10/31"
  int last_year = 0;      // lines of the year before the register's: never taken
  std::string last_year_fix;
  // Why the statement is not reconciled: lines left for the user, a
  // difference, a beginning that disagrees; empty when it is.
  std::vector<std::string> unsettled;
};
// `payees` the payee proposed for each line, as --yes fills them in (none:
// no payees filled in). Without a check, the closing balance is compared
// with every record marked "X".
ImportSummary summarize_import(const Statement& statement, std::span<const Proposal> proposals,
                               const ImportResult& result, const LinePayees& payees = {},
                               const std::optional<StatementCheck>& check = std::nullopt);
// The summary as lines of text, each ending in "\n"; the last says
// whether the statement is reconciled, or what keeps it from that.
std::string summary_text(const ImportSummary& summary);

}  // namespace tal
