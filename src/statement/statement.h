// The bank's statement: reading it from the file the bank hands out (OFX 1
// in SGML, OFX 2 in XML, QFX, QIF, CSV), the format told from the content.
// Model tier: it is given the file's bytes, knows nothing of the screen or
// the program, and returns every failure as a message that names the file
// and the line (or the OFX element).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

enum class StatementFormat { ofx1, ofx2, qif, csv };

// A calendar date as the statement wrote it.
struct StatementDate {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const StatementDate&, const StatementDate&) = default;
};

// One transaction of the statement. A line that the reader could not make
// sense of (no date, no amount, a QIF entry cut short) is kept, unreadable,
// so that the review can show it: `problem` says why.
struct StatementLine {
  int line = 0;          // the text line where it starts, from 1
  bool readable = true;  // date and amount are valid
  std::string problem;   // for an unreadable line: what is wrong
  StatementDate date;
  int64_t cents = 0;         // signed: money in is positive
  std::string check_number;  // digits, leading zeros removed; empty for none
  std::string name;          // payee or description, as the statement gives it
  std::string memo;
  std::string fitid;  // the OFX transaction id; empty for other formats
  // An earlier line of the file has the same FITID, date, amount and text.
  bool duplicate = false;
  // OFX ORIGCURRENCY: the currency the dollar amount was changed from.
  std::string original_currency;
  // Not yet posted by the bank (a CSV row marked Pending, or without the
  // balance the other rows have): never taken, nor in the closing balance.
  bool pending = false;
  // The user's payee and category for the line, when the program found
  // them (payees/): the record it becomes holds them in place of the name,
  // and the name in its Memo when the line has no memo. Empty: the name.
  std::string payee;
  std::string category;
};

// The account a statement is of, as OFX names it; empty for QIF and CSV.
struct StatementAccount {
  std::string type;        // ACCTTYPE: CHECKING, SAVINGS, MONEYMRKT, CREDITLINE
  std::string bank_id;     // BANKID
  std::string account_id;  // ACCTID
  friend bool operator==(const StatementAccount&, const StatementAccount&) = default;
};

// A row of a CSV statement that holds no transaction (a beginning balance,
// a summary block): left out, and told with its line.
struct SkippedRow {
  int line = 0;
  std::string text;  // the row as read, cut to a readable length
};

// The order of a numeric date's parts. `automatic` reads ISO dates as they
// are and tells month/day from day/month by the values across the file.
enum class DateOrder { automatic, ymd, mdy, dmy };

// The most transactions a statement may hold: a register holds 900 records
// a year, so a longer file is not the statement of its account.
inline constexpr size_t kMostStatementLines = 10000;

struct Statement {
  StatementFormat format = StatementFormat::csv;
  std::vector<StatementLine> lines;
  std::optional<int64_t> closing_balance;  // cents; OFX LEDGERBAL, a CSV balance column
  StatementAccount account;
  std::string currency;                         // OFX CURDEF ("USD"); empty when not given
  DateOrder date_order = DateOrder::automatic;  // the order its numeric dates were read in
  std::vector<SkippedRow> skipped;
  // What the user should know before taking the lines (the bank gave one
  // FITID to lines that differ); empty when nothing.
  std::string warning;
  // A CSV of one unsigned amount column and three lines or more, all of
  // them money in: its withdrawals may have lost their sign, so nothing of
  // it is taken unseen.
  bool sign_may_be_missing = false;
};

// CSV columns, each a header name (case ignored) or a column number from 1;
// empty for "find it from the header row".
struct CsvColumns {
  std::string date;
  std::string amount;
  std::string debit;   // money out, when there is no amount column
  std::string credit;  // money in
  std::string name;
  std::string memo;
  std::string check_number;
  std::string sign;  // the direction of an unsigned amount: DEBIT/CREDIT, DR/CR, ...
};

struct StatementOptions {
  DateOrder date_order = DateOrder::automatic;
  std::optional<CsvColumns> csv_columns;
};

// A statement, or the message that says why there is none.
struct StatementRead {
  std::optional<Statement> statement;
  std::string error;  // "FILE: line 12: ..." when there is no statement
};

// The most bytes a statement file may hold; a bigger file is not a bank's
// statement (a caller reads at most one byte more, to tell).
inline constexpr size_t kLargestStatementFile = 64u << 20;

class StatementParsers;  // statement/parsers.h

// Reads the statement in `bytes`, its format told from the bytes; `name` is
// how messages name the file. CSV and OFX 2 are read by the parsers handed in.
StatementRead read_statement(std::string_view bytes, std::string_view name,
                             StatementParsers& parsers, const StatementOptions& options = {});

// "NAME: line 12: no amount" for the first unreadable line, for a caller
// that takes no statement with one (`--yes`); empty when every line reads.
std::string unreadable_error(const Statement& statement, std::string_view name);

// The readers on the file's bytes. OFX and QFX are refused for a credit
// card or an investment account, or in a currency other than US dollars;
// QIF for a credit card.
std::optional<StatementFormat> statement_format(std::string_view bytes);
StatementRead read_ofx(std::string_view bytes, std::string_view name, StatementParsers& parsers);
StatementRead read_qif(std::string_view bytes, std::string_view name,
                       const StatementOptions& options = {});
StatementRead read_csv(std::string_view bytes, std::string_view name, StatementParsers& parsers,
                       const StatementOptions& options = {});

// The command line's forms: `--date-format ymd|mdy|dmy` (also "y-m-d",
// "m/d/y", "d/m/y"), and `--csv-columns date=Posted,amount=4,name=Payee`
// with the keys date, amount, debit, credit, name, memo, check, sign.
std::optional<DateOrder> parse_date_order(std::string_view text);
std::optional<CsvColumns> parse_csv_columns(std::string_view text);

// Text pieces the readers share, here to be tested on their own.
// An amount as banks write it: "1,234.56", "$12.00", "-5", "(7.25)",
// "12,50", "1.234,56", "12.00-", "+3", "12.00 DR"; nothing when it is none.
std::optional<int64_t> parse_amount(std::string_view text);

}  // namespace tal
