// CSV as banks export it, read as a stream by the CSV parser the reader is
// handed: a header row names the columns (found by the names banks use, or
// named on the command line), one row per transaction after it, each taken
// as it is read.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "register/dates.h"
#include "register/text.h"
#include "statement/parse.h"
#include "statement/parsers.h"
#include "statement/statement.h"

namespace tal {

using namespace statement_parse;

namespace {

enum Column {
  kDate,
  kAmount,
  kDebit,
  kCredit,
  kName,
  kMemo,
  kCheck,
  kSign,     // the direction of an unsigned amount
  kStatus,   // may say "Pending"
  kDetails,  // the same
  kColumns
};

struct HeaderName {
  Column column;
  std::string_view name;  // upper case
  bool exact;             // the whole cell, else a part of it
};

// Header names, best first within each column.
constexpr HeaderName kHeaderNames[] = {
    {kDate, "DATE", true},              // most banks
    {kDate, "POSTING DATE", true},      // the day the bank booked it, before the day of the sale
    {kDate, "POSTED DATE", true},       // the same, as card issuers name it
    {kDate, "POST DATE", true},         // the same, shorter
    {kDate, "BOOKING DATE", true},      // the same, as European banks name it
    {kDate, "TRANSACTION DATE", true},  // the day of the sale
    {kDate, "DATE", false},             // any other date column: "Value Date"
    {kAmount, "AMOUNT", true},          // one signed column
    {kAmount, "TRANSACTION AMOUNT", true},     // the same, longer
    {kAmount, "AMT", true},                    // the same, shorter
    {kAmount, "AMOUNT", false},                // "Amount (USD)"
    {kDebit, "DEBIT", true},                   // money out, in a column of its own
    {kDebit, "DEBITS", true},                  // the same, as some banks write it
    {kDebit, "WITHDRAWAL", true},              // the same, as some banks write it
    {kDebit, "WITHDRAWALS", true},             // the same, as some banks write it
    {kDebit, "MONEY OUT", true},               // British banks
    {kDebit, "PAID OUT", true},                // British banks
    {kDebit, "DEBIT AMOUNT", true},            // the same, as some banks write it
    {kCredit, "CREDIT", true},                 // money in, in a column of its own
    {kCredit, "CREDITS", true},                // the same, as some banks write it
    {kCredit, "DEPOSIT", true},                // the same, as some banks write it
    {kCredit, "DEPOSITS", true},               // the same, as some banks write it
    {kCredit, "MONEY IN", true},               // British banks
    {kCredit, "PAID IN", true},                // British banks
    {kCredit, "CREDIT AMOUNT", true},          // the same, as some banks write it
    {kName, "PAYEE", true},                    // the payee before a description
    {kName, "NAME", true},                     // the same, as some banks write it
    {kName, "DESCRIPTION", true},              // the same, as some banks write it
    {kName, "TRANSACTION DESCRIPTION", true},  // the same, as some banks write it
    {kName, "NARRATIVE", true},                // British banks
    {kName, "DESCRIPTION", false},             // "Original Description"
    {kName, "PAYEE", false},                   // "Payee Name"
    {kMemo, "MEMO", true},                     // the same, as some banks write it
    {kMemo, "NOTES", true},                    // the same, as some banks write it
    {kMemo, "NOTE", true},                     // the same, as some banks write it
    {kMemo, "MEMO", false},                    // "Memo/Notes"
    {kCheck, "CHECK NUMBER", true},            // the same, as some banks write it
    {kCheck, "CHECK #", true},                 // the same, as some banks write it
    {kCheck, "CHECK NO", true},                // the same, as some banks write it
    {kCheck, "CHECK NO.", true},               // the same, as some banks write it
    {kCheck, "CHEQUE NUMBER", true},           // the same, as some banks write it
    {kCheck, "CHECK SERIAL NUMBER", true},     // the same, as some banks write it
    {kCheck, "CHECK OR SLIP #", true},         // checks and deposit slips together
    {kCheck, "SERIAL", true},                  // the same, shorter
    {kCheck, "NUM", true},                     // as Quicken names it
    {kCheck, "NUMBER", true},                  // the same, as some banks write it
    {kCheck, "CHECK", false},                  // "Check Nbr"
    {kCheck, "CHEQUE", false},                 // "Cheque No."
    {kSign, "TYPE", true},                     // DEBIT or CREDIT beside an unsigned amount
    {kSign, "TRANSACTION TYPE", true},         // the same, longer
    {kSign, "CREDIT DEBIT INDICATOR", true},   // the same, as ISO 20022 exports name it
    {kSign, "DEBIT/CREDIT", true},             // the same, as some banks write it
    {kSign, "CREDIT/DEBIT", true},             // the same, the other way round
    {kSign, "DR/CR", true},                    // the same, shorter
    {kSign, "CR/DR", true},                    // the same, the other way round
    {kStatus, "STATUS", true},                 // "Posted" or "Pending"
    {kStatus, "TRANSACTION STATUS", true},     // the same, longer
    {kDetails, "DETAILS", true},               // the kind of line, or "Pending"
};

// Balance columns: the balance after each line, the last the closing one.
// Never "Available Balance", which holds back the pending lines and so is
// not the ledger.
constexpr std::string_view kBalanceNames[] = {
    "BALANCE",          // most banks
    "RUNNING BALANCE",  // the same, as some banks write it
    "RUNNING BAL.",     // the same, shorter
    "RUNNING BAL",      // the same, without the point
    "LEDGER BALANCE",   // the same, as some banks write it
    "LEDGER BAL.",      // the same, shorter
    "LEDGER BAL",       // the same, without the point
    "BALANCE ($)",      // the same, with its currency
    "CURRENT BALANCE",  // the same, as some banks write it
};
static_assert(std::size(kBalanceNames) == 9);

// The words of a sign column, upper case, and the direction each gives.
struct SignWord {
  std::string_view word;
  int direction;  // 1 money in, -1 money out
};
constexpr SignWord kSignWords[] = {
    {"DEBIT", -1},       // most banks
    {"DR", -1},          // the same, shorter
    {"D", -1},           // the same, one letter
    {"DBIT", -1},        // ISO 20022
    {"WITHDRAWAL", -1},  // as some banks write it
    {"CREDIT", 1},       // most banks
    {"CR", 1},           // the same, shorter
    {"C", 1},            // the same, one letter
    {"CRDT", 1},         // ISO 20022
    {"DEPOSIT", 1},      // as some banks write it
};
static_assert(std::size(kSignWords) == 10);

// What a status, details or sign cell says of a line not yet posted.
constexpr std::string_view kPendingWord = "PENDING";

// What a row holding a balance instead of a transaction begins with, upper case.
constexpr std::string_view kBalanceRows[] = {
    "BEGINNING BALANCE",  // the balance the period starts from
    "OPENING BALANCE",    // the same, as British banks write it
    "STARTING BALANCE",   // the same, as some banks write it
    "PREVIOUS BALANCE",   // the same, as card issuers write it
    "BALANCE FORWARD",    // the same, as older statements write it
    // The rows above give the beginning balance.
    "ENDING BALANCE",   // the balance the period ends with
    "CLOSING BALANCE",  // the same, as British banks write it
};
static_assert(std::size(kBalanceRows) == 7);
constexpr size_t kBeginningRows = 5;

using Columns = std::array<int, kColumns>;  // column index from 0, -1 for none

struct Row {
  int line = 0;      // the line it starts on, from 1
  size_t start = 0;  // where that line starts in the bytes
  std::vector<std::string> cells;
};

// Takes each row as the parser completes it; false stops the reading.
class RowSink {
 public:
  virtual bool take(const Row& row) = 0;

 protected:
  ~RowSink() = default;
};

// The reading loop: the bytes fed to the parser a line at a time, so that
// each row knows where it starts, and each row handed on as it ends.
class RowReader final : public CsvHandler {
 public:
  explicit RowReader(RowSink& sink) : sink_(sink) {}

  // "" or the parser's error, at its line.
  std::string read(std::string_view bytes, CsvParser& parser, const std::string& where) {
    size_t at = 0;
    while (at < bytes.size() && !stopped_) {
      size_t end = bytes.find('\n', at);
      end = end == std::string_view::npos ? bytes.size() : end + 1;
      ++line_;
      line_start_ = at;
      if (!parser.feed(bytes.substr(at, end - at), *this))
        return at_line(where, line_) + parser.error();
      at = end;
    }
    if (!stopped_) parser.finish(*this);
    return {};
  }

  void field(std::string_view text) override {
    begin_row();
    row_.cells.emplace_back(text);
  }
  void row_end() override {
    begin_row();
    if (!stopped_) stopped_ = !sink_.take(row_);
    row_.cells.clear();
    started_ = false;
  }

 private:
  void begin_row() {
    if (started_) return;
    row_.line = line_;
    row_.start = line_start_;
    started_ = true;
  }

  RowSink& sink_;
  Row row_;
  int line_ = 0;
  size_t line_start_ = 0;
  bool started_ = false;
  bool stopped_ = false;
};

// The delimiter the first line uses most: ",", ";" or a tab.
unsigned char delimiter(std::string_view bytes) {
  std::string_view first = bytes.substr(0, bytes.find('\n'));
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : first) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas) return '\t';
  return ',';
}

bool is_balance_name(std::string_view upper_cell) {
  return std::find(std::begin(kBalanceNames), std::end(kBalanceNames), upper_cell) !=
         std::end(kBalanceNames);
}

// Columns from a header row by the names banks use.
Columns columns_from_header(const Row& header) {
  Columns found;
  std::array<size_t, kColumns> rank;
  found.fill(-1);
  rank.fill(2 * std::size(kHeaderNames));
  for (size_t i = 0; i < header.cells.size(); ++i) {
    std::string cell = ascii_upper(trim(header.cells[i]));
    if (cell.find("BALANCE") != std::string::npos || is_balance_name(cell)) continue;
    // A name that is the whole cell before one that is a part of it.
    size_t best = 2 * std::size(kHeaderNames);
    for (size_t k = 0; k < std::size(kHeaderNames); ++k) {
      const HeaderName& h = kHeaderNames[k];
      if (h.exact ? cell == h.name : cell.find(h.name) != std::string::npos)
        best = std::min(best, h.exact ? k : k + std::size(kHeaderNames));
    }
    if (best == 2 * std::size(kHeaderNames)) continue;
    const Column column = kHeaderNames[best % std::size(kHeaderNames)].column;
    if (best < rank[column]) {
      rank[column] = best;
      found[column] = static_cast<int>(i);
    }
  }
  return found;
}

// A column named on the command line: a number from 1, or a header name.
int named_column(const std::string& named, const Row& header) {
  if (named.empty()) return -1;
  bool number = named.size() <= 4;
  for (char c : named) number = number && c >= '0' && c <= '9';
  if (number) return std::stoi(named) - 1;
  std::string want = ascii_upper(named);
  for (size_t i = 0; i < header.cells.size(); ++i)
    if (ascii_upper(trim(header.cells[i])) == want) return static_cast<int>(i);
  return -2;  // named, not there
}

bool usable(const Columns& c) {
  return c[kDate] >= 0 && (c[kAmount] >= 0 || c[kDebit] >= 0 || c[kCredit] >= 0);
}

std::string_view cell(const Row& r, int column) {
  if (column < 0 || static_cast<size_t>(column) >= r.cells.size()) return {};
  return trim(r.cells[column]);
}

int balance_column(const Row& header) {
  for (size_t i = 0; i < header.cells.size(); ++i)
    if (is_balance_name(ascii_upper(trim(header.cells[i])))) return static_cast<int>(i);
  return -1;
}

// The direction a sign cell gives, 0 for none ("Dr." as "DR").
int sign_direction(std::string_view text) {
  std::string word = ascii_upper(trim(text));
  if (!word.empty() && word.back() == '.') word.pop_back();
  for (const SignWord& w : kSignWords)
    if (word == w.word) return w.direction;
  return 0;
}

bool says_pending(std::string_view text) {
  return ascii_upper(trim(text)) == kPendingWord;
}

bool has_digit(std::string_view s) {
  return s.find_first_of("0123456789") != std::string_view::npos;
}

// A row that holds no transaction: a balance of the account (named in its
// first cell, its date or its description), a label in the date column
// ("Total", "Summary"), or a row without a date or an amount.
bool holds_no_transaction(const Row& r, const Columns& columns) {
  for (int column : {0, columns[kDate], columns[kName]}) {
    const std::string u = ascii_upper(cell(r, column));
    for (std::string_view start : kBalanceRows)
      if (u.starts_with(start)) return true;
  }
  const std::string_view date = cell(r, columns[kDate]);
  if (!date.empty()) return !has_digit(date);
  for (Column c : {kAmount, kDebit, kCredit})
    if (!cell(r, columns[c]).empty()) return false;
  return true;
}

// The text of the line that starts at `start`, without its line end.
std::string_view line_text(std::string_view bytes, size_t start) {
  size_t end = bytes.find('\n', start);
  if (end == std::string_view::npos) end = bytes.size();
  std::string_view text = bytes.substr(start, end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// What a transaction row says beside its line.
struct RowFacts {
  std::string balance;  // its balance cell
  std::string sign;     // its sign cell
  bool marked_pending = false;
};

// The posted line that ends the statement by date (the first of its day
// when the statement lists the newest first), or with `first` the one that
// begins it (the last of its day then); the lines' count for none.
size_t edge_line(const Statement& s, bool first_line) {
  const StatementLine* first = nullptr;
  const StatementLine* last = nullptr;
  for (const StatementLine& l : s.lines) {
    if (!l.readable || l.pending) continue;
    if (first == nullptr) first = &l;
    last = &l;
  }
  if (first == nullptr) return s.lines.size();
  auto day = [](const StatementLine& l) {
    return day_number(l.date.year, l.date.month, l.date.day);
  };
  auto key = [&](const StatementLine& l) { return first_line ? -day(l) : day(l); };
  // Within a day, the one that the file's order puts at the edge: the
  // later in the file ends an oldest-first statement, begins a newest-first one.
  const bool newest_first = day(*first) > day(*last);
  const bool later_wins = newest_first == first_line;
  size_t best = s.lines.size();
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const StatementLine& l = s.lines[i];
    if (!l.readable || l.pending) continue;
    if (best == s.lines.size() || key(l) > key(s.lines[best]) ||
        (key(l) == key(s.lines[best]) && later_wins))
      best = i;
  }
  return best;
}

// The closing balance: the balance column of the last posted line.
std::optional<int64_t> closing_balance(const Statement& s, const std::vector<RowFacts>& facts) {
  const size_t last = edge_line(s, false);
  if (last == s.lines.size()) return std::nullopt;
  return parse_amount(facts[last].balance);
}

// The beginning balance from the balance column: the first posted line's
// balance less its amount.
std::optional<int64_t> beginning_from_column(const Statement& s,
                                             const std::vector<RowFacts>& facts) {
  const size_t first = edge_line(s, true);
  if (first == s.lines.size()) return std::nullopt;
  const std::optional<int64_t> balance = parse_amount(facts[first].balance);
  if (!balance) return std::nullopt;
  return *balance - s.lines[first].cents;
}

// A row that gives the balance the period starts from ("Beginning
// balance", in its first cell, its date or its description): the amount
// it holds, the last cell that reads as one.
std::optional<int64_t> beginning_row_balance(const Row& r, const Columns& columns) {
  bool beginning = false;
  for (int column : {0, columns[kDate], columns[kName]}) {
    const std::string u = ascii_upper(cell(r, column));
    for (std::string_view start : std::span(kBalanceRows).first(kBeginningRows))
      beginning = beginning || u.starts_with(start);
  }
  if (!beginning) return std::nullopt;
  for (size_t c = r.cells.size(); c-- > 0;) {
    if (static_cast<int>(c) == columns[kDate]) continue;
    if (auto cents = parse_amount(trim(r.cells[c]))) return cents;
  }
  return std::nullopt;
}

// Lines the bank has not posted: marked so, or without the balance that
// the other rows have (as many rows at least hold one).
void mark_pending(Statement& s, const std::vector<RowFacts>& facts, bool balance_column) {
  size_t with = 0, without = 0;
  for (const RowFacts& f : facts)
    if (!f.marked_pending) ++(f.balance.empty() ? without : with);
  const bool by_balance = balance_column && with > 0 && with >= without;
  for (size_t i = 0; i < s.lines.size(); ++i)
    s.lines[i].pending = facts[i].marked_pending || (by_balance && facts[i].balance.empty());
}

// Unsigned amounts take their direction from the sign column (signed ones
// keep theirs unless the column was named). A word there that gives none
// refuses the statement, as no direction is guessed: the message, empty
// when the column was read or left alone. `used` says whether it was.
std::string apply_signs(Statement& s, const std::vector<RowFacts>& facts, bool named,
                        const std::string& column, std::string_view where, bool& used) {
  used = false;
  const bool signed_amounts = std::any_of(s.lines.begin(), s.lines.end(),
                                          [](const auto& l) { return l.readable && l.cents < 0; });
  if (signed_amounts && !named) return "";
  for (size_t i = 0; i < s.lines.size(); ++i) {
    StatementLine& l = s.lines[i];
    const int direction = sign_direction(facts[i].sign);
    if (direction == 0 && facts[i].marked_pending) continue;
    if (direction == 0 && facts[i].sign.empty()) {
      if (l.readable) {
        l.readable = false;
        l.problem = "no debit or credit in " + column;
      }
      continue;
    }
    if (direction == 0)
      return at_line(where, l.line) + quoted(facts[i].sign) + " in " + column +
             " is no debit or credit, and the amounts carry no sign: --csv-columns names the "
             "columns (sign=N the column of debits and credits)";
    if (l.readable) l.cents = direction * (l.cents < 0 ? -l.cents : l.cents);
  }
  used = true;
  return "";
}

// Three lines or more, every one money in, from one amount column that no
// sign column turned: a sign may be missing.
bool sign_may_be_missing(const Statement& s) {
  int posted = 0;
  for (const StatementLine& l : s.lines) {
    if (!l.readable || l.pending) continue;
    if (l.cents <= 0) return false;
    ++posted;
  }
  return posted >= 3;
}

// The keys of --csv-columns and the columns they name, in the order their
// names are looked for.
constexpr std::pair<Column, std::string CsvColumns::*> kNamedColumns[] = {
    {kDate, &CsvColumns::date},           // date=
    {kAmount, &CsvColumns::amount},       // amount=
    {kName, &CsvColumns::name},           // name=
    {kMemo, &CsvColumns::memo},           // memo=
    {kCheck, &CsvColumns::check_number},  // check=
    {kDebit, &CsvColumns::debit},         // debit=
    {kCredit, &CsvColumns::credit},       // credit=
    {kSign, &CsvColumns::sign},           // sign=
};
static_assert(std::size(kNamedColumns) == 8);

// A line's date and amount as read: its date is made once the order of
// the file's dates is known.
struct PendingLine {
  std::string date_text;
  std::optional<RawDate> raw;
  std::string amount_text;
  std::optional<int64_t> cents;
};

// The rows' meaning: the header found among the first rows, then each row a
// transaction, a row left out, or nothing; the dates read at the end, in
// the order the whole file tells, and then the signs, the pending lines and
// the closing balance.
class CsvStatement final : public RowSink {
 public:
  CsvStatement(std::string_view bytes, const StatementOptions& options, const std::string& where)
      : bytes_(bytes), options_(options), where_(where) {
    columns_.fill(-1);
    s_.format = StatementFormat::csv;
  }

  // Room for as many lines as the bytes hold, up to one past the most taken.
  void reserve(size_t lines) {
    lines = std::min(lines, kMostStatementLines + 1);
    s_.lines.reserve(lines);
    raws_.reserve(lines);
    pending_.reserve(lines);
    facts_.reserve(lines);
  }

  bool take(const Row& r) override {
    if (rows_++ == 0) first_line_ = r.line;
    if (!header_found_) return header(r);
    data(r);
    // One past the most a statement holds is enough to refuse it.
    return s_.lines.size() <= kMostStatementLines;
  }

  StatementRead finish() {
    if (!error_.empty()) return {std::nullopt, error_};
    if (rows_ == 0) return {std::nullopt, where_ + ": the statement is empty"};
    if (!header_found_)
      return {std::nullopt, at_line(where_, first_line_) +
                                "no header row names a date and an amount column (name them with "
                                "--csv-columns)"};
    OrderChoice order = choose_order(raws_, options_.date_order);
    if (!order.error.empty()) return {std::nullopt, where_ + ": " + order.error};
    s_.date_order = order.order;
    for (size_t k = 0; k < s_.lines.size(); ++k) {
      const PendingLine& p = pending_[k];
      const std::optional<StatementDate> date =
          p.raw ? make_date(*p.raw, order.order) : std::nullopt;
      // The problems' texts only for a line that has them.
      line_from_raw(s_.lines[k],
                    {!p.date_text.empty(), date, !p.amount_text.empty(), p.cents, "no date",
                     date ? std::string() : quoted(p.date_text) + " is no date", "no amount",
                     p.cents ? std::string() : quoted(p.amount_text) + " is no amount"});
    }
    if (s_.lines.empty()) return {std::nullopt, where_ + ": the statement has no transactions"};
    bool signs_used = false;
    if (columns_[kAmount] >= 0 && columns_[kSign] >= 0) {
      const int c = columns_[kSign];
      const std::string column =
          header_ && static_cast<size_t>(c) < header_->cells.size()
              ? "the " + shown_text(trim(header_->cells[static_cast<size_t>(c)])) + " column"
              : "column " + std::to_string(c + 1);
      const bool named = options_.csv_columns && !options_.csv_columns->sign.empty();
      if (std::string why = apply_signs(s_, facts_, named, column, where_, signs_used);
          !why.empty())
        return {std::nullopt, why};
    }
    mark_pending(s_, facts_, balance_ >= 0);
    s_.sign_may_be_missing = columns_[kAmount] >= 0 && !signs_used && sign_may_be_missing(s_);
    if (balance_ >= 0) {
      s_.closing_balance = closing_balance(s_, facts_);
      if (!s_.beginning_balance) s_.beginning_balance = beginning_from_column(s_, facts_);
    }
    return finish_statement(std::move(s_), where_);
  }

 private:
  // The header: the first row (of the first ten, past any lines about the
  // account) that names a date and an amount column, or the row the
  // columns named on the command line are looked for in.
  bool header(const Row& r) {
    if (options_.csv_columns) {
      const CsvColumns& named = *options_.csv_columns;
      for (const auto& [column, key] : kNamedColumns) {
        const std::string& text = named.*key;
        int c = named_column(text, r);
        if (c == -2) {
          error_ = at_line(where_, r.line) + "no column " + quoted(text);
          return false;
        }
        columns_[column] = c;
      }
      if (!usable(columns_)) {
        error_ = where_ + ": --csv-columns needs date and amount (or debit and credit)";
        return false;
      }
      header_found_ = true;
      // Without a header row the first row already holds a date.
      if (split_date(cell(r, columns_[kDate]))) {
        data(r);
        return true;
      }
      // A header row still tells which lines are pending.
      const Columns found = columns_from_header(r);
      columns_[kStatus] = found[kStatus];
      columns_[kDetails] = found[kDetails];
      header_ = r;
      balance_ = balance_column(r);
      return true;
    }
    columns_ = columns_from_header(r);
    if (usable(columns_)) {
      header_found_ = true;
      header_ = r;
      balance_ = balance_column(r);
      return true;
    }
    return rows_ < 10;
  }

  void data(const Row& r) {
    std::string_view date_text = cell(r, columns_[kDate]);
    auto raw = split_date(date_text);
    if (raw) raws_.push_back(*raw);
    bool blank = true;
    for (const std::string& c : r.cells) blank = blank && trim(c).empty();
    if (blank) return;
    if (holds_no_transaction(r, columns_)) {
      s_.skipped.push_back({r.line, shown_text(line_text(bytes_, r.start), 60)});
      if (!s_.beginning_balance) s_.beginning_balance = beginning_row_balance(r, columns_);
      return;
    }
    RowFacts f;
    f.balance = cell(r, balance_);
    f.sign = cell(r, columns_[kSign]);
    for (Column c : {kStatus, kDetails, kSign})
      f.marked_pending = f.marked_pending || says_pending(cell(r, columns_[c]));
    facts_.push_back(std::move(f));
    StatementLine l;
    l.line = r.line;
    l.name = cell(r, columns_[kName]);
    l.memo = cell(r, columns_[kMemo]);
    l.check_number = check_digits(cell(r, columns_[kCheck]));
    std::optional<int64_t> cents;
    std::string amount_text;
    if (columns_[kAmount] >= 0) {
      amount_text = cell(r, columns_[kAmount]);
      cents = parse_amount(amount_text);
    } else {
      std::string_view debit = cell(r, columns_[kDebit]);
      std::string_view credit = cell(r, columns_[kCredit]);
      auto d = debit.empty() ? std::optional<int64_t>(0) : parse_amount(debit);
      auto c = credit.empty() ? std::optional<int64_t>(0) : parse_amount(credit);
      amount_text = debit.empty() ? credit : debit;
      if (d && c && !(debit.empty() && credit.empty())) {
        // A debit is money out whichever sign the bank writes it with.
        cents = (*c < 0 ? -*c : *c) - (*d < 0 ? -*d : *d);
      }
    }
    pending_.push_back({std::string(date_text), raw, std::move(amount_text), cents});
    s_.lines.push_back(std::move(l));
  }

  std::string_view bytes_;
  const StatementOptions& options_;
  const std::string& where_;
  Columns columns_;
  std::optional<Row> header_;  // the header row, when there is one
  int balance_ = -1;
  bool header_found_ = false;
  size_t rows_ = 0;
  int first_line_ = 0;
  std::string error_;
  Statement s_;
  std::vector<RawDate> raws_;
  std::vector<PendingLine> pending_;  // each line's date and amount
  std::vector<RowFacts> facts_;       // each line's
};

}  // namespace

StatementRead read_csv(std::string_view bytes, std::string_view name, StatementParsers& parsers,
                       const StatementOptions& options) {
  const std::string where(name);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // A Ctrl-Z ends the data, as older programs wrote it; one with more
  // text after it would leave the rest of the statement unread.
  if (const size_t z = bytes.find('\x1a'); z != std::string_view::npos) {
    if (bytes.substr(z).find_first_not_of("\x1a \t\r\n") != std::string_view::npos)
      return {
          std::nullopt,
          at_line(where, 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + z, '\n'))) +
              "a Ctrl-Z (end of data) inside the statement"};
    bytes = bytes.substr(0, z);
  }
  std::string why;
  const std::unique_ptr<CsvParser> parser = parsers.csv(delimiter(bytes), why);
  if (parser == nullptr) return {std::nullopt, where + ": " + why};
  CsvStatement statement(bytes, options, where);
  statement.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  RowReader rows(statement);
  if (std::string error = rows.read(bytes, *parser, where); !error.empty())
    return {std::nullopt, error};
  return statement.finish();
}

}  // namespace tal
