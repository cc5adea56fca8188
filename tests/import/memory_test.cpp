// The statements remembered: the memory file's text, the statement's
// period, and the cleared balance as of a statement.
#include "import/memory.h"

#include <gtest/gtest.h>

#include "import/apply.h"
#include "support/statements.h"

namespace tal {
namespace {

using test::line_of;
using test::rec;
using test::records_of;

// Builds a remembered statement from what a test needs to vary. The beginning balance, line count,
// account ids and `shown` list keep their defaults, so a test that depends on one of these sets it
// afterwards.
RememberedStatement taken(StatementDate from, StatementDate to, std::vector<uint64_t> cleared,
                          std::optional<int64_t> closing = std::nullopt) {
  RememberedStatement s;
  s.period = {from, to};
  s.closing = closing;
  s.cleared = std::move(cleared);
  return s;
}

// `index` counts whole records from zero in a buffer where they lie back to back. There is no
// bounds check, so the caller must keep `index` inside the buffer.
uint64_t print_of(const std::vector<uint8_t>& records, int index) {
  return record_fingerprint(records.data() + index * kRecordSize);
}

TEST(StatementMemory, TheFileReadsBackAsWritten) {
  StatementMemory m;
  m.bank_id = "121000248";
  m.account_id = "4417803321";
  RememberedStatement oct =
      taken({2026, 10, 1}, {2026, 10, 31}, {0x0123456789abcdefull, 7}, 135000);
  // Amounts are held in cents: -2500 is written as -25.00 and 135000 as 1350.00. The second
  // statement leaves both amounts unset and gets "-" for them, which keeps unknown apart from
  // zero.
  oct.beginning = -2500;
  oct.lines = 3;
  oct.shown = {42};
  m.statements = {oct, taken({2026, 12, 1}, {2026, 12, 15}, {})};
  // A statement can carry ids that differ from those on the file's account line; they go in its
  // last two fields. October has none, so its line ends in two tabs with nothing after them.
  m.statements[1].bank_id = "1";
  m.statements[1].account_id = "2";
  const std::string text = format_statement_memory(m);
  // Fingerprints are padded to 16 lower-case hexadecimal digits, so 7 gains fifteen zeros and 42
  // ends in 2a. The second statement took and showed no records, so neither a "cleared" nor a
  // "shown" line follows it.
  EXPECT_EQ(text,
            "tal statements 1\n"
            "account\t121000248\t4417803321\n"
            "statement\t2026-10-01\t2026-10-31\t-25.00\t1350.00\t3\t\t\n"
            "cleared\t0123456789abcdef\t0000000000000007\n"
            "shown\t000000000000002a\n"
            "statement\t2026-12-01\t2026-12-15\t-\t-\t0\t1\t2\n");
  const StatementMemoryRead read = parse_statement_memory(text);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.memory, m);
}

// A file that does not read gives no statements at all and says where.
TEST(StatementMemory, ADamagedFileIsToldAndGivesNothing) {
  const std::string head = "tal statements 1\n";
  const std::string good = "statement\t2026-10-01\t2026-10-31\t-\t10.00\t1\t\t\n";
  struct Case {
    std::string text;
    std::string problem;
  };
  // The statement cases break one field each: the dates reversed, a month 13, a sign inside a
  // ten-character date, a negative line count, and an amount with one decimal instead of two.
  const Case cases[] = {
      {"", "line 0: empty"},
      {"tal statements 2\n", "line 1: not a memory of statements"},
      {head + good.substr(0, good.size() - 1), "line 2: the last line has no end"},
      {head + "cleared\t0000000000000001\n", "line 2: records before any statement"},
      {head + good + "cleared\t00000000000000g1\n", "line 3: a record is 16 hexadecimal digits"},
      {head + good + "cleared\t1\n", "line 3: a record is 16 hexadecimal digits"},
      {head + "statement\t2026-10-31\t2026-10-01\t-\t10.00\t1\t\t\n",
       "line 2: a statement is FROM, TO, BEGINNING, CLOSING, LINES, BANKID, ACCTID"},
      {head + "statement\t2026-13-01\t2026-10-31\t-\t10.00\t1\t\t\n",
       "line 2: a statement is FROM, TO, BEGINNING, CLOSING, LINES, BANKID, ACCTID"},
      {head + "statement\t-026-10-01\t2026-10-31\t-\t10.00\t1\t\t\n",
       "line 2: a statement is FROM, TO, BEGINNING, CLOSING, LINES, BANKID, ACCTID"},
      {head + "statement\t2026-10-01\t2026-10-31\t-\t10.00\t-1\t\t\n",
       "line 2: a statement is FROM, TO, BEGINNING, CLOSING, LINES, BANKID, ACCTID"},
      {head + "statement\t2026-10-01\t2026-10-31\t-\t10.0\t1\t\t\n",
       "line 2: a statement is FROM, TO, BEGINNING, CLOSING, LINES, BANKID, ACCTID"},
      {head + "account\t1\t\n", "line 2: an account is BANKID and ACCTID"},
      {head + good + "journal\n", "line 3: unknown line"},
  };
  for (const Case& c : cases) {
    const StatementMemoryRead read = parse_statement_memory(c.text);
    EXPECT_EQ(read.problem, c.problem) << c.text;
    // Where `good` comes before the fault, a sound statement was already read. It must be dropped
    // too, so that a caller never works from half a memory.
    EXPECT_TRUE(read.memory.statements.empty()) << c.text;
  }
}

// An empty position is the same record in memory (FFh) and on the disk.
TEST(StatementMemory, AFingerprintIsOfTheRecordAsSaved) {
  const auto in_memory = records_of({rec("101", "1", "4", "WATER", "", "45.20", "", "X")});
  std::vector<uint8_t> on_disk = in_memory;
  for (uint8_t& b : on_disk)
    if (b == kEmpty) b = kFileEmpty;
  EXPECT_EQ(print_of(in_memory, 0), print_of(on_disk, 0));
  std::vector<uint8_t> other = in_memory;
  // One changed byte inside the amount is enough to make it another record.
  other[kAmount.offset + 1] = '6';
  EXPECT_NE(print_of(in_memory, 0), print_of(other, 0));
}

TEST(StatementMemory, ThePeriodIsTheStatementsOwnElseItsLines) {
  Statement s;
  // The dates are out of order on purpose: the period runs from the earliest to the latest, 11/02
  // to 11/20, not from the first line to the last.
  s.lines = {line_of("2026-11-14", -1), line_of("2026-11-02", -1), line_of("2026-11-20", -1)};
  s.lines.push_back(StatementLine{});
  // An unreadable line has no date to rely on, so it must not stretch the period.
  s.lines.back().readable = false;
  EXPECT_EQ(statement_period(s), (StatementPeriod{{2026, 11, 2}, {2026, 11, 20}}));
  s.period_start = StatementDate{2026, 11, 1};
  s.period_end = StatementDate{2026, 11, 30};
  EXPECT_EQ(statement_period(s), (StatementPeriod{{2026, 11, 1}, {2026, 11, 30}}));
  // With neither a period of its own nor lines, there is nothing to derive one from, and the
  // result is empty rather than a made-up date.
  EXPECT_EQ(statement_period(Statement{}), std::nullopt);
}

// The register of three months; statements of October, mid-December and
// November took their records, in that order.
TEST(StatementMemory, TheClearedBalanceAsOfAStatementLeavesOutLaterOnes) {
  const auto records = records_of({
      rec("DEP", "1", "1", "BALANCE FORWARD", "", "1000.00", "", "X"),  // by hand
      rec("101", "10", "5", "", "", "100.00", "", "X"),
      rec("DEP", "10", "15", "", "", "500.00", "", "X"),
      rec("103", "11", "3", "", "", "200.00", "", "X"),
      rec("DEP", "11", "15", "", "", "500.00", "", "X"),
      rec("104", "12", "2", "", "", "75.49", "", "X"),
      rec("DEP", "12", "10", "", "", "300.00", "", "X"),
      rec("105", "12", "20", "", "", "40.00"),  // not cleared yet
  });
  StatementMemory m;
  // December stands before November in the list, so a statement's place cannot decide what is
  // later; its end date must. Record 0 is in no statement and record 7 is not cleared.
  m.statements = {
      taken({2026, 10, 1}, {2026, 10, 31}, {print_of(records, 1), print_of(records, 2)}),
      taken({2026, 12, 1}, {2026, 12, 15}, {print_of(records, 5), print_of(records, 6)}),
      taken({2026, 11, 1}, {2026, 11, 30}, {print_of(records, 3), print_of(records, 4)}),
  };
  struct Case {
    // The date as one number, year, month, day: 20261031 is October 31, 2026.
    int to;
    int64_t cleared;
  };
  // Traced in dollars: 1000.00 by hand; less 100.00 plus 500.00 is 1400.00 for October; less
  // 200.00 plus 500.00 is 1700.00 for November; less 75.49 plus 300.00 is 1924.51 for December.
  // The uncleared 40.00 never enters, so December 31 gives the same.
  const Case cases[] = {
      {20260930, 100000},  // before any: the records marked by hand
      {20261031, 140000}, {20261130, 170000}, {20261215, 192451}, {20261231, 192451},
  };
  for (const Case& c : cases) EXPECT_EQ(cleared_as_of(records, m, c.to), c.cleared) << c.to;
  // Without a memory, every record marked "X".
  EXPECT_EQ(cleared_as_of(records, {}, 20261031), 192451);
  // A record that an earlier statement showed too counts from the earlier.
  m.statements[0].shown = {print_of(records, 5)};
  // Record 5, the 75.49 check that December took, now counts from October: 1400.00 less 75.49 is
  // 1324.51.
  EXPECT_EQ(cleared_as_of(records, m, 20261031), 132451);

  // Before November: what statements ending before it took, and the
  // records marked by hand, less what November shows cleared.
  m.statements[0].shown.clear();
  // The proposals name records 3 and 4, which the remembered November statement also holds. They
  // must be left out once, not subtracted twice: 1000.00 by hand and October's net 400.00 make
  // 1400.00.
  const std::vector<Proposal> november = {{ProposalKind::already_cleared, 3},
                                          {ProposalKind::already_cleared, 4}};
  EXPECT_EQ(cleared_before(records, m, {{2026, 11, 1}, {2026, 11, 30}}, november), 140000);
}

// What an import remembers: the records it marked or added as they are
// afterwards, those it found cleared; an import F4 took back no longer
// stands.
TEST(StatementMemory, AnImportRemembersTheRecordsItTook) {
  const auto before =
      records_of({rec("DEP", "1", "2", "PAY", "", "100.00", "", "X"),
                  rec("101", "1", "5", "", "", "20.00"), rec("102", "1", "6", "", "", "30.00")});
  Statement s;
  // Lines, proposals and flags run in parallel: entry i of each concerns the same statement line.
  // The four amounts add up to the closing balance, 46.50.
  s.lines = {line_of("2026-01-02", 10000), line_of("2026-01-05", -2000),
             line_of("2026-01-06", -3000), line_of("2026-01-31", -350)};
  s.closing_balance = 4650;
  const std::vector<Proposal> p = {{ProposalKind::already_cleared, 0},
                                   {ProposalKind::match, 1},
                                   {ProposalKind::match, 2},
                                   {ProposalKind::new_record}};
  // The third match is refused, so record 2 stays unmarked and its fingerprint must not be
  // remembered.
  const bool flags[] = {true, true, false, true};  // 102 left
  const ImportResult result = apply_import(before, s, p, flags);
  // Both buffers are passed, but the fingerprints expected below come from the records after the
  // import, because marking a record cleared changes its bytes.
  const RememberedStatement r = remember_statement(s, p, flags, before, result.records);
  EXPECT_EQ(r.period, (StatementPeriod{{2026, 1, 2}, {2026, 1, 31}}));
  EXPECT_EQ(r.closing, 4650);
  // The count is of the statement's lines, including the one that was refused.
  EXPECT_EQ(r.lines, 4);
  // Record 0 was cleared before the import, so it is listed as shown, not as taken by this
  // statement.
  EXPECT_EQ(r.shown, (std::vector<uint64_t>{print_of(result.records, 0)}));
  // Record 1 was marked by the import and record 3 is the one added at the end for the 3.50 line.
  EXPECT_EQ(r.cleared,
            (std::vector<uint64_t>{print_of(result.records, 1), print_of(result.records, 3)}));
  EXPECT_TRUE(still_taken(r, result.records));
  // In the old register check 101 is still unmarked and the added record does not exist, so the
  // remembered fingerprints find no match, as after an undo.
  EXPECT_FALSE(still_taken(r, before));
  EXPECT_TRUE(still_taken(RememberedStatement{}, before));  // it changed nothing
}

// --new-year run before December's statement is in says so.
TEST(StatementMemory, TheYearsLastStatementIsInOrNot) {
  struct Case {
    const char* what;
    StatementDate last_end;  // of the one statement remembered
    std::vector<std::string> records;
    std::string gaps;
  };
  const std::string cleared = rec("101", "12", "20", "", "", "5.00", "", "X");
  // An end of 12/24 exactly is still a gap, since the statement has to reach past that day. A
  // record marked "P" counts as not cleared, like an unmarked one. When both gaps exist they are
  // joined by a semicolon, and the wording follows the count.
  const Case cases[] = {
      {"December's statement in", {2026, 12, 31}, {cleared}, ""},
      {"a statement of 12/24 at the latest",
       {2026, 12, 24},
       {cleared},
       "no statement remembered reaches past 12/24"},
      {"December records not cleared",
       {2026, 12, 31},
       {cleared, rec("102", "12", "28", "", "", "5.00"),
        rec("103", "12", "30", "", "", "5.00", "", "P")},
       "2 December records are not cleared"},
      {"both",
       {2026, 11, 30},
       {rec("102", "12", "28", "", "", "5.00")},
       "no statement remembered reaches past 12/24; 1 December record is not cleared"},
  };
  for (const Case& c : cases) {
    StatementMemory m;
    m.statements = {taken({2026, 12, 1}, c.last_end, {})};
    EXPECT_EQ(year_end_gaps(records_of(c.records), m, 2026), c.gaps) << c.what;
  }
}

TEST(StatementMemory, TheListSaysWhetherTheRegisterStillAgrees) {
  const auto records = records_of({rec("DEP", "10", "15", "", "", "500.00", "", "X"),
                                   rec("103", "11", "3", "", "", "200.00", "", "X")});
  StatementMemory m;
  // October's 500.00 equals its closing balance. November's cleared balance is 500.00 less 200.00,
  // or 300.00, against a closing 290.00, hence the difference of -10.00. December has no closing
  // balance to compare.
  m.statements = {taken({2026, 10, 1}, {2026, 10, 31}, {print_of(records, 0)}, 50000),
                  taken({2026, 11, 1}, {2026, 11, 30}, {print_of(records, 1)}, 29000),
                  taken({2026, 12, 1}, {2026, 12, 31}, {})};
  // A beginning of zero is known and prints as 0.00; one left unset prints as "?".
  m.statements[0].beginning = 0;
  m.statements[0].lines = 1;
  m.statements[1].bank_id = "121000248";
  m.statements[1].account_id = "4417803321";
  EXPECT_EQ(statements_text(m, records),
            "2026-10-01 to 2026-10-31  begins 0.00  closes 500.00  lines 1  agrees\n"
            "2026-11-01 to 2026-11-30  account 121000248 4417803321  begins ?  closes 290.00  "
            "lines 0  differs by -10.00\n"
            "2026-12-01 to 2026-12-31  begins ?  closes ?  lines 0  no closing balance\n");
  // In the CSV an unknown amount is an empty field instead of "?". December still gets its cleared
  // balance of 300.00, but Agrees stays empty, neither yes nor no.
  EXPECT_EQ(statements_csv(m, records),
            "From,To,Account,Beginning,Closing,Lines,Cleared,Agrees\n"
            "2026-10-01,2026-10-31,,0.00,500.00,1,500.00,yes\n"
            "2026-11-01,2026-11-30,121000248 4417803321,,290.00,0,300.00,no\n"
            "2026-12-01,2026-12-31,,,,0,300.00,\n");
}

}  // namespace
}  // namespace tal
