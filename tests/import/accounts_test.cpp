// The accounts file's lines, how an account is named, the check of a
// statement against the account remembered, and the warning for a QIF or
// CSV statement that agrees with nothing in the register.
#include "import/accounts.h"

#include <gtest/gtest.h>

#include "support/statements.h"

namespace tal {
namespace {

using test::line_of;
using test::rec;
using test::records_of;

// The path stands first in the struct but last on the line, after the two ids that a tab closes,
// so the blank in the second path needs no quoting.
TEST(Accounts, TheFileReadsBackWhatItWrote) {
  const std::vector<KnownAccount> accounts = {
      {"/home/me/CHECKS.26", "121000248", "4417803321"},
      {"/home/me/with blank/SAVE.26", "", "77-1"},  // a bank may leave out BANKID
  };
  const std::string text = format_accounts(accounts);
  // An empty bank id still leaves its tab: the second line starts with one, which keeps 77-1 from
  // being read as the bank.
  EXPECT_EQ(text,
            "121000248\t4417803321\t/home/me/CHECKS.26\n"
            "\t77-1\t/home/me/with blank/SAVE.26\n");
  EXPECT_EQ(parse_accounts(text), accounts);
}

TEST(Accounts, LinesThatDoNotReadAreLeftOut) {
  const std::string text =
      "121000248\t4417803321\t/a/CHECKS.26\n"
      "no tabs at all\n"
      "one\ttab\n"
      "\n"
      "9\t\t/b/NOACCT.26\n"  // no ACCTID
      "9\t1\t\n"             // no path
      "9\t1\t/c/CR.26\r\n"   // a control character
      "8\t2\t/d/LAST.26";    // no line end at the end of the file
  // A line needs two tabs, an account and a path; the bank may be missing. Of the eight lines
  // above, the first and the last pass, so a bad line costs nothing but itself. Where a line ends
  // in CR LF, the CR stays in the path and rules the line out.
  const std::vector<KnownAccount> want = {{"/a/CHECKS.26", "121000248", "4417803321"},
                                          {"/d/LAST.26", "8", "2"}};
  EXPECT_EQ(parse_accounts(text), want);
}

TEST(Accounts, RememberReplacesTheRegistersLineOrAddsOne) {
  const std::vector<KnownAccount> one = {{"/a/CHECKS.26", "1", "11"}, {"/b/CHECKS.26", "2", "22"}};
  const KnownAccount moved{"/a/CHECKS.26", "3", "33"};
  const KnownAccount other{"/c/CHECKS.26", "4", "44"};
  // The path is the key: the line with the same path is replaced where it stands, bank and account
  // together, and the other line keeps its place.
  EXPECT_EQ(remember_account(one, moved),
            (std::vector<KnownAccount>{moved, {"/b/CHECKS.26", "2", "22"}}));
  // A path not yet known goes to the end of the list.
  EXPECT_EQ(remember_account(one, other), (std::vector<KnownAccount>{one[0], one[1], other}));
  EXPECT_EQ(find_account(one, "/b/CHECKS.26"), one[1]);
  // The path must agree as a whole; the beginning of a known one finds nothing.
  EXPECT_EQ(find_account(one, "/b/CHECKS.2"), std::nullopt);
  // Tab and line feed are the file's own separators. The tab in this bank would shift the fields
  // after it, and the line feed in the next path would cut one account into two lines.
  EXPECT_FALSE(writable_account({"/a/X.26", "1\t2", "3"}));
  EXPECT_FALSE(writable_account({"/a/X\n.26", "1", "3"}));
}

// An account either comes back from the file exactly or is refused before
// it is written, never read back as something else.
TEST(Accounts, HostileTextsComeBackOrAreRefused) {
  struct Case {
    KnownAccount account;
    bool writable;
  };
  // Blanks at either end, punctuation, bytes from 0x80 up and a long number must pass unchanged;
  // the texts refused here hold a control character. The NUL case gives the length 2, since
  // without it the string would end before its NUL.
  const Case cases[] = {
      {{"/a/semi;colon=equals#hash.26", ";", "=#"}, true},
      {{" /a/ blanks .26 ", " 12 ", " 34 "}, true},
      {{"/a/caf\x82.26", "\x9B", "\xE1\xFE"}, true},  // CP437 bytes
      {{"/a/X.26", "1", std::string(200, '7')}, true},
      {{"/a/line\nfeed.26", "1", "2"}, false},
      {{"/a/X.26", "1\r", "2"}, false},
      {{"/a/X.26", "1", std::string("2\0", 2)}, false},
      {{"/a/X.26", "1\t", "2"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writable_account(c.account), c.writable) << c.account.path;
    if (!c.writable) continue;
    // A second account follows the one under test, so a text that ran past its own line would
    // spoil the neighbour and show up too.
    const std::vector<KnownAccount> both = {c.account, {"/b/Y.26", "5", "6"}};
    EXPECT_EQ(parse_accounts(format_accounts(both)), both) << c.account.path;
  }
}

// Builds a statement with an account and a currency but no lines, enough for the tests that look
// at the account alone.
Statement ofx(std::string type, std::string bank, std::string account, std::string currency) {
  Statement s;
  s.format = StatementFormat::ofx1;
  s.account = {std::move(type), std::move(bank), std::move(account)};
  s.currency = std::move(currency);
  return s;
}

TEST(Accounts, TheAccountIsNamedByTypeLastFourAndCurrency) {
  struct Case {
    Statement statement;
    std::string text;
  };
  // An account longer than four characters is cut to its last four behind "...", a shorter one
  // such as 321 is shown whole. The cut counts characters before control bytes become "?": of 1,
  // ESC, [, 2, J the last four give "?[2J". The literal with \x07 is split because the digits
  // after it would otherwise join the hex escape.
  const Case cases[] = {
      {ofx("CHECKING", "121000248", "4417803321", "USD"), "CHECKING ...3321 USD"},
      {ofx("SAVINGS", "1", "321", ""), "SAVINGS 321"},
      {ofx("", "1", "12345", "USD"), "...2345 USD"},
      {ofx("CHECKING", "1",
           "00\x07"
           "1234",
           "USD"),
       "CHECKING ...1234 USD"},
      {ofx("CHECKING", "1", "1\x1B[2J", "USD"), "CHECKING ...?[2J USD"},
      {Statement{}, ""},  // CSV
  };
  for (const Case& c : cases) EXPECT_EQ(account_text(c.statement), c.text);
}

TEST(Accounts, AStatementOfAnotherAccountIsRefusedWithBothNamed) {
  const KnownAccount known{"/a/CHECKS.26", "121000248", "4417803321"};
  struct Case {
    Statement statement;
    std::optional<KnownAccount> known;
    std::string error;
  };
  // Bank and account are compared together, and an error needs both sides: with no account
  // remembered, or none in the statement, there is nothing to compare and the text is empty.
  const Case cases[] = {
      {ofx("CHECKING", "121000248", "4417803321", "USD"), known, ""},
      {ofx("CHECKING", "121000248", "4417809999", "USD"), std::nullopt, ""},  // the first
      {Statement{}, known, ""},                                               // QIF, CSV
      {ofx("CHECKING", "121000248", "4417809999", "USD"), known,
       "the statement is of account ...9999 at bank 121000248, CHECKS.26 of account ...3321 at "
       "bank 121000248; --new-account takes it"},
      // The same ACCTID at another bank is another account.
      {ofx("CHECKING", "026009593", "4417803321", "USD"), known,
       "the statement is of account ...3321 at bank 026009593, CHECKS.26 of account ...3321 at "
       "bank 121000248; --new-account takes it"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(other_account_error(c.statement, c.known, "CHECKS.26"), c.error) << c.error;
}

TEST(Accounts, AQifOrCsvThatMatchesNothingInItsPeriodIsWarnedOf) {
  using K = ProposalKind;
  // Two of these records, 1/4 and 1/20, fall in the period 1/3 to 1/25 of the lines below. The
  // deposit of 3/1 lies outside it, and the record without a date belongs to no period.
  const std::vector<uint8_t> records = records_of({
      rec("101", "1", "4", "CITY WATER", "", "45.20"),
      rec("102", "1", "20", "GROCER", "", "9.99"),
      rec("DEP", "3", "1", "SALARY", "", "100.00"),
      rec("DM", "", "", "NO DATE", "", "1.00"),
  });
  Statement csv;
  csv.lines = {line_of("2026-01-03", -777), line_of("2026-01-25", -888)};
  struct Case {
    const char* what;
    StatementFormat format;
    std::vector<StatementLine> lines;
    std::vector<Proposal> proposals;
    std::string warning;
  };
  const std::string two = "no line matches the 2 records of 1/3-1/25: another account's statement?";
  // The proposals are written by hand, so the warning is tested apart from the matching. A
  // conflict silences it like a match does, since the line did find a record. With the one line of
  // 3/1 the period is a single day, which holds the deposit and gives the singular "1 record".
  const Case cases[] = {
      {"nothing matches", StatementFormat::csv, csv.lines, {{K::new_record}, {K::new_record}}, two},
      {"QIF alike", StatementFormat::qif, csv.lines, {{K::new_record}, {K::new_record}}, two},
      {"one match", StatementFormat::csv, csv.lines, {{K::match, 0}, {K::new_record}}, ""},
      {"one cleared",
       StatementFormat::csv,
       csv.lines,
       {{K::already_cleared, 0}, {K::new_record}},
       ""},
      {"one close", StatementFormat::csv, csv.lines, {{K::close_match, 0}, {K::new_record}}, ""},
      {"a conflict", StatementFormat::csv, csv.lines, {{K::conflict, 0}, {K::new_record}}, ""},
      {"OFX has its account checked",
       StatementFormat::ofx2,
       csv.lines,
       {{K::new_record}, {K::new_record}},
       ""},
      {"no record in the period",
       StatementFormat::csv,
       {line_of("2026-02-01", -1), line_of("2026-02-20", -2)},
       {{K::new_record}, {K::new_record}},
       ""},
      {"one record in the period",
       StatementFormat::csv,
       {line_of("2026-03-01", -1)},
       {{K::new_record}},
       "no line matches the 1 record of 3/1-3/1: another account's statement?"},
      {"lines of another year only",
       StatementFormat::csv,
       {line_of("2025-01-05", -1)},
       {{K::outside_year}},
       ""},
  };
  for (const Case& c : cases) {
    Statement s;
    s.format = c.format;
    s.lines = c.lines;
    // Records hold a month and a day but no year, so the year 2026 has to be passed in to compare
    // them with the lines' dates.
    EXPECT_EQ(no_match_warning(s, c.proposals, records, 2026), c.warning) << c.what;
  }
}

}  // namespace
}  // namespace tal
