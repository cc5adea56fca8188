/*
 * Checks how a bank's file becomes a list of dated amounts in cents. Bytes go through
 * read_statement, which picks the format from the content, or straight to read_csv or read_qif
 * when the dialect is the point. The result carries either a statement or an error: a file that
 * cannot be taken as a whole gives an error, while a single line that cannot be read stays in the
 * statement, marked with its problem. Later tests hold to limits on size and nesting, and one
 * carries a statement on through matching and import.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/apply.h"
#include "import/match.h"
#include "import/summary.h"
#include "statement/statement.h"
#include "support/statements.h"

namespace tal {
namespace {

using test::file_bytes;
using test::library_parsers;
using test::read_statement_file;
using test::statement_data;

// What a test expects of one transaction. The cents carry the sign, negative for money out, and an
// empty check means that the line has no check number.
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
  bool ofx;      // the account, the currency, FITIDs and the closing balance are told
  int lines[2];  // where the first two transactions begin
};

// Holds no state of its own. It exists so that both tests below run once for each file in the list
// of fixtures.
class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, ReadsTheSameStatementFromTheContent) {
  const FormatCase& c = GetParam();
  StatementRead r = read_statement_file(statement_data(c.file), c.file);
  ASSERT_TRUE(r.statement) << r.error;
  const Statement& s = *r.statement;
  EXPECT_EQ(s.format, c.format);
  // The count is asserted before the loop, which indexes both lists by the same number.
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
  // OFX text comes as UTF-8 whatever the file's character set (code page
  // 1252, UTF-8, a character reference).
  EXPECT_EQ(s.lines[6].memo, "Caf\xC3\xA9 {plan} | basic");
  EXPECT_EQ(s.lines[0].line, c.lines[0]);
  EXPECT_EQ(s.lines[1].line, c.lines[1]);
  for (const StatementLine& l : s.lines) {
    // Ids come with OFX alone, so each line must have one there and none may have one in QIF or
    // CSV. No fixture repeats a transaction, so a duplicate here would be a false match.
    EXPECT_EQ(l.fitid.empty(), !c.ofx);
    EXPECT_FALSE(l.duplicate);
  }
  if (c.ofx) {
    EXPECT_EQ(s.closing_balance, 259621);  // LEDGERBAL, not AVAILBAL
    EXPECT_EQ(s.account, (StatementAccount{"CHECKING", "121000248", "4417803321"}));
    EXPECT_EQ(s.currency, "USD");
  } else {
    EXPECT_FALSE(s.closing_balance);
    EXPECT_EQ(s.account, StatementAccount{});
    EXPECT_EQ(s.currency, "");
  }
}

// A Ctrl-Z ends the data of a text statement, as it ends a register's (a
// CSV one with more text after it is refused: see BadStatements).
TEST(EveryFormatToo, ACtrlZEndsTheData) {
  // After the Ctrl-Z the QIF file goes on with arbitrary text, which is dropped. The CSV file goes
  // on with nothing but a line end and another Ctrl-Z, since other text there would be refused.
  for (const auto& [file, end] :
       {std::pair{"jan.qif", "\x1a\x01junk"}, {"jan.csv", "\x1a\r\n\x1a"}}) {
    const std::string bytes = file_bytes(statement_data(file)) + end;
    StatementRead r = read_statement(bytes, file, library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->lines.size(), kJanuary.size());
  }
}

// The format is told from the content: every fixture is also read under a
// name that says nothing.
TEST_P(EveryFormat, TheNameSaysNothing) {
  const FormatCase& c = GetParam();
  const std::string bytes = file_bytes(statement_data(c.file));
  StatementRead r = read_statement(bytes, "statement", library_parsers());
  ASSERT_TRUE(r.statement) << r.error;
  EXPECT_EQ(r.statement->format, c.format);
  EXPECT_EQ(r.statement->lines.size(), kJanuary.size());
}

// The OFX fixtures as banks write them: OFX 1.0.2 in SGML with CRLF, each
// element on a line of its own and the leaves' end tags left out (jan.ofx);
// the same with the whole body on one line, LF and no blank line after the
// header (jan_line.ofx); OFX 1.6 in SGML, UTF-8, every end tag written
// (jan_160.ofx); QFX with INTU.BID, a transaction a line (jan.qfx); OFX
// 2.1.1 in XML, CRLF, with comments, CDATA and a character reference
// (jan_211.ofx); OFX 2.2 in XML, LF (jan_ofx2.ofx).
INSTANTIATE_TEST_SUITE_P(
    Fixtures, EveryFormat,
    ::testing::Values(FormatCase{"jan.ofx", StatementFormat::ofx1, true, {43, 51}},
                      FormatCase{"jan_line.ofx", StatementFormat::ofx1, true, {10, 10}},
                      FormatCase{"jan_160.ofx", StatementFormat::ofx1, true, {39, 47}},
                      FormatCase{"jan.qfx", StatementFormat::ofx1, true, {13, 14}},
                      FormatCase{"jan_211.ofx", StatementFormat::ofx2, true, {32, 40}},
                      FormatCase{"jan_ofx2.ofx", StatementFormat::ofx2, true, {31, 39}},
                      FormatCase{"jan.qif", StatementFormat::qif, false, {8, 13}},
                      FormatCase{"jan.csv", StatementFormat::csv, false, {2, 3}}));

TEST(Amount, AsBanksWriteIt) {
  struct Case {
    const char* text;
    std::optional<int64_t> cents;
  };
  // The decimal mark is worked out from the digits around it. "12,50" has two digits after the
  // comma and is 1250 cents, but "1,234" has three and is a thousand and more. In "1.234,56" the
  // last mark is the decimal one. A third decimal is accepted only as a zero: "12.500" is 1250 and
  // "12.345" is refused. The euro sign is a literal of its own, because a \x escape takes in every
  // hex digit after it and would swallow the 4.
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
  // A sign may be given once, by a minus on either side, by parentheses or by DR. Two of them, as
  // in "-12.00 DR" or "-(5)", are refused rather than cancelled out, and so is half a pair of
  // parentheses. An amount far beyond any register is refused as well.
  for (const Case& c : cases) EXPECT_EQ(parse_amount(c.text), c.cents) << c.text;
}

TEST(CommandLineForms, DateOrderAndCsvColumns) {
  // Case and separators do not matter, and a part may be one letter or several. All three parts
  // must be there.
  EXPECT_EQ(parse_date_order("mdy"), DateOrder::mdy);
  EXPECT_EQ(parse_date_order("d/m/y"), DateOrder::dmy);
  EXPECT_EQ(parse_date_order("YYYY-MM-DD"), DateOrder::ymd);
  EXPECT_FALSE(parse_date_order("dd"));
  EXPECT_FALSE(parse_date_order("m/d/q"));
  auto c = parse_csv_columns("date=Posted, amount=4 ,name=Payee,check=Num");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->date, "Posted");
  // A column stays text at this stage. Whether "4" is a position or a header is settled when the
  // file is read.
  EXPECT_EQ(c->amount, "4");
  EXPECT_EQ(c->name, "Payee");
  EXPECT_EQ(c->check_number, "Num");
  // Refused are an empty text, a key without "=", a key given twice, an unknown key and an empty
  // value. None of these falls back to guessing the columns.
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
  // The text goes through the same parser as the command line, so a test's column list is held to
  // the same form.
  o.csv_columns = parse_csv_columns(columns);
  return o;
}

StatementOptions with_order(DateOrder order) {
  StatementOptions o;
  o.date_order = order;
  return o;
}

TEST(CsvDialects, ColumnsDatesAndAmounts) {
  // One date can settle the order for the whole file: 31.01.2026 can only be day/month, so
  // 02.01.2026 is January 2. Where a row has two dates the posting date is taken, 2026-01-03
  // rather than 2026-01-02. With separate Debit and Credit columns the column gives the sign, so
  // 23.10 under Debit is -2310.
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
    // Goes to the CSV reader directly, past the choice of format, so that a failure here is one of
    // columns, dates or amounts.
    StatementRead r = read_csv(c.text, "S.CSV", library_parsers(), c.options);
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

// OFX 1 around `transactions`: the header, then the statement's start on
// line 11, so that the transactions begin on line 12.
const std::string kSgmlHeader =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";

std::string sgml_statement(const std::string& transactions, const std::string& currency = "USD",
                           const std::string& header = kSgmlHeader) {
  // After the header everything up to DTEND is one line, ended by the CRLF before the
  // transactions. A line break added further up would shift every line number that the tests
  // expect. The leaves have no end tags, as SGML allows.
  return header +
         "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
         "<DTSERVER>20260201<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS>"
         "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>" +
         currency +
         "<BANKACCTFROM>"
         "<BANKID>121000248<ACCTID>4417803321<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
         "<DTSTART>20260101<DTEND>20260131\r\n" +
         transactions +
         "\r\n</BANKTRANLIST><LEDGERBAL><BALAMT>10.00<DTASOF>20260131</LEDGERBAL></STMTRS>"
         "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
}

// OFX 2 around `transactions`, which begin on line 4.
std::string xml_statement(const std::string& transactions, const std::string& declaration =
                                                               "<?xml version=\"1.0\" "
                                                               "encoding=\"UTF-8\"?>\n") {
  return declaration +
         "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
         "NEWFILEUID=\"NONE\"?>\n"
         "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM>"
         "<BANKID>121000248</BANKID><ACCTID>4417803321</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>"
         "</BANKACCTFROM><BANKTRANLIST>\n" +
         transactions +
         "\n</BANKTRANLIST><LEDGERBAL><BALAMT>10.00</BALAMT><DTASOF>20260131</DTASOF>"
         "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

// An OFX 2 transaction.
std::string xml_transaction(const std::string& inner) {
  // Adds no line break, so a transaction built here lies on the one line where it begins.
  return "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE>" + inner + "</STMTTRN>";
}

// What cannot be read says so, naming the file and the line.
TEST(BadStatements, AClearMessage) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    // Most cases run with the default options, and only a case about named columns gives its own.
    StatementOptions options = {};
  };
  const std::string ofx = file_bytes(statement_data("jan.ofx"));
  // These files are refused as a whole, so there is no statement to fall back on. The binary text
  // has its length given, since it holds zero bytes that would end a plain literal. Text quoted
  // from the file is made fit to print: in the currency case two control characters appear as "?"
  // and the 60 letters are cut and followed by "...".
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
      {"OFX of a credit card",
       "OFXHEADER:100\n\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CURDEF>USD"
       "<CCACCTFROM><ACCTID>4417</CCACCTFROM><BANKTRANLIST><STMTTRN><DTPOSTED>20260105"
       "<TRNAMT>-1.00</STMTTRN></BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>"
       "</OFX>\n",
       "S: a credit card statement (CCSTMTRS); tal imports checking account statements"},
      {"OFX of an investment account",
       "<?xml version=\"1.0\"?>\n<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS>"
       "<CURDEF>USD</CURDEF><INVTRANLIST><INVBANKTRAN><STMTTRN><DTPOSTED>20260105</DTPOSTED>"
       "<TRNAMT>-1.00</TRNAMT></STMTTRN></INVBANKTRAN></INVTRANLIST></INVSTMTRS>"
       "</INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\n",
       "S: an investment statement (INVSTMTRS); tal imports checking account statements"},
      {"OFX in euros", sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00</STMTTRN>", "EUR"),
       "S: a statement in EUR (CURDEF); tal imports statements in US dollars (USD)"},
      {"OFX of a currency of control characters and many letters",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00</STMTTRN>",
                      "\x07\x08" + std::string(60, 'X')),
       "S: a statement in ??XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX... (CURDEF); tal imports "
       "statements in US dollars (USD)"},
      {"QIF of a credit card", "!Type:CCard\nD1/1/26\nT-1.00\n^\n",
       "S: line 1: a credit card statement (!Type:CCard); tal imports checking account "
       "statements"},
      {"OFX 2 not well-formed",
       "<?xml version=\"1.0\"?>\n<OFX>\n<STMTRS>\n<STMTTRN><NAME>A & B</NAME></STMTTRN>\n</OFX>\n",
       "S: line 4: not well-formed XML: not well-formed (invalid token)"},
      {"OFX 2 cut short", "<?xml version=\"1.0\"?>\n<OFX>\n<STMTRS>\n<STMTTRN><TRNAMT>1",
       "S: line 4: the file ends before </OFX> (cut short?)"},
      {"OFX 1 ending in a comment", "OFXHEADER:100\n\n<OFX><STMTRS>\n<!-- </STMTRS></OFX>\n",
       "S: line 5: the file ends before </OFX> (cut short?)"},
      {"OFX 2 declaring entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE OFX [<!ENTITY a \"aaaaaaaa\">\n"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<OFX><STMTRS><STMTTRN><NAME>&b;</NAME>"
       "</STMTTRN></STMTRS></OFX>\n",
       "S: line 2: the file declares entities: not a bank statement"},
      {"another kind of SGML", "OFXHEADER:100\n\n<HTML><BODY>Not found</BODY></HTML>\n",
       "S: line 3: <HTML> where the statement begins with <OFX>"},
      {"OFX nested deeper than any statement",
       "OFXHEADER:100\n\n<OFX>" +
           [] {
             // The 300 levels are all closed again, so the text is well formed and can be refused
             // only for its depth, which is above the limit of 256.
             std::string deep;
             for (int i = 0; i < 300; ++i) deep += "<A>";
             for (int i = 0; i < 300; ++i) deep += "</A>";
             return deep;
           }() +
           "</OFX>\n",
       "S: line 3: the elements nest deeper than 256: not a bank statement"},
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
       "S: line 1: no column \"Posted\"", with_columns("date=Posted,amount=Amount")},
      {"CSV with a Ctrl-Z inside", "Date,Amount\n2026-01-01,1.00\n\x1a\n2026-01-02,2.00\n",
       "S: line 3: a Ctrl-Z (end of data) inside the statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_statement(c.bytes, "S", library_parsers(), c.options);
    EXPECT_FALSE(r.statement);
    // Only the start of the message is compared, so it may go on with advice or detail. The "OFX
    // cut short" case relies on this, as it leaves out the closing words that its neighbours
    // include.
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
  // 12/01, 12/02 and 12/05 read as month/day are three days in one week of December; read as
  // day/month they would be the 12th of January, February and May. The closer reading wins. A date
  // such as 05/05 means the same either way and is reported as month/day, while ISO dates leave
  // the order at automatic.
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
    // Each date in the case must end with a line feed. Without one, find returns npos, end + 1
    // wraps round to 0 and the loop starts again from the first date.
    for (size_t at = 0; at < c.dates.size();) {
      const size_t end = c.dates.find('\n', at);
      text += c.dates.substr(at, end - at) + ",-1.00\n";
      at = end + 1;
    }
    StatementRead r = read_csv(text, "S.CSV", library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->date_order, c.order);
    EXPECT_EQ(r.statement->lines[0].date, c.first);
  }
  // QIF dates are settled in the same way: day/month gives December 1 and 4, while month/day would
  // put the two lines three months apart.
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
  StatementRead r = read_csv(text, "S.CSV", library_parsers());
  ASSERT_TRUE(r.statement) << r.error;
  const Statement& s = *r.statement;
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].name, "COFFEE");
  // The rows left out are not unreadable ones, so they do not stop an import that refuses
  // unreadable lines.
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
  // Several lines can share the last date, so the direction of the file decides between them.
  // Oldest first, the last row of 2026-01-05 holds the closing balance, 96.00; newest first, it is
  // the first row, 1,096.00. A column without any balance leaves the result empty rather than
  // zero.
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
      {"no balance on the last line: it is pending, the balance is the posted line's",
       "Date,Amount,Balance\n2026-01-02,1.00,5.00\n2026-01-03,1.00,\n", 500},
      {"no balance column", "Date,Amount\n2026-01-02,1.00\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_csv(c.text, "S.CSV", library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->closing_balance, c.closing);
  }
}

// The headers banks give the balance after each line, and one that is
// not the ledger.
TEST(CsvRows, BalanceHeaders) {
  struct Case {
    const char* header;
    std::optional<int64_t> closing;
  };
  // The words may be shortened, carry a currency sign or stand in capitals. An available balance
  // can differ from the ledger, so it gives no closing balance at all.
  const Case cases[] = {
      {"Running Bal.", 9700},
      {"Running Bal", 9700},
      {"Ledger Bal.", 9700},
      {"Balance ($)", 9700},
      {"Current Balance", 9700},
      {"RUNNING BALANCE", 9700},
      {"Available Balance", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string text = std::string("Date,Description,Amount,") + c.header +
                             "\n2026-01-02,A,-1.00,99.00\n2026-01-05,B,-2.00,97.00\n";
    StatementRead r = read_csv(text, "S.CSV", library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    EXPECT_EQ(r.statement->closing_balance, c.closing);
    ASSERT_EQ(r.statement->lines.size(), 2u);
    // The amount must still come from the Amount column, whatever the balance column beside it is
    // called.
    EXPECT_EQ(r.statement->lines[1].cents, -200);
  }
}

TEST(CsvRows, CheckNumberHeaders) {
  for (const char* header : {"Check Serial Number", "Check or Slip #", "Check No.", "Serial"}) {
    SCOPED_TRACE(header);
    const std::string text =
        std::string("Date,Description,Amount,") + header + "\n2026-01-02,CHECK,-1.00,0104\n";
    StatementRead r = read_csv(text, "S.CSV", library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    ASSERT_EQ(r.statement->lines.size(), 1u);
    // The leading zero goes, so that "0104" on a statement can equal check 104 in a register.
    EXPECT_EQ(r.statement->lines[0].check_number, "104");
  }
}

// An unsigned amount takes its direction from a column of debits and
// credits; words that give none refuse the statement, and a statement
// whose lines are all money in is flagged.
TEST(CsvRows, SignColumns) {
  struct Case {
    const char* what;
    std::string text;
    StatementOptions options;
    // An empty list belongs to the case that expects an error; the loop leaves such a case before
    // it compares amounts.
    std::vector<int64_t> cents;  // each line's; empty for a refusal
    bool sign_may_be_missing;
    std::string error;
  };
  // The words count only when the amounts have no signs. In the ACH_DEBIT case one amount is
  // negative, so the signs are trusted and the words are ignored; with "POS" beside unsigned
  // amounts nothing gives the direction, and the statement is refused. The flag for a missing sign
  // needs at least three lines, all money in, and no column that tells the direction: two lines,
  // or three under CREDIT, do not raise it.
  const Case cases[] = {
      {"Type: DEBIT and CREDIT",
       "Date,Description,Amount,Type\n2026-01-02,A,4.50,DEBIT\n2026-01-03,B,10.00,CREDIT\n",
       {},
       {-450, 1000},
       false,
       ""},
      {"Transaction Type, any case",
       "Date,Amount,Transaction Type\n2026-01-02,4.50,debit\n2026-01-03,1.00,Credit\n",
       {},
       {-450, 100},
       false,
       ""},
      {"Credit Debit Indicator, ISO words",
       "Date,Amount,Credit Debit Indicator\n2026-01-02,4.50,DBIT\n2026-01-03,1.00,CRDT\n",
       {},
       {-450, 100},
       false,
       ""},
      {"Debit/Credit: D and C",
       "Date,Amount,Debit/Credit\n2026-01-02,4.50,D\n2026-01-03,1.00,c\n",
       {},
       {-450, 100},
       false,
       ""},
      {"DR/CR with points",
       "Date,Amount,DR/CR\n2026-01-02,4.50,Dr.\n2026-01-03,1.00,CR\n",
       {},
       {-450, 100},
       false,
       ""},
      {"CR/DR: Withdrawal and Deposit",
       "Date,Amount,CR/DR\n2026-01-02,4.50,Withdrawal\n2026-01-03,1.00,DEPOSIT\n"
       "2026-01-04,2.00,Withdrawal\n",
       {},
       {-450, 100, -200},
       false,
       ""},
      {"signed amounts keep their sign beside a Type of other words",
       "Date,Amount,Type\n2026-01-02,-4.50,ACH_DEBIT\n2026-01-03,1.00,DEBIT_CARD\n",
       {},
       {-450, 100},
       false,
       ""},
      {"sign= names the column",
       "Date,Amount,Direction\n2026-01-02,4.50,debit\n2026-01-03,1.00,credit\n",
       with_columns("date=Date,amount=Amount,sign=Direction"),
       {-450, 100},
       false,
       ""},
      {"sign= by number, no header row",
       "2026-01-02,4.50,DR\n2026-01-03,1.00,CR\n",
       with_columns("date=1,amount=2,sign=3"),
       {-450, 100},
       false,
       ""},
      {"a word that gives no direction beside unsigned amounts",
       "Date,Amount,Type\n2026-01-02,4.50,DEBIT\n2026-01-03,1.00,POS\n",
       {},
       {},
       false,
       "S.CSV: line 3: \"POS\" in the Type column is no debit or credit, and the amounts carry no "
       "sign: --csv-columns names the columns (sign=N the column of debits and credits)"},
      {"three lines, all money in, no sign column",
       "Date,Amount\n2026-01-02,4.50\n2026-01-03,1.00\n2026-01-04,2.00\n",
       {},
       {450, 100, 200},
       true,
       ""},
      {"two lines all money in are no sign of it",
       "Date,Amount\n2026-01-02,4.50\n2026-01-03,1.00\n",
       {},
       {450, 100},
       false,
       ""},
      {"debit and credit columns give the direction",
       "Date,Debit,Credit\n2026-01-02,,4.50\n2026-01-03,,1.00\n2026-01-04,,2.00\n",
       {},
       {450, 100, 200},
       false,
       ""},
      {"a sign column of credits only",
       "Date,Amount,Type\n2026-01-02,4.50,CREDIT\n2026-01-03,1.00,CREDIT\n"
       "2026-01-04,2.00,CREDIT\n",
       {},
       {450, 100, 200},
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_csv(c.text, "S.CSV", library_parsers(), c.options);
    // The whole message is compared here, since it has to name the line, the word and the column
    // to be of use. No statement exists after a refusal, so the rest of the loop is skipped.
    if (!c.error.empty()) {
      EXPECT_FALSE(r.statement);
      EXPECT_EQ(r.error, c.error);
      continue;
    }
    ASSERT_TRUE(r.statement) << r.error;
    std::vector<int64_t> cents;
    for (const StatementLine& l : r.statement->lines) {
      EXPECT_TRUE(l.readable) << l.problem;
      cents.push_back(l.cents);
    }
    EXPECT_EQ(cents, c.cents);
    EXPECT_EQ(r.statement->sign_may_be_missing, c.sign_may_be_missing);
  }
  // A line whose sign cell is empty cannot be read.
  StatementRead r = read_csv("Date,Amount,Type\n2026-01-02,4.50,DEBIT\n2026-01-03,1.00,\n", "S.CSV",
                             library_parsers());
  // An empty cell spoils just its own line, so the statement is still returned. An unknown word in
  // the same column refuses the file, because the column may then not be one of signs at all.
  ASSERT_TRUE(r.statement) << r.error;
  EXPECT_EQ(unreadable_error(*r.statement, "S.CSV"),
            "S.CSV: line 3: no debit or credit in the Type column");
}

// A line the bank has not posted: marked Pending, or without the balance
// that the other rows have. It is kept out of the closing balance.
TEST(CsvRows, PendingLines) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<bool> pending;
    std::optional<int64_t> closing;
  };
  // A word such as "pending" outweighs a balance: in the Status case the pending row shows 97.00,
  // yet the closing balance is the posted row's 99.00. An empty balance cell alone is not enough.
  // In the last case two rows lack one, but the third row of the same day has 97.00, and none of
  // them is pending.
  const Case cases[] = {
      {"newest first, the newest without a balance",
       "Date,Description,Amount,Balance\n2026-01-09,NEW,-5.00,\n2026-01-05,B,-2.00,97.00\n"
       "2026-01-02,A,-1.00,99.00\n",
       {true, false, false},
       9700},
      {"a Status column",
       "Date,Amount,Status,Balance\n2026-01-02,-1.00,Posted,99.00\n"
       "2026-01-03,-2.00,pending,97.00\n",
       {false, true},
       9900},
      {"a Details column",
       "Details,Date,Amount\nDEBIT,2026-01-02,-1.00\nPENDING,2026-01-03,-2.00\n",
       {false, true},
       std::nullopt},
      {"a Type column beside signed amounts",
       "Date,Amount,Type\n2026-01-02,-1.00,ACH\n2026-01-03,-2.00,Pending\n",
       {false, true},
       std::nullopt},
      {"a Type column of signs",
       "Date,Amount,Type\n2026-01-02,1.00,DEBIT\n2026-01-03,2.00,PENDING\n",
       {false, true},
       std::nullopt},
      {"a pending line without a date is no unreadable line",
       "Date,Amount,Status\n2026-01-02,-1.00,\n,-2.00,Pending\n",
       {false, true},
       std::nullopt},
      {"a balance on the last line of each day only: none pending",
       "Date,Amount,Balance\n2026-01-02,-1.00,\n2026-01-02,-1.00,\n2026-01-02,-1.00,97.00\n",
       {false, false, false},
       9700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_csv(c.text, "S.CSV", library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    std::vector<bool> pending;
    for (const StatementLine& l : r.statement->lines) pending.push_back(l.pending);
    EXPECT_EQ(pending, c.pending);
    EXPECT_EQ(r.statement->closing_balance, c.closing);
    // A pending line may lack a date without being an error, as the bank may not have set one yet.
    EXPECT_EQ(unreadable_error(*r.statement, "S.CSV"), "");
  }
}

std::string without(std::string s, const std::string& part) {
  // Removes the first occurrence, from a copy of the text. The part must be present: otherwise
  // find returns npos and erase throws, which stops the test instead of letting it run on an
  // unchanged file.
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
      {"OFX of a date of tabs and many letters",
       xml_statement(xml_transaction("<DTPOSTED>2026\t01\t05 and a long text of more than forty "
                                     "letters</DTPOSTED><TRNAMT>-1.00</TRNAMT>")),
       4, "<DTPOSTED> \"2026?01?05 and a long text of more than...\" is no date"},
      {"OFX of an amount of many digits",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>" + std::string(5000, '1') +
                      "</STMTTRN>"),
       12, "<TRNAMT> \"1111111111111111111111111111111111111111...\" is no amount"},
      {"OFX of a line in another currency",
       xml_statement(xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-10.00</TRNAMT>"
                                     "<CURRENCY><CURRATE>1.08</CURRATE><CURSYM>EUR</CURSYM>"
                                     "</CURRENCY><NAME>A</NAME>")),
       4, "the amount is in EUR (CURRENCY); tal reads US dollars (USD)"},
      {"OFX of two amounts in one transaction",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<TRNAMT>-100.00<NAME>A</STMTTRN>"),
       12, "<STMTTRN> has two <TRNAMT>"},
      {"OFX of two dates in one transaction",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<DTPOSTED>20260106<TRNAMT>-1.00</STMTTRN>"), 12,
       "<STMTTRN> has two <DTPOSTED>"},
      {"OFX of two ids in one transaction",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<FITID>1<FITID>2</STMTTRN>"), 12,
       "<STMTTRN> has two <FITID>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_statement(c.bytes, "S", library_parsers());
    // Unlike the files in AClearMessage, these must give a statement, because the problem belongs
    // to a line.
    ASSERT_TRUE(r.statement) << r.error;
    const StatementLine* unreadable = nullptr;
    for (const StatementLine& l : r.statement->lines)
      if (!l.readable) unreadable = &l;
    ASSERT_NE(unreadable, nullptr);
    const StatementLine& l = *unreadable;
    EXPECT_FALSE(l.readable);
    EXPECT_EQ(l.line, c.line);
    EXPECT_EQ(l.problem, c.problem);
    // The same problem, with the file and the line put before it, is what a caller gets for the
    // statement as a whole.
    EXPECT_EQ(unreadable_error(*r.statement, "S"),
              "S: line " + std::to_string(c.line) + ": " + c.problem);
  }
}

TEST(BadStatements, AHundredThousandLines) {
  std::string csv = "Date,Description,Amount\n";
  std::string qif = "!Type:Bank\n";
  for (int i = 0; i < 100000; ++i) {
    // Days run from 1 to 28, so every date exists. The ISO date in the CSV text needs two digits
    // and gets a zero in front, while the QIF date takes the day as it is.
    const std::string day = std::to_string(i % 28 + 1);
    csv += "2026-01-" + std::string(day.size() == 1 ? "0" : "") + day + ",PAYEE " +
           std::to_string(i) + ",-" + std::to_string(i % 500) + ".25\n";
    qif += "D1/" + day + "/2026\nT-" + std::to_string(i % 500) + ".25\nPPAYEE\n^\n";
  }
  StatementRead c = read_csv(csv, "BIG.CSV", library_parsers());
  EXPECT_FALSE(c.statement);
  EXPECT_EQ(c.error,
            "BIG.CSV: line 10002: more than 10000 transactions: not the statement of one register");
  StatementRead q = read_qif(qif, "BIG.QIF");
  EXPECT_FALSE(q.statement);
  EXPECT_EQ(q.error,
            "BIG.QIF: line 40002: more than 10000 transactions: not the statement of one register");
  // The most a statement holds is read.
  std::string most = "Date,Description,Amount\n";
  // Exactly at the limit the file is read in full. The rows are all alike, which also shows that
  // equal CSV rows are kept as separate transactions.
  for (size_t i = 0; i < kMostStatementLines; ++i) most += "2026-01-05,A,-1.00\n";
  StatementRead m = read_csv(most, "MOST.CSV", library_parsers());
  ASSERT_TRUE(m.statement) << m.error;
  EXPECT_EQ(m.statement->lines.size(), kMostStatementLines);
}

// OFX of 100,000 lines: 14,000 transactions of seven lines each.
TEST(BadStatements, AHundredThousandLinesOfOfx) {
  const std::string jan = file_bytes(statement_data("jan.ofx"));
  // The head and the tail come from a real fixture and only the transactions between them are made
  // up, so the size is the one thing that can cause a refusal.
  std::string ofx = jan.substr(0, jan.find("<STMTTRN>"));
  for (int i = 0; i < 14000; ++i)
    ofx += "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20260120\r\n<TRNAMT>-50.00\r\n<FITID>" +
           std::to_string(i) + "\r\n<NAME>CHECKCARD PURCHASE\r\n</STMTTRN>\r\n";
  ofx += jan.substr(jan.find("</BANKTRANLIST>"));
  StatementRead o = read_statement(ofx, "BIG.OFX", library_parsers());
  EXPECT_FALSE(o.statement);
  EXPECT_EQ(o.error, "BIG.OFX: line " + std::to_string(43 + 7 * 10000) +
                         ": more than 10000 transactions: not the statement of one register");
}

// The fields after the name have defaults, so that a case spells out just what it is about. An
// empty fitid means that the id is not compared, while an empty memo or original_currency is
// expected to be empty.
struct OfxLine {
  int line;
  StatementDate date;
  int64_t cents;
  std::string name;
  std::string memo = "";
  std::string fitid = "";
  bool duplicate = false;
  std::string original_currency = "";
};

// What an XML parser makes of the text is what the reader takes, in SGML
// and in XML alike; the date is the one the bank wrote.
TEST(OfxText, AsAnXmlParserReadsIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<OfxLine> lines;
    std::string warning = "";
  };
  const std::string kOneIdForTwo =
      "the bank gave one id (FITID) to lines that differ: each is read as a line";
  const Case cases[] = {
      {"a comment does not override the amount (SGML)",
       sgml_statement("<STMTTRN><TRNTYPE>ATM<DTPOSTED>20260113<TRNAMT>-100.00\r\n"
                      "<!-- <TRNAMT>-1.00 -->\r\n<FITID>4<NAME>ATM</STMTTRN>"),
       {{12, {2026, 1, 13}, -10000, "ATM", "", "4"}}},
      {"a comment does not override the amount (XML)",
       xml_statement(xml_transaction("<DTPOSTED>20260113</DTPOSTED><TRNAMT>-100.00</TRNAMT>"
                                     "<!-- <TRNAMT>-1.00</TRNAMT> --><NAME>ATM</NAME>")),
       {{4, {2026, 1, 13}, -10000, "ATM"}}},
      {"a transaction in a comment is none",
       sgml_statement("<!--\r\n<STMTTRN><DTPOSTED>20260102<TRNAMT>-5.00<NAME>OLD</STMTTRN>\r\n"
                      "-->\r\n<STMTTRN><DTPOSTED>20260103<TRNAMT>-6.00<NAME>NEW</STMTTRN>"),
       {{15, {2026, 1, 3}, -600, "NEW"}}},
      {"the date as written, whatever the time and its zone",
       sgml_statement("<STMTTRN><DTPOSTED>20260131230000.000[-8:PST]<TRNAMT>-1<NAME>A"
                      "</STMTTRN>\r\n<STMTTRN><DTPOSTED>20260101003000[+9:JST]<TRNAMT>-2"
                      "<NAME>B</STMTTRN>\r\n<STMTTRN><DTPOSTED>20260115<TRNAMT>-3<NAME>C"
                      "</STMTTRN>"),
       {{12, {2026, 1, 31}, -100, "A"},
        {13, {2026, 1, 1}, -200, "B"},
        {14, {2026, 1, 15}, -300, "C"}}},
      {"references and CDATA (XML)",
       xml_statement(xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-1.00</TRNAMT>"
                                     "<NAME>AT&amp;T &#38; &#x41;&lt;&gt;</NAME>"
                                     "<MEMO><![CDATA[<b>&amp;</b>]]></MEMO>")),
       {{4, {2026, 1, 5}, -100, "AT&T & A<>", "<b>&amp;</b>"}}},
      {"references and CDATA (SGML); a bare \"&\" and an unknown entity are text",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<NAME>AT&T &amp; &#65;&nbsp; 1<2"
                      "<MEMO><![CDATA[<b>&amp;</b>]]></STMTTRN>"),
       {{12, {2026, 1, 5}, -100, "AT&T & A&nbsp; 1<2", "<b>&amp;</b>"}}},
      {"SGML in small letters, an empty leaf without its end tag",
       sgml_statement("<stmttrn>\r\n<trntype>DEBIT\r\n<dtposted>20260105\r\n<trnamt>-1.00\r\n"
                      "<memo>\r\n<name>SHOP\r\n</stmttrn>"),
       {{12, {2026, 1, 5}, -100, "SHOP"}}},
      {"a transaction whose end tag is left out ends at the next",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<FITID>1<NAME>A\r\n"
                      "<STMTTRN><DTPOSTED>20260106<TRNAMT>-2.00<FITID>2<NAME>B</STMTTRN>"),
       {{12, {2026, 1, 5}, -100, "A", "", "1"}, {13, {2026, 1, 6}, -200, "B", "", "2"}}},
      {"the same FITID again is a duplicate",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-100.00<FITID>77<NAME>A</STMTTRN>\r\n"
                      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-100.00<FITID> 77 <NAME>A</STMTTRN>\r\n"
                      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-100.00<FITID>78<NAME>A</STMTTRN>"),
       {{12, {2026, 1, 5}, -10000, "A", "", "77"},
        {13, {2026, 1, 5}, -10000, "A", "", "77", true},
        {14, {2026, 1, 5}, -10000, "A", "", "78"}}},
      {"one FITID for lines of other dates, amounts or texts: each is read, and told",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<FITID>0<NAME>A</STMTTRN>\r\n"
                      "<STMTTRN><DTPOSTED>20260106<TRNAMT>-1.00<FITID>0<NAME>A</STMTTRN>\r\n"
                      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-2.00<FITID>0<NAME>A</STMTTRN>\r\n"
                      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<FITID>0<NAME>B</STMTTRN>"),
       {{12, {2026, 1, 5}, -100, "A", "", "0"},
        {13, {2026, 1, 6}, -100, "A", "", "0"},
        {14, {2026, 1, 5}, -200, "A", "", "0"},
        {15, {2026, 1, 5}, -100, "B", "", "0"}},
       kOneIdForTwo},
      {"an unreadable line makes no line of its FITID a duplicate",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>x<FITID>5<NAME>A</STMTTRN>\r\n"
                      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<FITID>5<NAME>A</STMTTRN>"),
       {{13, {2026, 1, 5}, -100, "A", "", "5"}}},
      {"ORIGCURRENCY names where the dollars came from: the line is read",
       xml_statement(xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-10.80</TRNAMT>"
                                     "<ORIGCURRENCY><CURRATE>1.08</CURRATE><CURSYM>EUR</CURSYM>"
                                     "</ORIGCURRENCY><NAME>A</NAME>")),
       {{4, {2026, 1, 5}, -1080, "A", "", "", false, "EUR"}}},
      {"the payee's name when there is no NAME; the account paid to is not the statement's",
       xml_statement(xml_transaction(
           "<DTPOSTED>20260105</DTPOSTED><TRNAMT>-1.00</TRNAMT><PAYEE><NAME>CITY WATER</NAME>"
           "<ADDR1>1 MAIN ST</ADDR1></PAYEE><BANKACCTTO><BANKID>9</BANKID><ACCTID>8</ACCTID>"
           "<ACCTTYPE>SAVINGS</ACCTTYPE></BANKACCTTO><MEMO>BILL</MEMO>")),
       {{4, {2026, 1, 5}, -100, "CITY WATER", "BILL"}}},
      {"no header, <OFX> first, LF",
       "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD\n<BANKTRANLIST>\n"
       "<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<NAME>A</STMTTRN>\n"
       "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n",
       {{3, {2026, 1, 5}, -100, "A"}}},
      {"a byte order mark before the header, text after </OFX>",
       sgml_statement("<STMTTRN><DTPOSTED>20260105<TRNAMT>-1.00<NAME>A</STMTTRN>", "USD",
                      "\xEF\xBB\xBFOFXHEADER:100\nDATA:OFXSGML\nVERSION:160\n\n\n\n\n\n\n\n") +
           "\x1A\x01junk <OFX>",
       {{12, {2026, 1, 5}, -100, "A"}}},
      {"XML after a byte order mark and blank lines, text after </OFX>",
       "\xEF\xBB\xBF\n\n" +
           xml_statement(xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-1.00</TRNAMT>"
                                         "<NAME>A</NAME>")) +
           "\x1A junk",
       {{6, {2026, 1, 5}, -100, "A"}}},
      {"XML declared ISO-8859-1",
       xml_statement(xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-1.00</TRNAMT>"
                                     "<NAME>CAF\xC9</NAME>"),
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"),
       {{4, {2026, 1, 5}, -100, "CAF\xC3\x89"}}},
      {"XML said to be UTF-8 in code page 1252",
       xml_statement(xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-1.00</TRNAMT>"
                                     "<NAME>CAF\xC9</NAME>")),
       {{4, {2026, 1, 5}, -100, "CAF\xC3\x89"}}},
      {"XML whose leaves' end tags are left out, as OFX 1's may be",
       xml_statement("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260105<TRNAMT>-1.00<NAME>A&amp;B"
                     "</STMTTRN>"),
       {{4, {2026, 1, 5}, -100, "A&B"}}},
      {"a document type without entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE OFX SYSTEM \"ofx.dtd\">\n"
       "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n" +
           xml_transaction("<DTPOSTED>20260105</DTPOSTED><TRNAMT>-1.00</TRNAMT><NAME>A</NAME>") +
           "\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n",
       {{4, {2026, 1, 5}, -100, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementRead r = read_statement(c.bytes, "S.OFX", library_parsers());
    ASSERT_TRUE(r.statement) << r.error;
    // Most cases expect no warning, so a warning that appears without cause fails them too.
    EXPECT_EQ(r.statement->warning, c.warning);
    // Unreadable lines are set aside first. One case has such a line with the id of a good line
    // after it, and the good line must not be taken for its duplicate.
    std::vector<StatementLine> readable;
    for (const StatementLine& l : r.statement->lines)
      if (l.readable) readable.push_back(l);
    ASSERT_EQ(readable.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      SCOPED_TRACE(i);
      const StatementLine& l = readable[i];
      const OfxLine& e = c.lines[i];
      EXPECT_TRUE(l.readable) << l.problem;
      EXPECT_EQ(l.line, e.line);
      EXPECT_EQ(l.date, e.date);
      EXPECT_EQ(l.cents, e.cents);
      EXPECT_EQ(l.name, e.name);
      EXPECT_EQ(l.memo, e.memo);
      // An id is checked where the case names one. The other cases are about text or dates, and
      // any id they carry is of no interest.
      if (!e.fitid.empty()) {
        EXPECT_EQ(l.fitid, e.fitid);
      }
      EXPECT_EQ(l.duplicate, e.duplicate);
      EXPECT_EQ(l.original_currency, e.original_currency);
    }
  }
}

// A transaction sent twice in one file is imported once: the second is a
// duplicate, proposed for nothing and counted.
TEST(OfxText, TheSameFitidTwiceIsOneTransaction) {
  const std::string bytes = sgml_statement(
      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-100.00<FITID>77<NAME>A</STMTTRN>\r\n"
      "<STMTTRN><DTPOSTED>20260105<TRNAMT>-100.00<FITID>77<NAME>A</STMTTRN>\r\n"
      "<STMTTRN><DTPOSTED>20260106<TRNAMT>-100.00<FITID>78<NAME>A</STMTTRN>");
  StatementRead r = read_statement(bytes, "S.OFX", library_parsers());
  ASSERT_TRUE(r.statement) << r.error;
  // The register is empty, so no line can match a record. Every line is then either new or a
  // duplicate, and each proposal has -1 where a matched record's number would stand.
  const std::vector<uint8_t> records;
  const auto proposals = match_statement(*r.statement, records, 2026);
  EXPECT_EQ(proposals, (std::vector<Proposal>{{ProposalKind::new_record, -1},
                                              {ProposalKind::duplicate, -1},
                                              {ProposalKind::new_record, -1}}));
  ImportResult result = apply_import(records, *r.statement, proposals);
  // Two of the three lines are added. The third is neither lost nor added in silence, for the
  // summary must count it, and the text is matched with its exact spacing.
  EXPECT_EQ(result.added, 2);
  EXPECT_NE(
      summary_text(summarize_import(*r.statement, proposals, result)).find("Duplicates:       1\n"),
      std::string::npos);
}

// Reading a statement leaves the folder of temporary files alone: nothing
// is written there and nothing there is read.
TEST(OfxText, NothingInTheTemporaryFolder) {
  // mkdtemp writes the name it chose over the X's, so this has to be an array that can be written
  // to and not a pointer to a literal.
  char folder[] = "/tmp/tal-tmpdir-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // A catalog that points nowhere is put in the folder as bait for an SGML parser that looks for
  // one there. The stream is closed at the end of its own block, so the file is complete before
  // any statement is read.
  const std::string catalog = std::string(folder) + "/catalog";
  { std::ofstream(catalog) << "CATALOG \"/nonexistent\"\n"; }
  const char* before = std::getenv("TMPDIR");
  // The value is copied because setenv may make the pointer from getenv invalid. Later the pointer
  // serves only to tell whether the variable was set.
  const std::string kept = before ? before : "";
  setenv("TMPDIR", folder, 1);
  for (const char* file : {"jan.ofx", "jan_ofx2.ofx", "jan.qfx"}) {
    StatementRead r = read_statement_file(statement_data(file), file);
    // A failure here must not end the test, or TMPDIR would stay changed for the tests that follow
    // in the same process.
    EXPECT_TRUE(r.statement) << r.error;
  }
  // A variable that was not set is removed again rather than set to an empty text, since the two
  // are not the same to a program that asks for it.
  if (before) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.exists();
  // The one entry is the catalog written above, so a file left behind by the readers would show as
  // a second.
  EXPECT_EQ(entries, 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tal
