#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "statement/statement.h"
#include "statement_support.h"

namespace tal {
namespace {

using test::file_bytes;
using test::read_statement_file;
using test::statement_data;

struct Expected {
  StatementDate date;
  int64_t cents;
  std::string check;
  std::string name;
};

// The January statement as every fixture writes it; the first date is
// written 00:30 in Tokyo, which is still January 1 in UTC.
const std::vector<Expected> kJanuary = {
    {{2026, 1, 2}, 218744, "", "PAYROLL HARMON TOOL & DIE"},
    {{2026, 1, 7}, -124567, "1201", "CHECK 1201"},
    {{2026, 1, 8}, -1600, "1202", "CHECK 1202"},
    {{2026, 1, 13}, -10000, "", "ATM WITHDRAWAL MAIN ST"},
    {{2026, 1, 20}, -5000, "", "CHECKCARD PURCHASE"},
    {{2026, 1, 21}, -5000, "", "CHECKCARD PURCHASE"},
    {{2026, 1, 31}, -1200, "", "MONTHLY SERVICE FEE"},
    {{2025, 12, 31}, -300, "", "PAPER STATEMENT FEE"},
    {{2026, 1, 16}, 4000, "", "REFUND"},
};

struct FormatCase {
  const char* file;
  StatementFormat format;
  bool closing;
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, ReadsTheSameStatementFromTheContent) {
  const FormatCase& c = GetParam();
  StatementRead r = read_statement_file(statement_data(c.file), c.file);
  ASSERT_TRUE(r.statement) << r.error;
  const Statement& s = *r.statement;
  EXPECT_EQ(s.format, c.format);
  ASSERT_EQ(s.lines.size(), kJanuary.size());
  for (size_t i = 0; i < kJanuary.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(s.lines[i].readable) << s.lines[i].problem;
    EXPECT_EQ(s.lines[i].date, kJanuary[i].date);
    EXPECT_EQ(s.lines[i].cents, kJanuary[i].cents);
    EXPECT_EQ(s.lines[i].check_number, kJanuary[i].check);
    EXPECT_EQ(s.lines[i].name, kJanuary[i].name);
  }
  EXPECT_EQ(s.lines[0].memo, "DIRECT DEP");
  EXPECT_EQ(s.lines[3].memo, "CARD 4417");
  if (c.closing) {
    EXPECT_EQ(s.closing_balance, 259621);
  } else {
    EXPECT_FALSE(s.closing_balance);
  }
  EXPECT_GT(s.lines[1].line, s.lines[0].line);
}

// A Ctrl-Z ends the data of a text statement, as it ends a register's (a
// CSV one with more text after it is refused: see BadStatements).
TEST(EveryFormatToo, ACtrlZEndsTheData) {
  for (const auto& [file, end] :
       {std::pair{"jan.qif", "\x1a\x01junk"}, {"jan.csv", "\x1a\r\n\x1a"}}) {
    char name[] = "/tmp/tal-statement-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::string bytes = file_bytes(statement_data(file)) + end;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    StatementRead r = read_statement_file(name, file);
    std::remove(name);
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->lines.size(), kJanuary.size());
  }
}

// The format is told from the content: every fixture is also read under a
// name that says nothing.
TEST_P(EveryFormat, TheNameSaysNothing) {
  const FormatCase& c = GetParam();
  char name[] = "/tmp/tal-statement-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string bytes = file_bytes(statement_data(c.file));
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  StatementRead r = read_statement_file(name, "statement");
  std::remove(name);
  ASSERT_TRUE(r.statement) << r.error;
  EXPECT_EQ(r.statement->format, c.format);
  EXPECT_EQ(r.statement->lines.size(), kJanuary.size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryFormat,
                         ::testing::Values(FormatCase{"jan.ofx", StatementFormat::ofx1, true},
                                           FormatCase{"jan_ofx2.ofx", StatementFormat::ofx2, true},
                                           FormatCase{"jan.qfx", StatementFormat::ofx1, true},
                                           FormatCase{"jan.qif", StatementFormat::qif, false},
                                           FormatCase{"jan.csv", StatementFormat::csv, false}));

TEST(Amount, AsBanksWriteIt) {
  struct Case {
    const char* text;
    std::optional<int64_t> cents;
  };
  const Case cases[] = {
      {"12.34", 1234},
      {"-12.34", -1234},
      {"+5", 500},
      {"1,234.56", 123456},
      {"-1,234,567.89", -123456789},
      {"$1,000.00", 100000},
      {"-$7.25", -725},
      {"$-7.25", -725},
      {"(7.25)", -725},
      {"($1,234.00)", -123400},
      {"12.00-", -1200},
      {"12,50", 1250},
      {"1.234,56", 123456},
      {"-1,00", -100},
      {"1 234,56", 123456},
      {"USD 3.10", 310},
      {"3.10 USD", 310},
      {"\xE2\x82\xAC"
       "4,20",
       420},
      {".5", 50},
      {"12.500", 1250},
      {"1,234", 123400},
      {"0", 0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12.345", std::nullopt},
      {"1,23,4", std::nullopt},
      {"--5", std::nullopt},
      {"(5", std::nullopt},
      {"5)", std::nullopt},
      {"- 5 -", std::nullopt},
      {"1.2.3,4", std::nullopt},
      {"12a34", std::nullopt},
      {"12.00 DR", -1200},
      {"12.00 CR", 1200},
      {"12.00cr", 1200},
      {"-12.00 DR", std::nullopt},
      {"12.00 XY", std::nullopt},
      {"12.00 EURO", std::nullopt},
      {"-(5)", std::nullopt},
      {"$", std::nullopt},
      {"99999999999999.00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_amount(c.text), c.cents) << c.text;
}

TEST(CommandLineForms, DateOrderAndCsvColumns) {
  EXPECT_EQ(parse_date_order("mdy"), DateOrder::mdy);
  EXPECT_EQ(parse_date_order("d/m/y"), DateOrder::dmy);
  EXPECT_EQ(parse_date_order("YYYY-MM-DD"), DateOrder::ymd);
  EXPECT_FALSE(parse_date_order("dd"));
  EXPECT_FALSE(parse_date_order("m/d/q"));
  auto c = parse_csv_columns("date=Posted, amount=4 ,name=Payee,check=Num");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->date, "Posted");
  EXPECT_EQ(c->amount, "4");
  EXPECT_EQ(c->name, "Payee");
  EXPECT_EQ(c->check_number, "Num");
  EXPECT_FALSE(parse_csv_columns(""));
  EXPECT_FALSE(parse_csv_columns("date"));
  EXPECT_FALSE(parse_csv_columns("date=1,date=2"));
  EXPECT_FALSE(parse_csv_columns("when=1"));
  EXPECT_FALSE(parse_csv_columns("date="));
}

struct CsvCase {
  const char* what;
  const char* text;
  StatementOptions options;
  std::vector<Expected> lines;
};

StatementOptions with_columns(const char* columns) {
  StatementOptions o;
  o.csv_columns = parse_csv_columns(columns);
  return o;
}

StatementOptions with_order(DateOrder order) {
  StatementOptions o;
  o.date_order = order;
  return o;
}

TEST(CsvDialects, ColumnsDatesAndAmounts) {
  const CsvCase cases[] = {
      {"ISO dates, signed amount",
       "Date,Description,Amount\n2026-01-05,COFFEE,-4.50\n",
       {},
       {{{2026, 1, 5}, -450, "", "COFFEE"}}},
      {"day/month by a day above 12, semicolons, decimal comma",
       "Date;Description;Amount\r\n31.01.2026;MIETE;-1.234,56\r\n02.01.2026;GEHALT;2.000,00\r\n",
       {},
       {{{2026, 1, 31}, -123456, "", "MIETE"}, {{2026, 1, 2}, 200000, "", "GEHALT"}}},
      {"posting date before the transaction date, check or slip number, balance left alone",
       "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n"
       "CHECK,01/14/2026,CHECK 1203,-45.00,CHECK_PAID,1200.00,1203\n",
       {},
       {{{2026, 1, 14}, -4500, "1203", "CHECK 1203"}}},
      {"debit and credit columns, two dates",
       "Transaction Date,Posted Date,Card No.,Description,Category,Debit,Credit\n"
       "2026-01-02,2026-01-03,1234,GROCER,Food,23.10,\n"
       "2026-01-04,2026-01-05,1234,RETURN,Food,,5.00\n",
       {},
       {{{2026, 1, 3}, -2310, "", "GROCER"}, {{2026, 1, 5}, 500, "", "RETURN"}}},
      {"parentheses, currency sign, trailing minus, quoted commas",
       "date,payee,amount,memo\n1/5/26,\"SMITH, J\",\"($1,000.00)\",rent\n1/6/26,A,12.00-,\n"
       "1/17/26,B,\"$2,500.00\",\n",
       {},
       {{{2026, 1, 5}, -100000, "", "SMITH, J"},
        {{2026, 1, 6}, -1200, "", "A"},
        {{2026, 1, 17}, 250000, "", "B"}}},
      {"the date order given",
       "Date,Amount,Name\n03/04/2026,-1.00,X\n",
       with_order(DateOrder::dmy),
       {{{2026, 4, 3}, -100, "", "X"}}},
      {"columns named, no header row",
       "2026-01-05,COFFEE,-4.50,77\n",
       with_columns("date=1,name=2,amount=3,check=4"),
       {{{2026, 1, 5}, -450, "77", "COFFEE"}}},
      {"columns named by header",
       "When,What,How much\n2026-02-01,TAX,-9.99\n",
       with_columns("date=When,name=What,amount=How much"),
       {{{2026, 2, 1}, -999, "", "TAX"}}},
      {"lines about the account before the header, a tab delimiter",
       "Account\t4417\nFrom\t2026-01-01\n\nDate\tPayee\tAmount\n2026-01-09\tGAS\t-30\n",
       {},
       {{{2026, 1, 9}, -3000, "", "GAS"}}},
      {"month names and a byte order mark",
       "\xEF\xBB\xBF"
       "Date,Amount,Description\n"
       "05 Jan 2026,-1.00,A\n\"Jan 6, 2026\",-2.00,B\n",
       {},
       {{{2026, 1, 5}, -100, "", "A"}, {{2026, 1, 6}, -200, "", "B"}}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_csv(c.text, "S.CSV", c.options);
    ASSERT_TRUE(r.statement) << r.error;
    ASSERT_EQ(r.statement->lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const StatementLine& l = r.statement->lines[i];
      EXPECT_TRUE(l.readable) << l.problem;
      EXPECT_EQ(l.date, c.lines[i].date);
      EXPECT_EQ(l.cents, c.lines[i].cents);
      EXPECT_EQ(l.check_number, c.lines[i].check);
      EXPECT_EQ(l.name, c.lines[i].name);
    }
  }
}

// What cannot be read says so, naming the file and the line.
TEST(BadStatements, AClearMessage) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::string ofx = file_bytes(statement_data("jan.ofx"));
  const Case cases[] = {
      {"empty", "", "S: the statement is empty"},
      {"blank", "\r\n \n", "S: the statement is empty"},
      {"binary junk",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "S: not a bank statement (OFX, QFX, QIF or CSV)"},
      {"text of another kind", "Dear Sir,\nthank you for your letter.\n",
       "S: line 1: no header row names a date and an amount column"},
      {"OFX cut short", ofx.substr(0, 1500), "S: line 93: the file ends before </OFX>"},
      {"OFX without transactions",
       "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1></BANKMSGSRSV1></OFX>\n",
       "S: the statement has no transactions (<STMTTRN>)"},
      {"OFX with two accounts", "OFXHEADER:100\n\n<OFX><STMTRS></STMTRS><STMTRS></STMTRS></OFX>\n",
       "S: the file holds the statements of more than one account"},
      {"QIF of another type", "!Type:Invst\nD1/1/26\n^\n",
       "S: line 1: \"!Type:Invst\" is no account"},
      {"QIF without entries", "!Type:Bank\n", "S: the statement has no entries"},
      {"QIF of two accounts",
       "!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\n!Clear:AutoSwitch\n!Type:Bank\n"
       "D1/13/26\nT-1.00\n^\n!Account\nNSavings\nTBank\n^\n!Type:Bank\nD1/13/26\nT2\n^\n",
       "S: line 15: the file holds the entries of more than one account"},
      {"CSV of a header only", "Date,Amount\n", "S: the statement has no transactions"},
      {"CSV dates either way", "Date,Amount\n01/02/2026,1.00\n03/04/2026,2.00\n",
       "S: the dates read as month/day and as day/month: give --date-format mdy or dmy"},
      {"CSV dates both ways", "Date,Amount\n01/13/2026,1.00\n13/01/2026,2.00\n",
       "S: the dates are written both month/day and day/month"},
      {"CSV column named that is not there", "Date,Amount\n2026-01-01,1\n",
       "S: line 1: no column \"Posted\""},
      {"CSV with a Ctrl-Z inside", "Date,Amount\n2026-01-01,1.00\n\x1a\n2026-01-02,2.00\n",
       "S: line 3: a Ctrl-Z (end of data) inside the statement"},
      {"CSV dates either way over two months", "Date,Amount\n01/02/2026,1.00\n03/04/2026,2.00\n",
       "S: the dates read as month/day and as day/month: give --date-format mdy or dmy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[] = "/tmp/tal-statement-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    close(fd);
    StatementOptions options;
    if (std::string(c.what) == "CSV column named that is not there")
      options = with_columns("date=Posted,amount=Amount");
    StatementRead r = read_statement_file(name, "S", options);
    std::remove(name);
    EXPECT_FALSE(r.statement);
    EXPECT_TRUE(r.error.starts_with(c.message)) << r.error;
  }
}

// Dates that read both as month/day and as day/month: the order under
// which they span one period, told in the statement.
TEST(CsvDates, OnePeriodTellsTheOrder) {
  struct Case {
    const char* what;
    std::string dates;  // the Date cells, one a row
    DateOrder order;
    StatementDate first;
  };
  const Case cases[] = {
      {"early December written month/day",
       "12/01/2026\n12/02/2026\n12/05/2026\n",
       DateOrder::mdy,
       {2026, 12, 1}},
      {"early December written day/month",
       "01/12/2026\n02/12/2026\n05/12/2026\n",
       DateOrder::dmy,
       {2026, 12, 1}},
      {"a month by a day above 12", "01/13/2026\n02/01/2026\n", DateOrder::mdy, {2026, 1, 13}},
      {"one way only", "05/05/2026\n", DateOrder::mdy, {2026, 5, 5}},
      {"ISO dates need no order", "2026-01-05\n", DateOrder::automatic, {2026, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "Date,Amount\n";
    for (size_t at = 0; at < c.dates.size();) {
      const size_t end = c.dates.find('\n', at);
      text += c.dates.substr(at, end - at) + ",-1.00\n";
      at = end + 1;
    }
    StatementRead r = read_csv(text, "S.CSV");
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->date_order, c.order);
    EXPECT_EQ(r.statement->lines[0].date, c.first);
  }
  StatementRead q = read_qif("!Type:Bank\nD01/12/26\nT-1\n^\nD04/12/26\nT-2\n^\n", "S.QIF");
  ASSERT_TRUE(q.statement) << q.error;
  EXPECT_EQ(q.statement->date_order, DateOrder::dmy);
  EXPECT_EQ(q.statement->lines[1].date, (StatementDate{2026, 12, 4}));
}

// Rows that hold no transaction are left out and told by their line, so
// that --yes takes the rest as the review does.
TEST(CsvRows, ABalanceOrASummaryIsSkipped) {
  const std::string text =
      "Date,Description,Amount\n"
      "01/01/2026,Beginning balance,1000.00\n"
      "01/05/2026,COFFEE,-4.50\n"
      ",,\n"
      "Summary,,\n"
      "Total debits,,-4.50\n"
      ",Ending Balance as of 01/31/2026,995.50\n"
      ",Summary of fees,\n";
  StatementRead r = read_csv(text, "S.CSV");
  ASSERT_TRUE(r.statement) << r.error;
  const Statement& s = *r.statement;
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].name, "COFFEE");
  EXPECT_EQ(unreadable_error(s, "S.CSV"), "");
  const std::vector<std::pair<int, std::string>> skipped = {
      {2, "01/01/2026,Beginning balance,1000.00"},
      {5, "Summary,,"},
      {6, "Total debits,,-4.50"},
      {7, ",Ending Balance as of 01/31/2026,995.50"},
      {8, ",Summary of fees,"}};
  ASSERT_EQ(s.skipped.size(), skipped.size());
  for (size_t i = 0; i < skipped.size(); ++i) {
    EXPECT_EQ(s.skipped[i].line, skipped[i].first);
    EXPECT_EQ(s.skipped[i].text, skipped[i].second);
  }
}

// A balance column gives the closing balance: that of the last line by date.
TEST(CsvRows, TheBalanceColumnGivesTheClosingBalance) {
  struct Case {
    const char* what;
    const char* text;
    std::optional<int64_t> closing;
  };
  const Case cases[] = {
      {"oldest first",
       "Date,Description,Amount,Balance\n2026-01-02,A,-1.00,99.00\n"
       "2026-01-05,B,-2.00,97.00\n2026-01-05,C,-1.00,96.00\n",
       9600},
      {"newest first",
       "Date,Description,Amount,Running Balance\n2026-01-05,C,-1.00,\"1,096.00\"\n"
       "2026-01-05,B,-2.00,\"1,097.00\"\n2026-01-02,A,-1.00,\"1,099.00\"\n",
       109600},
      {"ledger balance", "Posted Date,Amount,Ledger Balance\n01/13/2026,5.00,-20.00\n", -2000},
      {"no balance on the last line",
       "Date,Amount,Balance\n2026-01-02,1.00,5.00\n2026-01-03,1.00,\n", std::nullopt},
      {"no balance column", "Date,Amount\n2026-01-02,1.00\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_csv(c.text, "S.CSV");
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->closing_balance, c.closing);
  }
}

std::string without(std::string s, const std::string& part) {
  return s.erase(s.find(part), part.size());
}

// A line without a date or an amount is kept, unreadable, for the review.
TEST(BadStatements, UnreadableLinesAreKept) {
  struct Case {
    const char* what;
    std::string bytes;
    int line;
    const char* problem;
  };
  const Case cases[] = {
      {"CSV without an amount", "Date,Amount,Name\n2026-01-01,1.00,A\n2026-01-02,,B\n", 3,
       "no amount"},
      {"CSV without a date", "Date,Amount,Name\n,1.00,A\n", 2, "no date"},
      {"CSV of a bad date", "Date,Amount\n2026-02-30,1.00\n", 2, "\"2026-02-30\" is no date"},
      {"CSV of a bad amount", "Date,Amount\n2026-01-01,1.0.0.0\n", 2, "\"1.0.0.0\" is no amount"},
      {"CSV of a long date", "Date,Amount\n2026-01-01" + std::string(5000000, 'x') + ",1.00\n", 2,
       "\"2026-01-01xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is no date"},
      {"QIF of a long amount with a control character",
       "!Type:Bank\nD1/1/26\nT1" + std::string(100, '0') + "\x1b\n^\n", 2,
       "\"1000000000000000000000000000000000000000...\" is no amount"},
      {"CSV of a short row", "Date,Name,Amount\n2026-01-01,A\n", 2, "no amount"},
      {"an amount too large for the register", "Date,Amount\n2026-01-01,10000000.00\n", 2,
       "the amount is above 9999999.99, the most an Amount holds"},
      {"QIF cut short", "!Type:Bank\nD1/1/26\nT-1.00\n^\nD1/13/26\nT-12\n", 5,
       "the entry has no closing \"^\" (the file may be cut short)"},
      {"QIF without an amount", "!Type:Bank\nD1/1/26\nPX\n^\n", 2, "the entry has no amount"},
      {"OFX without an amount",
       without(file_bytes(statement_data("jan.ofx")), "<TRNAMT>-16.00\r\n"), 59,
       "<STMTTRN> has no <TRNAMT>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[] = "/tmp/tal-statement-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    close(fd);
    StatementRead r = read_statement_file(name, "S");
    std::remove(name);
    ASSERT_TRUE(r.statement) << r.error;
    const StatementLine* unreadable = nullptr;
    for (const StatementLine& l : r.statement->lines)
      if (!l.readable) unreadable = &l;
    ASSERT_NE(unreadable, nullptr);
    const StatementLine& l = *unreadable;
    EXPECT_FALSE(l.readable);
    EXPECT_EQ(l.line, c.line);
    EXPECT_EQ(l.problem, c.problem);
    EXPECT_EQ(unreadable_error(*r.statement, "S"),
              "S: line " + std::to_string(c.line) + ": " + c.problem);
  }
}

TEST(BadStatements, AHundredThousandLines) {
  std::string csv = "Date,Description,Amount\n";
  std::string qif = "!Type:Bank\n";
  for (int i = 0; i < 100000; ++i) {
    const std::string day = std::to_string(i % 28 + 1);
    csv += "2026-01-" + std::string(day.size() == 1 ? "0" : "") + day + ",PAYEE " +
           std::to_string(i) + ",-" + std::to_string(i % 500) + ".25\n";
    qif += "D1/" + day + "/2026\nT-" + std::to_string(i % 500) + ".25\nPPAYEE\n^\n";
  }
  StatementRead c = read_csv(csv, "BIG.CSV");
  EXPECT_FALSE(c.statement);
  EXPECT_EQ(c.error,
            "BIG.CSV: line 10002: more than 10000 transactions: not the statement of one register");
  StatementRead q = read_qif(qif, "BIG.QIF");
  EXPECT_FALSE(q.statement);
  EXPECT_EQ(q.error,
            "BIG.QIF: line 40002: more than 10000 transactions: not the statement of one register");
  // The most a statement holds is read.
  std::string most = "Date,Description,Amount\n";
  for (size_t i = 0; i < kMostStatementLines; ++i) most += "2026-01-05,A,-1.00\n";
  StatementRead m = read_csv(most, "MOST.CSV");
  ASSERT_TRUE(m.statement) << m.error;
  EXPECT_EQ(m.statement->lines.size(), kMostStatementLines);
}

// OFX of 100,000 lines: 14,000 transactions of seven lines each.
TEST(BadStatements, AHundredThousandLinesOfOfx) {
  const std::string jan = file_bytes(statement_data("jan.ofx"));
  std::string ofx = jan.substr(0, jan.find("<STMTTRN>"));
  for (int i = 0; i < 14000; ++i)
    ofx += "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20260120\r\n<TRNAMT>-50.00\r\n<FITID>" +
           std::to_string(i) + "\r\n<NAME>CHECKCARD PURCHASE\r\n</STMTTRN>\r\n";
  ofx += jan.substr(jan.find("</BANKTRANLIST>"));
  char name[] = "/tmp/tal-statement-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, ofx.data(), ofx.size()), static_cast<ssize_t>(ofx.size()));
  close(fd);
  StatementRead o = read_statement_file(name, "BIG.OFX");
  std::remove(name);
  EXPECT_FALSE(o.statement);
  EXPECT_EQ(o.error, "BIG.OFX: line " + std::to_string(43 + 7 * 10000) +
                         ": more than 10000 transactions: not the statement of one register");
}

}  // namespace
}  // namespace tal
