/*
 * Pairs bank statement lines with check register records and pins down the result: which record a
 * line gets, what the register holds afterwards and how the summary words it. Statement and
 * records go through match_statement, which gives one proposal for each line in line order;
 * apply_import turns the proposals into a new set of records, and summarize_import counts from
 * both. A proposal names its record by index, so it is good only for the records it was made from,
 * and a second import has to match again against the result of the first. Smaller tests cover
 * amounts, check numbers and new records.
 */
#include "import/match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/accounts.h"
#include "import/apply.h"
#include "import/summary.h"
#include "support/statements.h"

namespace tal {

// GoogleTest finds this overload through the namespace of its argument, so it has to stand in tal
// itself, outside the unnamed namespace below. Without it a failed comparison would not show the
// kind and record in this form.
void PrintTo(const Proposal& p, std::ostream* os) {
  *os << "{" << static_cast<int>(p.kind) << ", " << p.record << "}";
}

namespace {

using test::line_of;
using test::read_statement_file;
using test::rec;
using test::records_of;
using test::statement_data;

constexpr ProposalKind kMatch = ProposalKind::match;
constexpr ProposalKind kCleared = ProposalKind::already_cleared;
constexpr ProposalKind kNew = ProposalKind::new_record;
constexpr ProposalKind kConflict = ProposalKind::conflict;
constexpr ProposalKind kOutside = ProposalKind::outside_year;
constexpr ProposalKind kUnreadable = ProposalKind::unreadable;
constexpr ProposalKind kClose = ProposalKind::close_match;
constexpr ProposalKind kPossible = ProposalKind::possible_match;
constexpr ProposalKind kByHand = ProposalKind::by_hand;

// The proposal at a position in expected belongs to the line at the same position, so both lists
// have the same length. Its record counts from 0 in records, and -1 stands for no record.
struct MatchCase {
  const char* what;
  std::vector<std::string> records;
  std::vector<StatementLine> lines;
  std::vector<Proposal> expected;
};

// Builds a record with a fixed payee and no memo for the cases that turn on number, date and
// amount. The mark is left empty unless given, which makes the record an open one.
std::string check(const char* number, const char* month, const char* day, const char* amount,
                  const char* mark = "") {
  return rec(number, month, day, "Payee", "", amount, "", mark);
}

// A line the reader could not make out carries its reason and no date or amount set here, so
// matching has to look at readable first.
StatementLine unreadable() {
  StatementLine l;
  l.readable = false;
  l.problem = "no date";
  return l;
}

// Stronger evidence goes first, whatever the order of the lines. Check numbers are settled before
// amounts: the second line, with number 1201, gets the check although the first line has the same
// amount and a nearer date. Equal amounts are then paired by the nearest date over all lines: with
// checks of 1/10 and 1/1 and lines of 1/12 and 1/10, the second line is 0 days from the first
// check and takes it, and the first line is left with the check of 1/1.
TEST(Matching, OneToOneByTheRules) {
  // The window depends on the kind of record. A check may be up to 60 days older than its line:
  // from 1/1 the line of 3/2 is day 60 and matches, the one of 3/3 is day 61 and becomes new.
  // Other records may lie 10 days to either side: 1/12 reaches 1/22 but not 1/23, and 1/15 reaches
  // back to 1/5 but not to 1/4. The cases on both sides of a limit hold it in place.
  const MatchCase cases[] = {
      {"a check by its number, leading zeros ignored on both sides",
       {check("1201", "1", "3", "1245.67"), check("0042", "1", "3", "5.00")},
       {line_of("2026-01-07", -124567, "1201"), line_of("2026-01-07", -500, "42")},
       {{kMatch, 0}, {kMatch, 1}}},
      {"a check by its number whatever its date",
       {check("1201", "6", "30", "10.00")},
       {line_of("2026-01-07", -1000, "1201")},
       {{kMatch, 0}}},
      {"the check's number with another amount: a conflict, matched to nothing",
       {check("1202", "1", "5", "15.00"), rec("DM", "1", "8", "", "", "16.00")},
       {line_of("2026-01-08", -1600, "1202")},
       {{kConflict, 0}}},
      {"a number the register does not have: new, never matched by amount",
       {rec("DM", "1", "8", "", "", "16.00")},
       {line_of("2026-01-08", -1600, "1299")},
       {{kNew, -1}}},
      {"a check by amount up to 60 days before the line",
       {check("101", "1", "1", "50.00"), check("102", "1", "1", "60.00")},
       {line_of("2026-03-02", -5000), line_of("2026-03-03", -6000)},
       {{kMatch, 0}, {kNew, -1}}},
      {"a check dated after the line is no candidate",
       {check("101", "1", "20", "50.00")},
       {line_of("2026-01-19", -5000)},
       {{kNew, -1}}},
      {"anything else by amount within 10 days either way",
       {rec("DM", "1", "12", "", "", "100.00"), rec("DM", "1", "12", "", "", "200.00"),
        rec("DEP", "1", "15", "", "", "40.00"), rec("CM", "1", "15", "", "", "30.00")},
       {line_of("2026-01-22", -10000), line_of("2026-01-23", -20000), line_of("2026-01-05", 4000),
        line_of("2026-01-04", 3000)},
       {{kMatch, 0}, {kNew, -1}, {kMatch, 2}, {kNew, -1}}},
      {"the same amount in the other direction is no candidate",
       {rec("DEP", "1", "10", "", "", "100.00"), rec("DM", "1", "10", "", "", "20.00")},
       {line_of("2026-01-10", -10000), line_of("2026-01-10", 2000)},
       {{kNew, -1}, {kNew, -1}}},
      {"a tie: the earlier record",
       {check("1204", "1", "10", "50.00"), check("1205", "1", "10", "50.00")},
       {line_of("2026-01-20", -5000)},
       {{kMatch, 0}}},
      {"the nearest date before the earlier record",
       {check("1204", "1", "5", "50.00"), check("1205", "1", "15", "50.00")},
       {line_of("2026-01-16", -5000)},
       {{kMatch, 1}}},
      {"two equal payments on the same day take one record each",
       {rec("DM", "1", "10", "", "", "20.00"), rec("DM", "1", "10", "", "", "20.00"),
        rec("DM", "1", "10", "", "", "20.00")},
       {line_of("2026-01-10", -2000), line_of("2026-01-10", -2000)},
       {{kMatch, 0}, {kMatch, 1}}},
      {"two equal payments and one record: the second is new",
       {rec("DM", "1", "10", "", "", "20.00")},
       {line_of("2026-01-10", -2000), line_of("2026-01-10", -2000)},
       {{kMatch, 0}, {kNew, -1}}},
      {"the nearest date wins across lines, not the first line",
       {check("1", "1", "10", "50.00"), check("2", "1", "1", "50.00")},
       {line_of("2026-01-12", -5000), line_of("2026-01-10", -5000)},
       {{kMatch, 1}, {kMatch, 0}}},
      {"a check matched by number is not taken by an amount",
       {check("1201", "1", "3", "50.00")},
       {line_of("2026-01-04", -5000), line_of("2026-01-07", -5000, "1201")},
       {{kNew, -1}, {kMatch, 0}}},
      {"records marked X or not by one rule: the earlier record, or already cleared",
       {check("1204", "1", "10", "50.00"), check("1205", "1", "10", "50.00", "X"),
        rec("DEP", "1", "2", "", "", "2187.44", "", "X")},
       {line_of("2026-01-12", -5000), line_of("2026-01-02", 218744)},
       {{kMatch, 0}, {kCleared, 2}}},
      {"a monthly check: last month's cleared one does not take this month's line",
       {check("1356", "11", "1", "1245.67", "X"), check("1357", "12", "1", "1245.67", "P")},
       {line_of("2026-12-05", -124567)},
       {{kMatch, 1}}},
      {"a monthly payment: the nearer record, not the cleared one",
       {rec("DM", "1", "24", "", "", "9.99", "", "X"), rec("DM", "2", "3", "", "", "9.99")},
       {line_of("2026-02-03", -999)},
       {{kMatch, 1}}},
      {"a monthly payment cleared already is the nearest: already cleared",
       {rec("DM", "1", "24", "", "", "9.99", "", "X"), rec("DM", "2", "3", "", "", "9.99")},
       {line_of("2026-01-24", -999)},
       {{kCleared, 0}}},
      {"check numbers written in the description",
       {check("103", "1", "5", "45.00"), check("104", "1", "5", "45.00"),
        check("105", "1", "5", "45.00"), check("106", "1", "5", "45.00")},
       {line_of("2026-01-10", -4500, "", "CHECK 104"),
        line_of("2026-01-11", -4500, "", "Check No. 103"),
        line_of("2026-01-12", -4500, "", "chk #106"),
        line_of("2026-01-13", -4500, "", "CHECK #105")},
       {{kMatch, 1}, {kMatch, 0}, {kMatch, 3}, {kMatch, 2}}},
      {"a number no record holds as a check: matched by amount",
       {rec("DM", "1", "8", "", "", "16.00"), rec("DEP", "1", "8", "", "", "100.00")},
       {line_of("2026-01-08", -1600, "123456"), line_of("2026-01-08", 10000, "55")},
       {{kMatch, 0}, {kMatch, 1}}},
      {"a typing slip: two neighbouring digits swapped, one digit changed",
       {rec("DM", "1", "18", "", "", "112.65"), rec("DEP", "1", "5", "", "", "45.20"),
        rec("DM", "1", "7", "", "", "0.45")},
       {line_of("2026-01-19", -11256), line_of("2026-01-06", 4502), line_of("2026-01-07", -46)},
       {{kClose, 0}, {kClose, 1}, {kClose, 2}}},
      {"no typing slip: other digits, fewer digits, the other direction, outside the window",
       {rec("DM", "1", "18", "", "", "112.65"), rec("DEP", "1", "18", "", "", "45.20"),
        rec("DM", "2", "18", "", "", "77.10")},
       {line_of("2026-01-19", -21165), line_of("2026-01-19", -1265), line_of("2026-01-19", -4502),
        line_of("2026-03-01", -7701)},
       {{kNew, -1}, {kNew, -1}, {kNew, -1}, {kNew, -1}}},
      {"no close match for a record marked X, nor for a line with an exact candidate",
       {rec("DM", "1", "18", "", "", "112.65", "", "X"), rec("DM", "1", "10", "", "", "20.00"),
        rec("DM", "1", "10", "", "", "20.01")},
       {line_of("2026-01-19", -11256), line_of("2026-01-10", -2000), line_of("2026-01-10", -2000)},
       {{kNew, -1}, {kMatch, 1}, {kNew, -1}}},
      {"a check number cleared already",
       {check("1201", "1", "3", "10.00", "X"), check("1201", "1", "3", "10.00")},
       {line_of("2026-01-07", -1000, "1201"), line_of("2026-01-07", -1000, "1201")},
       {{kCleared, 0}, {kMatch, 1}}},
      {"a check matched twice in one statement: the second is a conflict",
       {check("1201", "1", "3", "10.00")},
       {line_of("2026-01-07", -1000, "1201"), line_of("2026-01-08", -1000, "1201")},
       {{kMatch, 0}, {kConflict, 0}}},
      {"outside the register's year; unreadable",
       {rec("DM", "12", "31", "", "", "3.00")},
       {line_of("2025-12-31", -300), line_of("2027-01-01", -300), unreadable()},
       {{kOutside, -1}, {kOutside, -1}, {kUnreadable, -1}}},
      {"a record without a date of the year is matched by number only",
       {rec("DM", "", "", "", "", "3.00"), rec("DM", "2", "30", "", "", "3.00"),
        check("7", "", "", "3.00")},
       {line_of("2026-01-05", -300), line_of("2026-01-05", -300, "7")},
       {{kNew, -1}, {kMatch, 2}}},
      {"an Amount of other characters counts as the balances count it",
       {rec("DM", "1", "5", "", "", "12.3:"), rec("DM", "1", "5", "", "", "1 .00")},
       {line_of("2026-01-05", -1240), line_of("2026-01-05", -1000)},
       {{kMatch, 0}, {kMatch, 1}}},
      {"an empty Amount is zero",
       {rec("DEP", "1", "5")},
       {line_of("2026-01-05", 0)},
       {{kMatch, 0}}},
      {"outside the window, the amount and a payee like the bank's text: a possible match",
       {rec("DM", "1", "2", "Netflix", "TV", "15.49"),
        rec("DM", "3", "1", "City Water", "", "45.20")},
       {line_of("2026-02-20", -1549, "", "NETFLIX.COM 866-579-7172 CA"),
        line_of("2026-01-10", -4520, "", "CITY OF SPRINGFIELD WATER DEPT")},
       {{kPossible, 0}, {kPossible, 1}}},
      {"no possible match: another payee, the other direction, marked X, a check number, "
       "a bank text of no payee's words",
       {rec("DM", "1", "2", "Netflix", "", "15.49"), rec("DEP", "1", "2", "Netflix", "", "9.99"),
        rec("DM", "1", "2", "Hulu", "", "7.99", "", "X"),
        rec("DM", "1", "2", "Spotify", "", "11.99"), rec("DM", "1", "2", "Spotify", "", "3.00")},
       {line_of("2026-02-20", -1549, "", "HULU"), line_of("2026-02-20", -999, "", "NETFLIX"),
        line_of("2026-02-20", -799, "", "HULU"), line_of("2026-02-20", -1199, "", "CHECK 5555"),
        line_of("2026-02-20", -300, "", "POS DEBIT")},
       {{kNew, -1}, {kNew, -1}, {kNew, -1}, {kNew, -1}, {kNew, -1}}},
      {"a possible match takes the nearest date, and never a record another line matched",
       {rec("DM", "1", "5", "Gym", "", "30.00"), rec("DM", "3", "1", "Gym", "", "30.00"),
        rec("DM", "5", "1", "Gym", "", "30.00")},
       {line_of("2026-05-02", -3000, "", "GYM"), line_of("2026-04-02", -3000, "", "GYM"),
        line_of("2026-04-03", -3000, "", "GYM"), line_of("2026-07-01", -3000, "", "GYM")},
       {{kMatch, 2}, {kPossible, 1}, {kPossible, 0}, {kNew, -1}}},
  };
  // A close match is a slip in typing: 112.65 and 112.56 differ by two neighbouring digits
  // swapped, 0.45 and 0.46 by one digit. 211.65 is refused because the digits that changed places
  // are not neighbours. A line that had an exact candidate gets no close match even when another
  // line took that candidate: the second line of 20.00 becomes new and the record of 20.01 stays
  // free.
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    Statement s;
    // A usable check number binds the line. If the register has the check with another amount, the
    // line is a conflict, and if it lacks the check, the line is new, even with a record of the
    // same amount on the same day. Six digits, or a number on money coming in, do not count as a
    // check number, and such a line goes by its amount.
    s.lines = c.lines;
    // Possible matches come last, from the records still free. In the Gym case the line of 5/2 has
    // taken the record of 5/1, so the line of 4/2 gets 3/1, 32 days away, although 5/1 would be
    // nearer at 29. The line of 4/3 gets 1/5, and nothing is left for 7/1.
    EXPECT_EQ(match_statement(s, records_of(c.records), 2026), c.expected);
  }
}

TEST(RecordCents, AsTheBalancesReadTheAmount) {
  struct Case {
    const char* amount;
    // Ten characters of "?" come to 16666666665, more than 32 bits can hold, so the cents need 64.
    int64_t cents;
  };
  // The point is skipped, not used to place the digits: "12" is 12 cents and "1.5" is 15. The
  // values agree with taking the low four bits of each character as its digit. A colon is then 10,
  // so "12.3:" gives 1000 + 200 + 30 + 10 = 1240; a blank is 0, "A" is 1 and "?" is 15.
  const Case cases[] = {
      {"1.25", 125},
      {"", 0},
      {"1234567.89", 123456789},
      {"9999999.99", 999999999},
      {".50", 50},
      {"12.3:", 1240},
      {"1 .00", 1000},
      {"A.00", 100},
      {"12", 12},
      {"1.5", 15},
      {"??????????", 16666666665},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // A deposit marked X, alone in the register, makes the cleared balance equal to the record's
    // own cents with a plus sign, so the two readings can be compared directly.
    const auto r = records_of({rec("DEP", "1", "1", "", "", c.amount, "", "X")});
    EXPECT_EQ(record_cents(r.data()), c.cents);
    // What B shows for the record alone.
    EXPECT_EQ(cleared_balance_text(r), cents_text(c.cents));
  }
}

// The January statement in each format against a register that holds the
// month: the same proposals from every format.
const std::vector<std::string> kJanuaryRegister = {
    rec("DEP", "1", "2", "Payroll", "INC", "2187.44", "", "X"),
    rec("1201", "1", "3", "Riverside Mortgage Co", "MTG", "1245.67"),
    rec("1202", "1", "5", "Scouts Troop 212", "CHR", "15.00", "", "P"),
    rec("1203", "1", "6", "Public Library", "ENT", "25.00"),
    rec("DM", "1", "12", "ATM withdrawal", "CSH", "100.00"),
    rec("1204", "1", "10", "Northern Gas", "UTL", "50.00"),
    rec("1205", "1", "10", "City Water", "UTL", "50.00"),
    rec("DEP", "1", "15", "Refund", "", "40.00"),
};

// In the order of the statement's lines, which is why the refund, record 7, comes last. Record 3,
// check 1203, appears nowhere: the statement has no line for it, and it must come out unmarked.
const std::vector<Proposal> kJanuaryProposals = {
    {kCleared, 0}, {kMatch, 1}, {kConflict, 2}, {kMatch, 4}, {kMatch, 5},
    {kMatch, 6},   {kNew, -1},  {kOutside, -1}, {kMatch, 7},
};

// The parameter is the name of a statement file; the test body is the same for each format.
class JanuaryImport : public ::testing::TestWithParam<const char*> {};

TEST_P(JanuaryImport, ProposalsResultAndSummary) {
  // The file name serves twice, to find the file and as the name handed to the reader.
  StatementRead r = read_statement_file(statement_data(GetParam()), GetParam());
  // The statement is dereferenced from here on, so a file that fails to read has to end the test
  // with the reader's message.
  ASSERT_TRUE(r.statement) << r.error;
  const auto records = records_of(kJanuaryRegister);
  const auto proposals = match_statement(*r.statement, records, 2026);
  EXPECT_EQ(proposals, kJanuaryProposals);

  ImportResult result = apply_import(records, *r.statement, proposals);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.matched, 5);
  EXPECT_EQ(result.added, 1);
  // One record is added behind the eight. The size is asserted because the lines below index into
  // the result.
  ASSERT_EQ(result.records.size(), records.size() + kRecordSize);
  // These are the records of the five matches; record 0 was marked before and is not counted among
  // them.
  for (int k : {1, 4, 5, 6, 7}) EXPECT_EQ(result.records[k * kRecordSize + kMark.offset], 'X');
  EXPECT_EQ(result.records[2 * kRecordSize + kMark.offset], 'P');  // the conflict: untouched
  EXPECT_EQ(result.records[3 * kRecordSize + kMark.offset], kEmpty);
  ImportSummary s = summarize_import(*r.statement, proposals, result);
  // The difference can be worked out only where the statement gives a closing balance, so that
  // line of the summary is expected for some of the files and not for others.
  const bool closing = r.statement->closing_balance.has_value();
  // OFX names the account and its currency.
  const bool ofx =
      r.statement->format == StatementFormat::ofx1 || r.statement->format == StatementFormat::ofx2;
  // 2187.44 - 1245.67 - 100 - 50 - 50 + 40 - 12 = 769.77
  EXPECT_EQ(summary_text(s), std::string(ofx ? "Account:          CHECKING ending 3321\n"
                                               "Currency:         USD\n"
                                             : "") +
                                 std::string("Lines read:       9\n"
                                             "Matched:          5\n"
                                             "Already cleared:  1\n"
                                             "Added:            1\n"
                                             "Conflicts:        1\n"
                                             "Outside the year: 1\n"
                                             "Cleared balance:  769.77\n") +
                                 (closing ? "Difference:       1826.44\n" : ""));

  // The same statement again changes nothing: all is cleared already.
  const auto again = match_statement(*r.statement, result.records, 2026);
  // The line that was new now finds its own record, number 8, already marked X. The conflict stays
  // a conflict because the first import left check 1202 as it was, and the line of another year
  // stays outside.
  std::vector<Proposal> expected = {{kCleared, 0}, {kCleared, 1},  {kConflict, 2},
                                    {kCleared, 4}, {kCleared, 5},  {kCleared, 6},
                                    {kCleared, 8}, {kOutside, -1}, {kCleared, 7}};
  EXPECT_EQ(again, expected);
  ImportResult second = apply_import(result.records, *r.statement, again);
  // Compared byte for byte, so a rewrite that leaves the counts at zero would still be noticed.
  EXPECT_EQ(second.records, result.records);
  EXPECT_EQ(second.matched + second.added, 0);
}

// A file added here must hold the same nine lines as the others, since the proposals and the sums
// are shared.
INSTANTIATE_TEST_SUITE_P(EveryFormat, JanuaryImport,
                         ::testing::Values("jan.ofx", "jan_ofx2.ofx", "jan.qfx", "jan.qif",
                                           "jan.csv"));

// Two statements share the fee of 1/20. The first import adds it as record 1, already marked X,
// and the second must find it there instead of adding it again.
TEST(Import, OverlappingStatementsProposeNothingTwice) {
  const auto records = records_of({rec("DM", "1", "10", "", "", "20.00")});
  Statement first, second;
  first.lines = {line_of("2026-01-10", -2000), line_of("2026-01-20", -700, "", "FEE")};
  second.lines = {line_of("2026-01-20", -700, "", "FEE"), line_of("2026-02-02", -800)};
  ImportResult a = apply_import(records, first, match_statement(first, records, 2026));
  // Matched against the records the first import returned; against the old ones the fee would look
  // new a second time.
  const auto p = match_statement(second, a.records, 2026);
  EXPECT_EQ(p, (std::vector<Proposal>{{kCleared, 1}, {kNew, -1}}));
}

TEST(Import, AMonthlyPaymentImportedTwiceProposesNothingNew) {
  const auto records = records_of(
      {check("1356", "11", "1", "1245.67", "X"), check("1357", "12", "1", "1245.67", "P")});
  Statement s;
  // Both checks have the same amount, and the line of 12/5 has both in its window of 60 days: 1356
  // is 34 days back, 1357 only 4. The nearer one wins, and 1356 goes to the line of 11/3.
  s.lines = {line_of("2026-11-03", -124567), line_of("2026-12-05", -124567)};
  const auto p = match_statement(s, records, 2026);
  EXPECT_EQ(p, (std::vector<Proposal>{{kCleared, 0}, {kMatch, 1}}));
  ImportResult a = apply_import(records, s, p);
  // The mark P does not keep a record from being matched; the import replaces it with X.
  EXPECT_EQ(a.records[kRecordSize + kMark.offset], 'X');
  EXPECT_EQ(match_statement(s, a.records, 2026),
            (std::vector<Proposal>{{kCleared, 0}, {kCleared, 1}}));
}

TEST(Import, ACloseMatchOnlyWhenTaken) {
  const auto records = records_of({rec("DM", "1", "18", "FEE", "", "112.65"),
                                   rec("DEP", "1", "5", "PAY", "", "45.20", "", "P")});
  Statement s;
  s.lines = {line_of("2026-01-19", -11256), line_of("2026-01-06", 4502)};
  const auto p = match_statement(s, records, 2026);
  // The rest of the test takes and leaves these two proposals by position, so it stops here if
  // they are not both close matches.
  ASSERT_EQ(p, (std::vector<Proposal>{{kClose, 0}, {kClose, 1}}));
  // All proposals, as --yes takes them: no close match, nothing added.
  ImportResult all = apply_import(records, s, p);
  EXPECT_EQ(all.records, records);
  EXPECT_EQ(all.matched + all.added + all.corrected, 0);
  // The first taken: the bank's amount, marked X; the second left.
  const bool accepted[] = {true, false};
  // The flags go by the position of the proposal. Without flags a close match is left alone; a
  // true flag is what lets it change the register.
  ImportResult taken = apply_import(records, s, p, accepted);
  // Counted apart, because the record's amount was changed and not just its mark.
  EXPECT_EQ(taken.corrected, 1);
  EXPECT_EQ(taken.added, 0);
  // Both the amount and the mark of the first record change, from 112.65 to 112.56 and to X. The
  // second keeps 45.20 and its P.
  auto expected = records_of({rec("DM", "1", "18", "FEE", "", "112.56", "", "X"),
                              rec("DEP", "1", "5", "PAY", "", "45.20", "", "P")});
  EXPECT_EQ(taken.records, expected);
  // Imported again, it is cleared.
  EXPECT_EQ(match_statement(s, taken.records, 2026)[0], (Proposal{kCleared, 0}));
}

// What the user takes in the review, and what --yes (all proposals) never
// takes: the record marked X with the bank's amount where they differ.
TEST(Import, TheUsersOwnDecisionsOnlyWhenTaken) {
  struct Case {
    const char* what;
    Proposal proposal;
    std::string record_after;  // when taken
  };
  // This local string hides the helper function of the same name for the rest of the test.
  const std::string check = rec("103", "1", "22", "GAS CO", "UTL", "120.00", "", "P");
  const Case cases[] = {
      {"a conflict: the check takes the bank's amount",
       {ProposalKind::conflict, 0},
       rec("103", "1", "22", "GAS CO", "UTL", "102.00", "", "X")},
      {"matched by hand to a record of another amount",
       {kByHand, 0},
       rec("103", "1", "22", "GAS CO", "UTL", "102.00", "", "X")},
      {"matched by hand to a record of its amount",
       {kByHand, 1},
       rec("DM", "1", "2", "GAS CO", "", "102.00", "", "X")},
      {"a possible match", {kPossible, 1}, rec("DM", "1", "2", "GAS CO", "", "102.00", "", "X")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto records = records_of({check, rec("DM", "1", "2", "GAS CO", "", "102.00")});
    Statement s;
    // The line is far from both dates, 1/22 and 1/2, and carries a check number. Applying a
    // proposal does not test the windows again: the record it names is the one that is changed.
    s.lines = {line_of("2026-03-30", -10200, "103")};
    // The proposal is set by hand, since a decision such as by_hand comes from the user and not
    // from the matching rules.
    const std::vector<Proposal> p = {c.proposal};
    // Without flags these kinds change nothing, unlike a plain match, which is taken by default.
    EXPECT_EQ(apply_import(records, s, p).records, records);
    const bool taken[] = {true};
    const ImportResult r = apply_import(records, s, p, taken);
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(r.added, 0);
    std::vector<std::string> after = {check, rec("DM", "1", "2", "GAS CO", "", "102.00")};
    // One record is replaced in the expected register, so the comparison also shows that the other
    // stays as it was.
    after[static_cast<size_t>(c.proposal.record)] = c.record_after;
    EXPECT_EQ(r.records, records_of(after));
    const bool left[] = {false};
    // A false flag has the same effect as no flags at all for these kinds.
    EXPECT_EQ(apply_import(records, s, p, left).records, records);
  }
}

// M's list: the open records of the line's direction, nearest in amount,
// then in date, then the earlier record.
TEST(Import, TheRecordsALineMayBeMatchedToByHand) {
  const auto records = records_of({
      rec("DM", "1", "10", "A", "", "50.00"),           // 0: the amount, 10 days before
      rec("DM", "1", "24", "B", "", "50.00"),           // 1: the amount, 4 days after
      rec("DM", "1", "20", "C", "", "50.00", "", "X"),  // marked X
      rec("DEP", "1", "20", "D", "", "50.00"),          // money in
      rec("DM", "1", "20", "E", "", "49.00"),           // 1.00 apart
      rec("101", "", "", "F", "", "50.00"),             // no date: after the dated ones
      rec("CM", "1", "20", "G", "", "50.00"),           // money in
      rec("DM", "1", "20", "H", "", "50.00"),           // held by another line
      rec("DM", "1", "20", "I", "", "500.00"),          // 450.00 apart
  });
  // One flag for each of the nine records; a flag set means that another line has the record
  // already, so it is not offered again.
  std::vector<bool> held(9, false);
  held[7] = true;
  // The amount weighs more than the date. Records 1, 0 and 5 have exactly 50.00 and come first, at
  // 4 days, at 10 days and without a date; record 4 follows although it is of the very day,
  // because it is 1.00 apart. Record 8 shows that no distance in amount shuts a record out.
  EXPECT_EQ(hand_match_candidates(line_of("2026-01-20", -5000), records, 2026, held),
            (std::vector<int>{1, 0, 5, 4, 8}));
  // With the sign turned, the money coming in is offered. Both records have the same amount and
  // day, so the earlier one leads.
  EXPECT_EQ(hand_match_candidates(line_of("2026-01-20", 5000), records, 2026, held),
            (std::vector<int>{3, 6}));
}

TEST(Import, OnlyTheAcceptedProposals) {
  const auto records =
      records_of({rec("DM", "1", "10", "", "", "20.00"), rec("DM", "1", "11", "", "", "30.00")});
  Statement s;
  s.lines = {line_of("2026-01-10", -2000), line_of("2026-01-11", -3000),
             line_of("2026-01-12", -100), line_of("2026-01-13", -200)};
  // The first two lines match records 0 and 1 and the last two are new. The flags below take one
  // of each kind and refuse the other.
  const auto p = match_statement(s, records, 2026);
  const bool accepted[] = {false, true, true, false};
  ImportResult r = apply_import(records, s, p, accepted);
  EXPECT_EQ(r.matched, 1);
  EXPECT_EQ(r.added, 1);
  // Refused, so the record keeps its empty mark although its line matched exactly.
  EXPECT_EQ(r.records[kMark.offset], kEmpty);
  EXPECT_EQ(r.records[kRecordSize + kMark.offset], 'X');
  ASSERT_EQ(r.records.size(), 3u * kRecordSize);
  // The Amount is written from the left of its field, so the fourth character is the last zero of
  // "1.00".
  EXPECT_EQ(r.records[2 * kRecordSize + kAmount.offset + 3], '0');  // "1.00"
}

TEST(Import, NoMoreThanTheCapacity) {
  // One place is left free. The records are dated 1/1, 31 days before the first line, so their
  // equal amount of 1.00 does not match it and both lines count as new.
  std::vector<std::string> texts(kRecordCapacity - 1, rec("DM", "1", "1", "", "", "1.00"));
  const auto records = records_of(texts);
  Statement s;
  s.lines = {line_of("2026-02-01", -100), line_of("2026-02-02", -200)};
  const auto p = match_statement(s, records, 2026);
  ImportResult r = apply_import(records, s, p);
  // The message counts the whole import: 899 records and 2 new ones need room for 901.
  EXPECT_EQ(r.error, "the 2 new records do not fit (899 of 900 used); /RC:901 makes room");
  // It is all or nothing: one of the two would have fitted, but the records come back unchanged.
  EXPECT_EQ(r.records, records);
  EXPECT_EQ(r.added, 0);
  // Exactly full is allowed: 899 and 1 make 900.
  EXPECT_EQ(capacity_error(899, 1), "");
}

TEST(CheckNumbers, FromTheLineOrItsDescription) {
  struct Case {
    const char* name;
    int64_t cents;
    const char* own;  // the line's own check number
    const char* number;
  };
  // The word before the number must stand alone, and the number must end as a number: CHECKCARD
  // 1234 and CHECK 104A give nothing. Leading zeros are dropped, so "# 0104" agrees with 104. The
  // sign is part of the rule, since with money coming in even the line's own number 55 is ignored.
  const Case cases[] = {
      {"CHECK 104", -4500, "", "104"},
      {"CHECK #104", -4500, "", "104"},
      {"CHECK # 0104", -4500, "", "104"},
      {"chk 104", -4500, "", "104"},
      {"Check No. 104", -4500, "", "104"},
      {"CHECK NO 104 CLEARED", -4500, "", "104"},
      {"CHEQUE 88", -4500, "", "88"},
      {"CHECK 104", -4500, "77", "77"},          // its own first
      {"CHECKCARD 1234 GROCER", -4500, "", ""},  // not a whole word
      {"RECHECK 104", -4500, "", ""},
      {"CHECK 104A", -4500, "", ""},
      {"CHECK 123456", -4500, "", ""},  // more than a Number holds
      {"", -4500, "123456", ""},
      {"CHECK 104", 4500, "", ""},  // money in is no check
      {"", 4500, "55", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementLine l = line_of("2026-01-05", c.cents, c.own, c.name);
    EXPECT_EQ(line_check_number(l), c.number);
  }
  // With no number of its own and none in the name, the line is searched in its memo too.
  StatementLine memo = line_of("2026-01-05", -100);
  memo.memo = "Check 12";
  EXPECT_EQ(line_check_number(memo), "12");
  // The record a new line becomes is numbered so.
  auto r = record_for_line(line_of("2026-01-05", -4500, "", "CHECK #104"));
  ASSERT_TRUE(r);
  // The Number is the first field of a record and is filled from the left.
  EXPECT_EQ(std::string(r->begin(), r->begin() + 3), "104");
}

// What --yes prints beside the counts: the account, the date order, the
// close matches and skipped rows by line, the warning.
TEST(Summary, SaysWhatItLeftAndHowItRead) {
  const auto records = records_of({rec("DM", "1", "18", "FEE", "", "112.65"),
                                   rec("DEP", "1", "2", "PAY", "", "100.00", "", "X")});
  Statement s;
  s.format = StatementFormat::ofx1;
  s.account = {"CHECKING", "121000248", "0012345678"};
  s.currency = "USD";
  s.date_order = DateOrder::dmy;
  // Both days, 2 and 9, could be months as well. That doubt is why the summary names the date
  // order.
  s.lines = {line_of("2026-01-02", 10000), line_of("2026-01-09", -11256)};
  s.lines[0].line = 4;
  s.lines[1].line = 9;
  s.skipped = {{2, "01/01/2026,Beginning balance,1000.00"}};
  const auto p = match_statement(s, records, 2026);
  ImportResult result = apply_import(records, s, p);
  // The balance is 100.00, the deposit marked X. The close match was not taken, so its record does
  // not count.
  EXPECT_EQ(summary_text(summarize_import(s, p, result)),
            "Account:          CHECKING ending 5678\n"
            "Currency:         USD\n"
            "Date order:       day/month\n"
            "Lines read:       2\n"
            "Matched:          0\n"
            "Already cleared:  1\n"
            "Added:            0\n"
            "Close matches:    1, left for you (tal --import without --yes)\n"
            "  line 9: -112.56, the record DM 1/18 has 112.65\n"
            "Conflicts:        0\n"
            "Outside the year: 0\n"
            "Skipped rows:     1\n"
            "  line 2: 01/01/2026,Beginning balance,1000.00\n"
            "Cleared balance:  100.00\n");
  // A day above 12 says the order by itself.
  s.lines[1].date.day = 13;
  EXPECT_EQ(date_order_text(s), "");
  // Two digits are fewer than the four that would be shown, so the account is printed whole.
  EXPECT_EQ(summary_account_text(StatementAccount{"SAVINGS", "", "77"}), "SAVINGS ending 77");
  EXPECT_EQ(summary_account_text(StatementAccount{}), "");
}

// A pending line neither clears the record of its amount nor becomes one,
// and the summary counts it.
TEST(Summary, APendingLineIsCountedNotTaken) {
  const auto records = records_of({rec("DM", "1", "18", "FEE", "", "3.50")});
  Statement s;
  // Without the pending flag the first line would match the record, by amount and day, and the
  // second would become a new record. The flag has to win over both.
  s.lines = {line_of("2026-01-18", -350), line_of("2026-01-20", -700)};
  for (StatementLine& l : s.lines) l.pending = true;
  const auto p = match_statement(s, records, 2026);
  EXPECT_EQ(p, (std::vector<Proposal>{{ProposalKind::pending}, {ProposalKind::pending}}));
  ImportResult result = apply_import(records, s, p);
  EXPECT_EQ(result.records, records);
  // The pending lines count as read but not as matched or added, and the balance stays at 0.00
  // because no record was marked.
  EXPECT_EQ(summary_text(summarize_import(s, p, result)),
            "Lines read:       2\n"
            "Matched:          0\n"
            "Already cleared:  0\n"
            "Added:            0\n"
            "Conflicts:        0\n"
            "Outside the year: 0\n"
            "Pending:          2, not posted yet\n"
            "Cleared balance:  0.00\n");
}

TEST(Summary, AStatementOfAnotherAccountIsWarnedOf) {
  const std::string warning =
      "no line matches the 1 record of 1/10-1/15: another account's statement?";
  struct Case {
    const char* what;
    StatementFormat format;
    std::vector<std::string> records;
    std::string expected;
  };
  // The period runs from 1/10 to 1/15, the dates of the two lines below. In the first case the
  // record of 1/3 lies before it and that of 1/14 inside, which is why the warning speaks of 1
  // record. Where both records lie outside, there is nothing the lines could have matched, and no
  // warning is due.
  const Case cases[] = {
      {"no line matches, records in the period",
       StatementFormat::csv,
       {rec("DM", "1", "3", "", "", "31.50"), rec("DM", "1", "14", "", "", "87.25")},
       warning},
      {"the same in QIF", StatementFormat::qif, {rec("DEP", "1", "12", "", "", "31.50")}, warning},
      {"a line matches",
       StatementFormat::csv,
       {rec("DM", "1", "10", "", "", "1.00"), rec("DM", "1", "12", "", "", "31.50")},
       ""},
      {"no record in the period",
       StatementFormat::csv,
       {rec("DM", "1", "3", "", "", "31.50"), rec("DM", "2", "20", "", "", "87.25")},
       ""},
      {"OFX names its account", StatementFormat::ofx2, {rec("DM", "1", "12", "", "", "31.50")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Statement s;
    s.format = c.format;
    s.lines = {line_of("2026-01-10", -100), line_of("2026-01-15", -200)};
    const auto records = records_of(c.records);
    // Here the proposals come from the matching itself, so the case with 1.00 on 1/10 is silent
    // because a line really finds its record.
    const auto p = match_statement(s, records, 2026);
    EXPECT_EQ(no_match_warning(s, p, records, 2026), c.expected);
    ImportResult result = apply_import(records, s, p);
    const std::string text = summary_text(summarize_import(s, p, result));
    // The warning is the last line of the summary. When none is expected, the text must not end in
    // an empty warning line either.
    EXPECT_EQ(text.ends_with("Warning:          " + c.expected + "\n"), !c.expected.empty())
        << text;
  }
}

TEST(NewRecords, FromTheLine) {
  struct Case {
    const char* what;
    StatementLine line;
    std::string record;  // file form
  };
  // Two UTF-8 bytes make one character, so each accented letter becomes a single "?", and so does
  // each of the brackets, the bar and the tilde. The literal is split before BER because B and E
  // are hex digits and would join the escape.
  StatementLine accented = line_of("2026-03-07", -4550, "1206",
                                   "CAF\xC3\x89 \xC3\x9C"
                                   "BER {X}|~");
  // A tab or a run of blanks becomes one blank before the cut, so the 17 characters kept are
  // "Order #12 of a ve".
  accented.memo = "Order\t#12  of   a very long description";
  // 1234567.89 fills the ten characters of an Amount. The number 55 is dropped because money
  // coming in becomes a DEP record.
  StatementLine deposit = line_of("2026-11-30", 123456789, "55", "PAYROLL");
  // Six digits do not fit the Number, and the record is written as DM rather than with a number
  // cut short.
  StatementLine long_number = line_of("2026-01-01", -100, "123456", "");
  // The byte 0xE9 alone is not valid UTF-8 and still gives one "?" without swallowing the C behind
  // it. The literal is split because B and C would otherwise be read as part of the escapes.
  StatementLine control = line_of("2026-01-09", -1, "",
                                  std::string("A\x01"
                                              "B\xE9"
                                              "C",
                                              5));
  const Case cases[] = {
      {"a check: its number, its date, text the register can hold, cut", accented,
       rec("1206", "3", "7", "CAF? ?BER ?X???", "", "45.50", "Order #12 of a ve", "X")},
      {"money in with a check number is a deposit", deposit,
       rec("DEP", "11", "30", "PAYROLL", "", "1234567.89", "", "X")},
      {"a check number longer than the Number", long_number,
       rec("DM", "1", "1", "", "", "1.00", "", "X")},
      {"control bytes and code page 1252", control,
       rec("DM", "1", "9", "A?B?C", "", "0.01", "", "X")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = record_for_line(c.line);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), static_cast<size_t>(kRecordSize));
    // The whole record is compared, so the unused places of each field must hold the empty byte
    // too.
    EXPECT_EQ(std::vector<uint8_t>(r->begin(), r->end()), records_of({c.record}));
  }
  // 1000000000 cents is 10000000.00, eleven characters where the Amount has ten. The line gives no
  // record instead of a shortened sum.
  EXPECT_FALSE(record_for_line(line_of("2026-01-01", 1000000000)));
}

TEST(NewRecords, InDateOrderAtTheEnd) {
  Statement s;
  // The names spell the expected order. C and D share 1/20 and must keep the order of the
  // statement, so the sort by date has to be a stable one.
  s.lines = {line_of("2026-01-20", -100, "", "C"), line_of("2026-01-05", -200, "", "A"),
             line_of("2026-01-20", -300, "", "D"), line_of("2026-01-06", -400, "", "B")};
  // The lines to turn into records are given by their positions in the statement.
  const int all[] = {0, 1, 2, 3};
  auto r = records_for_lines(s, all);
  ASSERT_EQ(r.size(), 4u);
  std::string order;
  // The first character of the payee is enough to tell the four records apart.
  for (const auto& rec : r) order += static_cast<char>(rec[kPayee.offset]);
  EXPECT_EQ(order, "ABCD");
}

}  // namespace
}  // namespace tal
