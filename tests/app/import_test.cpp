// tal --import (the review screen, then the reconcile screen; --yes without
// a terminal) and tal --new-year, on the in-memory disk.
#include "app/import.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/startup.h"
#include "browser/review.h"
#include "support/import.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::marked;
using test::rec;
using test::Rig;
using test::trimmed;

// Runs command lines for statement imports and for next year's register against a headless machine
// and an in-memory disk, then checks the screen, the exit status, the output streams and the exact
// bytes of the files. The fixture puts one register and one statement on the disk; a test queues
// its keys before it starts the program, and a hook at the key waits looks at the screen or ends
// the run. The expected files are built from the same records that the register starts with, so a
// change to one of these records changes the balances, rows and messages expected further down.
// Each run takes a new Rig on the shared disk, so files last from one run to the next within a
// test unless they are written again.
const std::string r1 = rec("101", "1", "4", "CITY WATER", "UTL", "45.20", "JAN BILL", "X");
// The bank posts this deposit on 1/16 and the register has it on 1/15. The match therefore has to
// allow for a day between them, and the record keeps its own date when it is marked.
const std::string r2 = rec("DEP", "1", "15", "SALARY", "INC", "2150.00");
// The bank posts this check a day later with the same number and amount, so it is a match like the
// deposit, though the names differ.
const std::string r3 = rec("102", "1", "20", "CORNER GROCERY", "FOO", "9.99");
const std::string r4 = rec("103", "1", "22", "GAS CO", "UTL", "80.00", "", "P");
const std::string kRegister = r1 + r2 + r3 + r4;

// Seven lines: already cleared (101), a match (the deposit), a match by
// number (102), a conflict (103 with another amount), two new lines on the
// same day, one outside the year.
const std::string kCsv =
    "Date,Description,Amount,Check Number\n"
    "2026-01-04,CHECK 101,-45.20,101\n"
    "2026-01-16,PAYROLL,2150.00,\n"
    "2026-01-21,CHECK 102,-9.99,102\n"
    "2026-01-23,CHECK 103,-85.00,103\n"
    "2026-01-31,SERVICE FEE,-3.50,\n"
    "2026-01-31,INTEREST,0.42,\n"
    "2025-12-31,OLD,-1.00,\n";

// A new line becomes a record by its sign: -3.50 is money out, so the kind is DM and the amount is
// stored without the sign. It has no category, and it is marked X because the bank has already
// posted it.
const std::string fee = rec("DM", "1", "31", "SERVICE FEE", "", "3.50", "", "X");
// Money in gives the kind DEP. With both new lines and both matches taken the cleared balance is
// -45.20 + 2150.00 - 9.99 - 3.50 + 0.42 = 2091.73, the figure that the reconcile tests type and
// expect.
const std::string interest = rec("DEP", "1", "31", "INTEREST", "", "0.42", "", "X");

// Kept without its line end, since one test compares whole standard error and adds it, while
// another compares just the first line.
const std::string kUsage =
    "tal: use tal --import STATEMENT [--yes] [--csv-columns LIST] [--date-format ORDER] "
    "[--new-account] FILE";

// The second line of a refusal, told after the one about the two digit extension. It helps a user
// who gave the two files in the wrong order.
std::string kNotARegister(const std::string& name) {
  return "tal: " + name +
         " is not a check register: FILE names the register, such as CHECKS.26, after the "
         "statement\n";
}

// Gives each test the same register and statement on a disk of its own. Tests that loop over cases
// and change the register write it again at the top of the loop, because SetUp runs once for the
// whole test.
class ImportCommand : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    write("CHECKS.26", kRegister);
    write("stmt.csv", kCsv);
  }
};

// --- The review screen ---------------------------------------------------

TEST_F(ImportCommand, TheReviewShowsEachLineWithItsProposal) {
  // The hook runs each time the program waits for a key, and the filled vector makes it copy the
  // screen at the first wait alone. Without that check the later screen, after ESCAPE, would be
  // looked at too.
  Rig rig{disk_};
  std::vector<std::string> rows;
  uint8_t first_line_attr = 0;
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    if (!rows.empty()) return;
    for (int r = 0; r < pc::kRows; ++r) rows.push_back(trimmed(rig.row(r)));
    first_line_attr = rig.cell(4, 5).attr;
  };
  // Keys are queued before the program starts. ESCAPE leaves the review and Q then ends the
  // program from the register; without both, the run would be left waiting for a key.
  rig.m.key(pc::kKeyEscape);
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0],
            " IMPORT \xC4\xC4 stmt.csv into CHECKS.26" + std::string(34, ' ') + "line 1 of 7");
  // Taking counts the ticked lines: 2 matches and 2 new make 4. The conflict has its own count and
  // is not among them, as it starts without a tick.
  EXPECT_EQ(rows[1],
            " Taking 4   match 2  new 2  cleared 1  conflict 1  outside year 1  unreadable 0");
  EXPECT_EQ(rows[2], " The statement gives no closing balance: the reconcile asks for it");
  EXPECT_EQ(rows[3], " Take Date           Amount Statement line       Proposal");
  // A line that can be taken has a box, ticked for a match or a new record and empty for the
  // conflict. The cleared line and the one outside the year have blanks there, since there is
  // nothing to take.
  const std::vector<std::string> lines = {
      "     2026-01-04      -45.20 CHECK 101            cleared 101 1/4 CITY WATER",
      " [X] 2026-01-16     2150.00 PAYROLL              match DEP 1/15 SALARY",
      " [X] 2026-01-21       -9.99 CHECK 102            match 102 1/20 CORNER GROCERY",
      " [ ] 2026-01-23      -85.00 CHECK 103            conflict: 103 1/22 is 80.00",
      " [X] 2026-01-31       -3.50 SERVICE FEE          new DM",
      " [X] 2026-01-31        0.42 INTEREST             new DEP",
      "     2025-12-31       -1.00 OLD                  outside the year",
  };
  // The list begins on row 4, under the title, the counts, the message and the headings. Seven
  // lines fill rows 4 to 10, so row 11 has to be blank.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(rows[4 + i], lines[i]) << i;
  EXPECT_EQ(rows[11], "");
  EXPECT_EQ(rows[23],
            " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END");
  // The first line is highlighted.
  EXPECT_EQ(first_line_attr, rig.t->screen.highlight);
  // ESCAPE then Q: the register as it was.
  EXPECT_EQ(read("CHECKS.26"), kRegister);
}

// A pending line is shown as such and cannot be taken; a statement whose
// every line is money in is warned of on the message row.
TEST_F(ImportCommand, TheReviewShowsPendingLinesAndAMissingSign) {
  // The first two strings of rows are the counts and the message; the rest are list lines. The
  // counts row takes another shape when a line is pending: it then gives the pending count and
  // leaves out the kinds that have none.
  struct Case {
    const char* what;
    std::string statement;
    std::vector<std::string> rows;  // rows 1, 2 and the lines
  };
  // In the second case the warning about the sign takes the place of the one about the closing
  // balance on row 2. The lines stay ticked, so the user decides; with --yes such a statement is
  // not taken at all.
  const Case cases[] = {
      {"pending",
       "Date,Description,Amount,Status\n2026-01-16,PAYROLL,2150.00,\n"
       "2026-01-31,SERVICE FEE,-3.50,Pending\n",
       {" Taking 1   match 1  pending 1",
        " The statement gives no closing balance: the reconcile asks for it",
        " [X] 2026-01-16     2150.00 PAYROLL              match DEP 1/15 SALARY",
        "     2026-01-31       -3.50 SERVICE FEE          pending"}},
      {"a sign missing",
       "Date,Description,Amount\n2026-01-16,PAYROLL,2150.00\n2026-01-20,SHOP,9.99\n"
       "2026-01-31,SERVICE FEE,3.50\n",
       {" Taking 3   match 1  new 2  cleared 0  conflict 0  outside year 0  unreadable 0",
        " Every line is money in: a sign may be missing (--csv-columns sign=N)",
        " [X] 2026-01-16     2150.00 PAYROLL              match DEP 1/15 SALARY",
        " [X] 2026-01-20        9.99 SHOP                 new DEP",
        " [X] 2026-01-31        3.50 SERVICE FEE          new DEP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("stmt.csv", c.statement);
    Rig rig{disk_};
    std::vector<std::string> rows;
    rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
      if (rows.empty())
        for (int r = 0; r < pc::kRows; ++r) rows.push_back(trimmed(rig.row(r)));
    };
    rig.m.key(pc::kKeyEscape);
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1], c.rows[0]);
    EXPECT_EQ(rows[2], c.rows[1]);
    // The case's strings 0 and 1 were compared above, so string 2 belongs to screen row 4, string
    // 3 to row 5, and so on.
    for (size_t i = 2; i < c.rows.size(); ++i) EXPECT_EQ(rows[4 + i - 2], c.rows[i]) << i;
  }
}

// The keys after the review and what Q then saves. ESCAPE in the review
// leaves the register as it was; from ENTER there on the import is kept
// however the reconcile screen is left, and it is one undo step.
TEST_F(ImportCommand, TheReviewThenTheReconcileThenQ) {
  // The low byte is the character, 6D for a small m, so the key is pressed without Shift.
  constexpr uint16_t kKeyM = 0x326D;  // M, as the keyboard gives it
  // A case is its keys and the file that they must lead to. Zero is no real key here, which leaves
  // it free to mean that the closing balance is typed and ended with ENTER.
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // before Q; 0 types the closing balance
    std::string saved;
  };
  using namespace pc;
  const std::string every = r1 + marked(r2, 'X') + marked(r3, 'X') + r4 + fee + interest;
  // The highlight starts on the first statement line, so the number of DOWN keys picks the line:
  // one for the deposit, three for the conflict of check 103, four for the fee. Inserting a line
  // in the statement would shift these counts. The M cases press ENTER twice, once for the record
  // to match and once to import. A fee matched by hand to check 103 leaves no fee record: the
  // check takes 3.50 and is marked X.
  const Case cases[] = {
      {"ESCAPE in the review", {kKeyEscape}, kRegister},
      {"every proposal taken", {kKeyEnter, 0, kKeyEnter}, every},
      {"the deposit left with SPACE",
       {kKeyDown, kKeySpace, kKeyEnter, 0, kKeyEnter},
       r1 + r2 + marked(r3, 'X') + r4 + fee + interest},
      {"SPACE twice takes it again",
       {kKeyDown, kKeySpace, kKeySpace, kKeyEnter, 0, kKeyEnter},
       every},
      {"the fee left",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeySpace, kKeyEnter, 0, kKeyEnter},
       r1 + marked(r2, 'X') + marked(r3, 'X') + r4 + interest},
      {"SPACE takes a conflict: the check takes the bank's amount",
       {kKeyDown, kKeyDown, kKeyDown, kKeySpace, kKeyEnter, 0, kKeyEnter},
       r1 + marked(r2, 'X') + marked(r3, 'X') +
           rec("103", "1", "22", "GAS CO", "UTL", "85.00", "", "X") + fee + interest},
      {"one F4 takes back a conflict taken with the import",
       {kKeyDown, kKeyDown, kKeyDown, kKeySpace, kKeyEnter, 0, kKeyEnter, kKeyF4},
       kRegister},
      {"M matches the fee by hand to the check, which takes the bank's amount",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyM, kKeyEnter, kKeyEnter, 0, kKeyEnter},
       r1 + marked(r2, 'X') + marked(r3, 'X') +
           rec("103", "1", "22", "GAS CO", "UTL", "3.50", "", "X") + interest},
      {"one F4 takes back a match by hand with the import",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyM, kKeyEnter, kKeyEnter, 0, kKeyEnter, kKeyF4},
       kRegister},
      {"ESCAPE at the closing balance keeps it", {kKeyEnter, kKeyEscape}, every},
      {"ENTER on nothing at the closing balance keeps it", {kKeyEnter, kKeyEnter}, every},
      {"ESCAPE in the reconcile keeps it", {kKeyEnter, 0, kKeyEscape}, every},
      {"ESCAPE in the reconcile puts back only its own marks",
       {kKeyEnter, 0, kKeySpace, kKeyEscape},
       every},
      {"one F4 takes back the whole import", {kKeyEnter, 0, kKeyEnter, kKeyF4}, kRegister},
      {"F4 takes back an import kept at the closing balance",
       {kKeyEnter, kKeyEscape, kKeyF4},
       kRegister},
  };
  // A line matched by hand teaches its text: each case from no pairs.
  keep("XDG_DATA_HOME", path("data"));
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    // A pair learned in one case would give a payee to the same bank text in the next, and the
    // saved bytes would then depend on the order of the cases.
    remove("data/tal/payees");
    Rig rig{disk_};
    for (uint16_t k : c.keys) {
      if (k == 0) {
        // The cleared balance when the four proposals are taken as they stand. The cases that take
        // other lines type the same figure, so their reconcile ends with a difference, and ENTER
        // keeps the import all the same.
        rig.m.type("2091.73");
        rig.m.key(kKeyEnter);
      } else {
        rig.m.key(k);
      }
    }
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0) << c.what;
    EXPECT_EQ(read("CHECKS.26"), c.saved) << c.what;
    // Where the saved register is the one from the start, there must be no undo step left: ESCAPE
    // must not have made one, and a single F4 must have used up the import's one step. For the
    // cases that save a change the condition is false by its second half and checks nothing.
    EXPECT_FALSE(can_undo(rig.t->undo) && c.saved == kRegister) << c.what;
    EXPECT_EQ(rig.m.stderr_text, "") << c.what;
  }
}

// A close match names a record whose amount differs a little from the bank's. It starts without a
// tick and is not added as a new record either, so ENTER alone changes nothing.
TEST_F(ImportCommand, ACloseMatchIsTakenOnlyBySpaceAndMendsTheAmount) {
  // The bank's 112.56 against the register's 112.65: a typing slip.
  const std::string phone = rec("DM", "1", "18", "PHONE CO", "UTL", "112.65");
  // Taking the match corrects the amount to the bank's 112.56 and sets the X. The date stays 1/18
  // although the bank says 1/19, and the payee and category stay too.
  const std::string mended = rec("DM", "1", "18", "PHONE CO", "UTL", "112.56", "", "X");
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // before Q
    std::string saved;
  };
  using namespace pc;
  // The first ENTER imports and ESCAPE leaves the question for the closing balance. SPACE needs no
  // DOWN before it, because the statement has a single line and that line is highlighted.
  const Case cases[] = {
      {"left unticked, nothing is added", {kKeyEnter, kKeyEscape}, phone},
      {"SPACE takes it", {kKeySpace, kKeyEnter, kKeyEscape}, mended},
      {"F4 takes it back", {kKeySpace, kKeyEnter, kKeyEscape, kKeyF4}, phone},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", phone);
    write("slip.csv", "Date,Description,Amount\n2026-01-19,PHONE CO,-112.56\n");
    Rig rig{disk_};
    for (uint16_t k : c.keys) rig.m.key(k);
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"--import", "slip.csv", "CHECKS.26"}), 0) << c.what;
    EXPECT_EQ(read("CHECKS.26"), c.saved) << c.what;
  }
  // --yes takes no close match and tells it is left.
  write("CHECKS.26", phone);
  Rig rig{disk_};
  rig.m.terminal = false;
  // Status 3 tells a script that the import ran but left something for the user to decide. The
  // register must not hold a second PHONE CO record, which would count the payment twice.
  EXPECT_EQ(program_entry(*rig.t, {"--import", "slip.csv", "--yes", "CHECKS.26"}), 3);
  EXPECT_EQ(read("CHECKS.26"), phone);
}

// The reconcile works on the register as the import left it, so the lines just taken carry their X
// before the user presses a key there.
TEST_F(ImportCommand, TheReconcileOpensWithTheTakenLinesMarked) {
  Rig rig{disk_};
  std::vector<std::string> rows;
  int waits = 0;
  // One wait is the review's. The closing balance then takes eight, seven for the characters of
  // 2091.73 and one for ENTER, so the tenth is the first wait of the list. A figure of another
  // length would need another number here.
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    // The review, the closing balance, then the reconcile's list.
    if (++waits != 10) return;
    for (int r = 0; r < 12; ++r) rows.push_back(trimmed(rig.row(r)));
  };
  rig.m.key(pc::kKeyEnter);
  rig.m.type("2091.73");
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEnter);
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0);
  ASSERT_EQ(rows.size(), 12u);
  // The typed balance equals the cleared one, so the difference is 0.00 and the next row says that
  // the register is reconciled.
  EXPECT_EQ(rows[1], " Statement 2091.73   Cleared (B) 2091.73   Difference 0.00");
  EXPECT_EQ(rows[2], " THE REGISTER IS RECONCILED");
  // The list starts with the deposit. Check 101 was cleared before the import and is not shown, so
  // five records fill rows 4 to 8 and row 9 is blank.
  EXPECT_EQ(rows[4].substr(0, 20), " DEP    1/15 SALARY ");
  EXPECT_EQ(rows[4].back(), 'X');
  EXPECT_EQ(rows[5].back(), 'X');  // 102
  EXPECT_EQ(rows[6].back(), 'P');  // 103, the conflict, as it was
  EXPECT_EQ(rows[7].substr(0, 25), " DM     1/31 SERVICE FEE ");
  EXPECT_EQ(rows[8].substr(0, 22), " DEP    1/31 INTEREST ");
  EXPECT_EQ(rows[9], "");
}

// A signal saves the register as Q would: in the review as it was, from
// ENTER on with the import as the review took it.
TEST_F(ImportCommand, ASignalAfterEnterInTheReviewSavesTheImport) {
  // The waits follow the keys below: 1 is the review, 2 and 3 are the closing balance before and
  // after the 1 is typed, 4 is the list before SPACE and 5 the list after it.
  struct Case {
    const char* what;
    int wait;  // the key wait that the signal ends
    std::string saved;
  };
  const std::string every = r1 + marked(r2, 'X') + marked(r3, 'X') + r4 + fee + interest;
  // In the last case SPACE has changed a mark in the reconcile, yet the file expected is the one
  // with the import alone. A signal thus drops the marks of an unfinished reconcile, as ESCAPE
  // does there, and keeps those that the import set.
  const Case cases[] = {
      {"in the review", 1, kRegister},
      {"at the closing balance", 3, every},
      {"in the reconcile's list, after a SPACE", 5, every},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    Rig rig{disk_};
    int waits = 0;
    rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
      // Throwing from the key wait stands for the signal's arrival. The program has to catch it,
      // save and still return 0.
      if (++waits == c.wait) throw pc::Terminated{};
    };
    rig.m.key(pc::kKeyEnter);
    rig.m.type("1");
    rig.m.key(pc::kKeyEnter);
    rig.m.key(pc::kKeySpace);
    EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0) << c.what;
    // Shows that the signal came at the wait the case names and that the program asked for no more
    // keys after it. If the screens took one key more or less, the case would be testing another
    // place.
    EXPECT_EQ(waits, c.wait) << c.what;
    EXPECT_EQ(read("CHECKS.26"), c.saved) << c.what;
  }
}

// What an import teaches (the learned pair of a matched line, the account
// of an OFX statement) is written with the register's save and only then:
// F10 or the import taken back with F4 leaves the files as they were; a
// signal on the reconcile screen saves them as Q does.
TEST_F(ImportCommand, TheImportsMemoriesGoWithTheSaveOnly) {
  keep("XDG_DATA_HOME", path("data"));
  write("stmt.ofx",
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<CURDEF>USD<BANKACCTFROM><BANKID>121000248<ACCTID>4417803321<ACCTTYPE>CHECKING"
        "</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNTYPE>DIRECTDEP<DTPOSTED>20260116"
        "<TRNAMT>2150.00<FITID>1<NAME>PAYROLL</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>"
        "</BANKMSGSRSV1></OFX>\n");
  // The plus sign means money in. The bank's PAYROLL matched the SALARY deposit, so the text is
  // stored with that record's payee and category, below the heading line.
  const std::string pair =
      "# tal: bank texts of imports (- money out, + money in) and the payees they are = "
      "PAYEE ; CATEGORY\n+ PAYROLL = SALARY ; INC\n";
  // One line for each register: the bank, the account and the register's full path, with tabs
  // between them.
  const std::string account = "121000248\t4417803321\t" + path("CHECKS.26") + "\n";
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // after the review's ENTER and the closing balance
    const char* typed;           // after the keys
    int signal_at;               // the key wait a signal ends (0: none)
    bool imported;               // the register saved with the import
    bool kept;                   // the memories written
  };
  // F4 takes the memories back with the import, and F5 brings both back, so the files follow the
  // undo state at the time of the save and not the moment when the match was made. The signal case
  // stops at wait 5, right after SPACE in the list.
  const Case cases[] = {
      {"Q", {pc::kKeyEnter}, "Q", 0, true, true},
      {"F10", {pc::kKeyEnter, pc::kKeyF10}, "y", 0, false, false},
      {"F4, then Q", {pc::kKeyEnter, pc::kKeyF4}, "Q", 0, false, false},
      {"F4, F5, then Q", {pc::kKeyEnter, pc::kKeyF4, pc::kKeyF5}, "Q", 0, true, true},
      {"a signal in the reconcile", {pc::kKeySpace}, "", 5, true, true},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    // Both files must be gone before each case. One left by an earlier case would make a run that
    // must write nothing look as if it had written them.
    remove("data/tal/payees");
    remove("data/tal/accounts");
    Rig rig{disk_};
    int waits = 0;
    rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
      // The count is raised before it is compared and so starts at 1, which means that a signal_at
      // of 0 never matches.
      if (++waits == c.signal_at) throw pc::Terminated{};
    };
    rig.m.key(pc::kKeyEnter);
    rig.m.type("1");
    rig.m.key(pc::kKeyEnter);
    for (uint16_t k : c.keys) rig.m.key(k);
    rig.m.type(c.typed);
    EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.ofx", "CHECKS.26"}), 0) << c.what;
    EXPECT_EQ(rig.m.stderr_text, "") << c.what;
    EXPECT_EQ(read("CHECKS.26") != kRegister, c.imported) << c.what;
    EXPECT_EQ(read("data/tal/payees"), c.kept ? std::optional(pair) : std::nullopt) << c.what;
    EXPECT_EQ(read("data/tal/accounts"), c.kept ? std::optional(account) : std::nullopt) << c.what;
  }
}

// A bank that gives one FITID to lines that differ: each is imported, the
// user is told, and --yes says that there is something to look at.
TEST_F(ImportCommand, OneIdForLinesThatDifferIsToldAndEachLineTaken) {
  // Both lines carry the id 0 but differ in amount and name. Treating the id alone as proof of a
  // repeated line would lose the interest.
  write("stmt.ofx",
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<CURDEF>USD<BANKTRANLIST>"
        "<STMTTRN><DTPOSTED>20260131<TRNAMT>-3.50<FITID>0<NAME>SERVICE FEE</STMTTRN>"
        "<STMTTRN><DTPOSTED>20260131<TRNAMT>0.42<FITID>0<NAME>INTEREST</STMTTRN>"
        "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
  Rig rig{disk_};
  rig.m.terminal = false;
  // The status is 3 even though both lines were added, because the warning alone is reason for the
  // user to look.
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.ofx", "--yes", "CHECKS.26"}), 3);
  EXPECT_EQ(rig.m.stderr_text,
            "tal: stmt.ofx: the bank gave one id (FITID) to lines that differ: each is read as a "
            "line\n");
  EXPECT_EQ(read("CHECKS.26"), kRegister + fee + interest);
}

// ESCAPE at the closing balance says on row 23 that the statement is in.
TEST_F(ImportCommand, AnImportKeptUnreconciledIsToldOnRow23) {
  Rig rig{disk_};
  std::string notice;
  int waits = 0;
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    // Wait 1 is the review and wait 2 the closing balance, so at wait 3 the register is on the
    // screen with the notice. Just the notice's own length is read, starting at column 11.
    if (++waits == 3) notice = rig.row(23, 11, static_cast<int>(kImportedNotice.size()));
  };
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEscape);
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0);
  EXPECT_EQ(notice, kImportedNotice);
}

// ENTER with more new lines than the register holds says so and stays in
// the review; leaving one of them lets the other in.
TEST_F(ImportCommand, TheReviewKeepsTheImportWithinTheCapacity) {
  std::string filler;
  // 895 records and the register's 4 make 899, which leaves room for one new record where the
  // statement brings two.
  for (int i = 0; i < 895; ++i) filler += rec("DM", "2", "1", "FILLER", "", "1.00");
  write("CHECKS.26", kRegister + filler);
  Rig rig{disk_};
  std::string message;
  int waits = 0;
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    // The refused ENTER returns to the review, and its message is on row 2 when the second key is
    // awaited.
    if (++waits == 2) message = trimmed(rig.row(2));
  };
  rig.m.key(pc::kKeyEnter);  // refused
  // Four DOWN keys from the first line reach the fee. The highlight has not moved, since the
  // refused ENTER changes no choice.
  for (int i = 0; i < 4; ++i) rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeySpace);  // the fee left
  rig.m.key(pc::kKeyEnter);
  rig.m.type("1");
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEnter);
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0);
  EXPECT_EQ(message, " the 2 new records do not fit (899 of 900 used); /RC:901 makes room");
  // With the fee left out, the interest becomes record 900 and just fits. It stands after the
  // filler of 2/1 although its date is 1/31: new records go to the end of the file and are not
  // sorted in by date.
  EXPECT_EQ(read("CHECKS.26"), r1 + marked(r2, 'X') + marked(r3, 'X') + r4 + filler + interest);
}

// A statement larger than any bank's is refused by its size, before a byte
// of it is read (a read would fail here).
TEST_F(ImportCommand, AStatementTooLargeIsRefusedUnread) {
  // Line ends pad the statement to one byte over the limit, so its size is the sole reason to
  // refuse it.
  write("stmt.csv", kCsv + std::string(kLargestStatementFile + 1 - kCsv.size(), '\n'));
  // If the program did read the file, the error set here would change the message below, so the
  // exact text proves that the size was checked first.
  disk_->fail(pc::FileCall::read, EIO, 1, "stmt.csv");
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 1);
  EXPECT_EQ(rig.m.stderr_text, "tal: stmt.csv: too large to be a bank statement\n");
  EXPECT_EQ(read("CHECKS.26"), kRegister);
}

// A parser's library that cannot be opened refuses only the statements it
// reads, with the reason; QIF and OFX 1 need neither library.
TEST_F(ImportCommand, AParserLibraryThatCannotBeOpenedRefusesItsStatements) {
  const std::string ofx2 =
      "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX><BANKMSGSRSV1>"
      "<STMTTRNRS><STMTRS><CURDEF>USD</CURDEF><BANKTRANLIST><STMTTRN><DTPOSTED>20260116</DTPOSTED>"
      "<TRNAMT>2150.00</TRNAMT><NAME>PAYROLL</NAME></STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>"
      "</BANKMSGSRSV1></OFX>\n";
  const std::string ofx1 =
      "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>"
      "<STMTTRN><DTPOSTED>20260116<TRNAMT>2150.00<NAME>PAYROLL</STMTTRN></BANKTRANLIST>"
      "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  const std::string qif = "!Type:Bank\nD01/16/2026\nT2150.00\nPPAYROLL\n^\n";
  struct Case {
    std::string statement;
    bool csv_missing, xml_missing;
    std::string told;  // empty: imported
  };
  // The file is called stmt.csv in each case, even when it holds OFX or QIF. The format is told
  // from the contents, and the library needed depends on that.
  const Case cases[] = {
      {kCsv, true, false,
       "tal: stmt.csv: CSV statements are read with the libcsv library, which could not be "
       "loaded: libcsv.so.3: cannot open shared object file\n"},
      {ofx2, false, true,
       "tal: stmt.csv: OFX 2 is read with the expat library, which could not be loaded: "
       "libexpat.so.1: cannot open shared object file\n"},
      {kCsv, false, true, ""},
      {ofx2, true, false, ""},
      {ofx1, true, true, ""},
      {qif, true, true, ""},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    write("stmt.csv", c.statement);
    Rig rig{disk_};
    rig.m.parsers.csv_missing = c.csv_missing;
    rig.m.parsers.xml_missing = c.xml_missing;
    const int status = program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"});
    // Only the parser a statement needs is asked for.
    const bool csv = c.statement == kCsv, xml = c.statement == ofx2;
    // An attempt counts even if the library is missing, so a CSV statement expects 1 in both of
    // its cases. The other formats must not try to load a library that they do not use.
    EXPECT_EQ(rig.m.parsers.csv_parsers, csv ? 1 : 0) << c.statement;
    EXPECT_EQ(rig.m.parsers.xml_parsers, xml ? 1 : 0) << c.statement;
    if (c.told.empty()) {
      // The CSV statement leaves a conflict and ends with 3, while the others end with 0. What
      // matters here is that none was refused, and the marked deposit shows that the lines were
      // read.
      EXPECT_NE(status, 1) << c.statement << rig.m.stderr_text;
      EXPECT_NE(read("CHECKS.26")->find(marked(r2, 'X')), std::string::npos) << c.statement;
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(rig.m.stderr_text, c.told);
      EXPECT_EQ(read("CHECKS.26"), kRegister);
    }
  }
}

// The register by its absolute path, settings after it.
TEST_F(ImportCommand, TheRegisterMayBeNamedByItsPath) {
  Rig rig{disk_};
  rig.m.key(pc::kKeyEscape);
  rig.m.type("Q");
  // The path begins with a slash, as a setting such as /TC:0 does, so the program has to tell the
  // two apart. Settings are allowed here because the import opens the screen; with --yes they are
  // refused.
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", path("CHECKS.26"), "/TC:0"}), 0);
  EXPECT_EQ(rig.m.stderr_text, "");
  EXPECT_EQ(rig.m.full_screen_begins, 1);
}

// Refused before the full screen, with nothing written.
TEST_F(ImportCommand, WhatStopsAnImportBeforeTheScreen) {
  struct Case {
    std::vector<std::string> args;
    std::string statement;  // empty: no statement file
    std::string told;
    int status;
  };
  // Status 1 is for a file that cannot be used and 2 for a wrong command line. Where the two names
  // are swapped, the message is about the register's extension and not about the statement, so the
  // register's name is checked before the statement is read.
  const Case cases[] = {
      {{"--import", "stmt.csv", "CHECKS.26"},
       "",
       "tal: cannot open stmt.csv: No such file or directory\n",
       1},
      {{"--import", "stmt.csv", "CHECKS.26"},
       "\x01\x02junk",
       "tal: stmt.csv: not a bank statement (OFX, QFX, QIF or CSV)\n",
       1},
      {{"--import", "stmt.csv", "CHECKS.26"},
       "Date,Amount\n",
       "tal: stmt.csv: the statement has no transactions\n",
       1},
      {{"--import", "stmt.csv", "OTHER.26"}, kCsv, "CHECK REGISTER FILE NOT FOUND: OTHER.26\n", 1},
      {{"--import", "stmt.csv", "CHECKS"},
       kCsv,
       "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n" + kNotARegister("CHECKS"),
       2},
      // The statement and the register the other way round.
      {{"--import", "CHECKS.26", "stmt.csv"},
       kCsv,
       "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n" + kNotARegister("stmt.csv"),
       2},
      // No register: a wrong command line, not the parameter display.
      {{"--import", "stmt.csv"}, kCsv, kUsage + "\n", 2},
      {{"--import", "stmt.csv", "/VN:3"}, kCsv, kUsage + "\n", 2},
      // An operand is the option's, never a setting.
      {{"--import", "/VN:3", "CHECKS.26"},
       kCsv,
       "tal: cannot open /VN:3: No such file or directory\n",
       1},
      {{"--import", "stmt.csv", "--date-format", "/VN:3", "CHECKS.26"},
       kCsv,
       "tal: --date-format /VN:3: use ymd, mdy or dmy\n",
       2},
  };
  for (const Case& c : cases) {
    // A case without a statement needs the file of the case before it gone.
    remove("stmt.csv");
    if (!c.statement.empty()) write("stmt.csv", c.statement);
    // Comparing the names on the disk before and after catches a file left behind, such as a
    // backup or a temporary one, which a look at the register alone would miss.
    const std::set<std::string> before = names();
    Rig rig{disk_};
    EXPECT_EQ(program_entry(*rig.t, c.args), c.status) << c.told;
    EXPECT_EQ(rig.m.stderr_text, c.told);
    EXPECT_EQ(rig.m.stdout_text, "") << c.told;
    EXPECT_EQ(rig.m.full_screen_begins, 0) << c.told;
    EXPECT_EQ(names(), before) << c.told;
    EXPECT_EQ(read("CHECKS.26"), kRegister) << c.told;
  }
}

// --- --yes -----------------------------------------------------------------

// A line of a record's amount and payee outside its window may be the
// same payment: --yes neither adds it nor matches it, and tells it is left.
TEST_F(ImportCommand, YesTakesNoPossibleMatch) {
  // The amount and payee are those of check 102, but the date is 90 days after its 1/20. That is
  // too far for a match and too much alike to be added as new without asking.
  write("later.csv", "Date,Description,Amount\n2026-04-20,CORNER GROCERY,-9.99\n");
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--import", "later.csv", "--yes", "CHECKS.26"}), 3);
  EXPECT_EQ(read("CHECKS.26"), kRegister);
  EXPECT_NE(
      rig.m.stdout_text.find("Added:            0\n"
                             "Possible matches: 1, left for you (tal --import without --yes)\n"),
      std::string::npos)
      << rig.m.stdout_text;
}

// What --yes takes is what the review has ticked at the start: two matches and two new lines. The
// conflict is counted in the summary and keeps its record as it was.
TEST_F(ImportCommand, YesTakesEveryProposalAndSavesAsQDoes) {
  Rig rig{disk_};
  rig.m.terminal = false;
  // 3: the conflict is left for the user.
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 3);
  EXPECT_EQ(rig.m.stdout_text,
            "Lines read:       7\n"
            "Matched:          2\n"
            "Already cleared:  1\n"
            "Added:            2\n"
            "Conflicts:        1\n"
            "Outside the year: 1\n"
            "Cleared balance:  2091.73\n");
  EXPECT_EQ(rig.m.stderr_text, "");
  EXPECT_EQ(read("CHECKS.26"), r1 + marked(r2, 'X') + marked(r3, 'X') + r4 + fee + interest);
  // The backup holds the register as it was before the import, so the user can go back without the
  // undo of the screen.
  EXPECT_EQ(read("CHECKS.26B"), kRegister);
  EXPECT_EQ(read("TAL.PAR"), std::nullopt);  // the settings are not written
  EXPECT_EQ(rig.m.full_screen_begins, 0);

  // The same statement again proposes nothing new, and the backup keeps the
  // register from before the first import.
  const std::string imported = *read("CHECKS.26");
  Rig again{disk_};
  again.m.terminal = false;
  // The options may come in another order. The five lines that the first run settled (101, the
  // deposit, 102, the fee and the interest) now count as cleared; check 103 is still a conflict,
  // hence 3 again. With nothing to save, the backup is not replaced.
  EXPECT_EQ(program_entry(*again.t, {"--yes", "CHECKS.26", "--import", "stmt.csv"}), 3);
  EXPECT_NE(
      again.m.stdout_text.find("Matched:          0\nAlready cleared:  5\nAdded:            0\n"),
      std::string::npos)
      << again.m.stdout_text;
  EXPECT_EQ(read("CHECKS.26"), imported);
  EXPECT_EQ(read("CHECKS.26B"), kRegister);
}

TEST_F(ImportCommand, YesReadsQifAndTheOptions) {
  // The amount 2,150.00 has a comma for the thousands and must still match the deposit of 2150.00.
  write("stmt.qif",
        "!Type:Bank\n"
        "D01/16/2026\nT2,150.00\nPPAYROLL\n^\n"
        "D01/31/2026\nT-3.50\nPSERVICE FEE\n^\n");
  write("cols.csv",
        "When,What,Value\n"
        "16/01/2026,PAYROLL,2150.00\n");
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.qif", "--yes", "CHECKS.26"}), 0)
      << rig.m.stderr_text;
  EXPECT_EQ(read("CHECKS.26"), r1 + marked(r2, 'X') + r3 + r4 + fee);

  write("CHECKS.26", kRegister);
  Rig cols{disk_};
  // A column can be given by its heading or by its number, counted from 1: amount=3 is the heading
  // Value. The order dmy is needed for 16/01/2026, as there is no month 16.
  EXPECT_EQ(program_entry(*cols.t, {"--import", "cols.csv", "--date-format", "dmy", "--csv-columns",
                                    "date=When,amount=3,name=What", "--yes", "CHECKS.26"}),
            0)
      << cols.m.stderr_text;
  EXPECT_EQ(read("CHECKS.26"), r1 + marked(r2, 'X') + r3 + r4);
}

// 0 when every line was settled, 3 when some are left for the user.
TEST_F(ImportCommand, YesTellsByItsStatusWhetherLinesWereLeft) {
  struct Case {
    const char* what;
    std::string statement;
    int status;
    std::string register_after;
    std::string last_line;  // of standard output
  };
  // The balances start from check 101, the one cleared record, at -45.20. With the deposit and the
  // fee taken that is -45.20 + 2150.00 - 3.50 = 2101.30. ELSEWHERE of 2/3 is added without a
  // warning because the register has no record in its dates to compare with, and gives -45.20 -
  // 7.77 = -52.97. A pending line does not raise the status: it is no choice for the user, since
  // the bank has not posted it yet.
  const Case cases[] = {
      {"every line taken",
       "Date,Description,Amount\n2026-01-16,PAYROLL,2150.00\n2026-01-31,SERVICE FEE,-3.50\n", 0,
       r1 + marked(r2, 'X') + r3 + r4 + fee, "Cleared balance:  2101.30"},
      {"a conflict", "Date,Description,Amount,Check Number\n2026-01-23,CHECK 103,-85.00,103\n", 3,
       kRegister, "Cleared balance:  -45.20"},
      // Nothing agrees with the four records of 1/3 to 1/25: nothing is taken.
      {"a statement that matches nothing",
       "Date,Description,Amount\n2026-01-03,ELSEWHERE,-7.77\n2026-01-25,ELSEWHERE,-8.88\n", 3,
       kRegister,
       "Warning:          no line matches the 4 records of 1/3-1/25: another account's statement?"},
      {"new lines after the register's records",
       "Date,Description,Amount\n2026-02-03,ELSEWHERE,-7.77\n", 0,
       kRegister + rec("DM", "2", "3", "ELSEWHERE", "", "7.77", "", "X"),
       "Cleared balance:  -52.97"},
      // Withdrawals read as deposits: nothing is taken.
      {"every line money in",
       "Date,Description,Amount\n2026-01-16,PAYROLL,2150.00\n2026-01-20,CORNER GROCERY,9.99\n"
       "2026-01-31,SERVICE FEE,3.50\n",
       3, kRegister,
       "Warning:          every line is money in: a sign may be missing (--csv-columns sign=N)"},
      {"a sign column",
       "Date,Description,Amount,Type\n2026-01-16,PAYROLL,2150.00,CREDIT\n"
       "2026-01-31,SERVICE FEE,3.50,DEBIT\n",
       0, r1 + marked(r2, 'X') + r3 + r4 + fee, "Cleared balance:  2101.30"},
      // The pending fee is not added; the closing balance is the posted line's.
      {"a pending line",
       "Date,Description,Amount,Balance\n2026-01-16,PAYROLL,2150.00,2104.80\n"
       "2026-01-31,SERVICE FEE,-3.50,\n",
       0, r1 + marked(r2, 'X') + r3 + r4, "Difference:       0.00"},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    write("stmt.csv", c.statement);
    Rig rig{disk_};
    rig.m.terminal = false;
    EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), c.status)
        << c.what << rig.m.stderr_text;
    EXPECT_EQ(read("CHECKS.26"), c.register_after) << c.what;
    std::string out = rig.m.stdout_text;
    // The output ends with a line end. Without removing it, the search for the last one would find
    // that and return an empty line.
    out.pop_back();
    EXPECT_EQ(out.substr(out.rfind('\n') + 1), c.last_line) << c.what;
  }
}

// Checks the status rule apart from the files. A close match or a conflict gives 3, and so does a
// warning even when each proposal could be taken; repeated, unreadable or out of year lines do not
// raise it.
TEST(ImportStatus, CloseMatchesConflictsAndWarningsLeaveLines) {
  using K = ProposalKind;
  struct Case {
    std::vector<Proposal> proposals;
    std::string warning;
    int status;
  };
  const Case cases[] = {
      {{{K::match, 0}, {K::new_record}, {K::already_cleared, 1}, {K::outside_year}}, "", 0},
      {{{K::duplicate}, {K::unreadable}}, "", 0},
      {{{K::match, 0}, {K::close_match, 1}}, "", 3},
      {{{K::conflict, 0}}, "", 3},
      {{{K::new_record}}, "no line matches", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(yes_exit_status(c.proposals, c.warning), c.status);
}

// A refused import must leave the disk as it found it. The backup holds a text that is no
// register, so writing it again, even from the same register, would show.
TEST_F(ImportCommand, YesRefusesAndLeavesTheRegisterAndItsBackup) {
  struct Case {
    std::vector<std::string> args;
    std::string statement;
    std::string told;  // the first line on standard error
    int status;
  };
  const std::vector<std::string> yes = {"--import", "stmt.csv", "--yes", "CHECKS.26"};
  const std::string& usage = kUsage;
  const Case cases[] = {
      {yes, kCsv + "2026-01-30,NO AMOUNT,,\n", "tal: stmt.csv: line 9: no amount", 1},
      {yes, "", "tal: stmt.csv: the statement is empty", 1},
      {yes, "\x7F\x45LF", "tal: stmt.csv: not a bank statement (OFX, QFX, QIF or CSV)", 1},
      {{"--import", "gone.csv", "--yes", "CHECKS.26"},
       kCsv,
       "tal: cannot open gone.csv: No such file or directory",
       1},
      {{"--import", "stmt.csv", "--yes", "OTHER.26"},
       kCsv,
       "CHECK REGISTER FILE NOT FOUND: OTHER.26",
       1},
      {{"--import", "stmt.csv", "--yes"}, kCsv, usage, 2},
      {{"--import", "stmt.csv", "--yes", "CHECKS.26", "CHECKS.25"}, kCsv, usage, 2},
      {{"--import", "stmt.csv", "--yes", "CHECKS.26", "/VN:3"}, kCsv, usage, 2},
      {{"--yes", "CHECKS.26", "--import"}, kCsv, usage, 2},
      {{"--import", "--yes", "CHECKS.26"}, kCsv, usage, 2},
      {{"--import", "stmt.csv", "--date-format", "--yes", "CHECKS.26"}, kCsv, usage, 2},
      {{"--import", "stmt.csv", "--import", "stmt.csv", "--yes", "CHECKS.26"},
       kCsv,
       "tal: --import is given twice",
       2},
      {{"--yes", "CHECKS.26"},
       kCsv,
       "tal: --yes, --csv-columns, --date-format and --new-account go with --import",
       2},
      {{"--date-format", "ymd", "CHECKS.26"},
       kCsv,
       "tal: --yes, --csv-columns, --date-format and --new-account go with --import",
       2},
      {{"--import", "stmt.csv", "--date-format", "yyyy", "--yes", "CHECKS.26"},
       kCsv,
       "tal: --date-format yyyy: use ymd, mdy or dmy",
       2},
      {{"--import", "stmt.csv", "--csv-columns", "when", "--yes", "CHECKS.26"},
       kCsv,
       "tal: --csv-columns when: use KEY=COLUMN,... with the keys date, amount, debit, credit, "
       "name, memo, check, sign",
       2},
      {{"--import", "stmt.csv", "--new-year", "CHECKS.26"},
       kCsv,
       "tal: --new-year does not go with --import",
       2},
      {{"--yes", "--export", "csv", "CHECKS.26"},
       kCsv,
       "tal: --export does not go with --import",
       2},
      {{"--import", "stmt.csv", "--yes", "CHECKS"},
       kCsv,
       "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION",
       2},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    write("CHECKS.26B", "the backup");
    write("stmt.csv", c.statement);
    Rig rig{disk_};
    rig.m.terminal = false;
    EXPECT_EQ(program_entry(*rig.t, c.args), c.status) << c.told;
    // Just the first line is compared, because a refusal may tell more: the register named CHECKS
    // also gets the hint about the order of the files.
    EXPECT_EQ(rig.m.stderr_text.substr(0, rig.m.stderr_text.find('\n')), c.told);
    EXPECT_EQ(rig.m.stdout_text, "") << c.told;
    EXPECT_EQ(read("CHECKS.26"), kRegister) << c.told;
    EXPECT_EQ(read("CHECKS.26B"), "the backup") << c.told;
    // The set is written out in full so that a new file of any name fails the case.
    EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B", "stmt.csv"})) << c.told;
  }
}

TEST_F(ImportCommand, YesRefusesARegisterInUseAndAdditionsPastTheCapacity) {
  // Another tal holds the lock.
  pc::FileHandle h = -1;
  ASSERT_EQ(disk_->open(path("CHECKS.26"), pc::FileAccess::update, h), 0);
  // The lock is held through a second handle for the length of the run. It is released by the
  // close below, and the register is read after that to show that the refused run changed nothing.
  ASSERT_EQ(disk_->lock(h), 0);
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 1);
  EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: CHECKS.26\n");
  disk_->close(h);
  EXPECT_EQ(read("CHECKS.26"), kRegister);

  // 899 records and two new lines.
  std::string full;
  for (int i = 0; i < 895; ++i) full += rec("DM", "2", "1", "FILLER", "", "1.00");
  write("CHECKS.26", kRegister + full);
  Rig over{disk_};
  // There is nobody to choose which line to leave, so --yes refuses the whole import with status 1
  // where the review would let the user drop one. Not even the matches are marked, and no backup
  // is made.
  EXPECT_EQ(program_entry(*over.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 1);
  EXPECT_EQ(over.m.stderr_text,
            "tal: CHECKS.26: the 2 new records do not fit (899 of 900 used); /RC:901 makes "
            "room\n");
  EXPECT_EQ(read("CHECKS.26"), kRegister + full);
  EXPECT_EQ(read("CHECKS.26B"), std::nullopt);
}

// --- The account of a statement ---------------------------------------------

class ImportAccounts : public ImportCommand {
 protected:
  // The accounts file is kept under the user's data folder, so that folder is moved onto the
  // test's disk. The base SetUp has to run first, as it prepares the disk and the files.
  void SetUp() override {
    ImportCommand::SetUp();
    keep("XDG_DATA_HOME", path("data"));
  }
  // A statement as the parser would hand it over, with an account and no lines. It is enough for
  // the account check, which looks at no transaction.
  static Statement of(std::string bank, std::string account) {
    Statement s;
    s.format = StatementFormat::ofx2;
    s.account = {"CHECKING", std::move(bank), std::move(account)};
    s.currency = "USD";
    return s;
  }
  // The account remembered and the register saved: what the save tells.
  std::string remember(Tal& t, const Statement& statement) {
    // Remembering only queues the change; write_pending_updates does the writing, as the save
    // would. Just the first error is returned, and an empty string means that the file was written
    // or that there was nothing to write.
    remember_statement_account(t, statement);
    std::vector<std::string> errors;
    write_pending_updates(t.m.files(), t.user_files, t.undo, errors);
    return errors.empty() ? "" : errors.front();
  }
  // A program on CHECKS.26, as the import has it once the register is named.
  std::unique_ptr<Rig> on_register(bool new_account = false) {
    // The caller owns the Rig. In a call such as remember(*on_register()->t, ...) it lives until
    // the end of the full expression, so the reference stays good for the call but must not be
    // kept after it.
    auto rig = std::make_unique<Rig>(disk_);
    gather_file_name(rig->t->file, "CHECKS.26");
    rig->t->import.new_account = new_account;
    return rig;
  }
};

TEST_F(ImportAccounts, TheFirstOfxIsRememberedAndAnotherAccountRefused) {
  const std::string accounts = "data/tal/accounts";
  const std::string line = "121000248\t4417803321\t" + path("CHECKS.26") + "\n";
  // A statement that names no account (QIF, CSV) leaves no line.
  EXPECT_EQ(remember(*on_register()->t, Statement{}), "");
  EXPECT_EQ(read(accounts), std::nullopt);

  EXPECT_EQ(account_refusal(*on_register()->t, of("121000248", "4417803321")), "");
  EXPECT_EQ(remember(*on_register()->t, of("121000248", "4417803321")), "");
  EXPECT_EQ(read(accounts), line);
  EXPECT_EQ(mode(accounts), 0600u);

  // The same account again: nothing to say; another: refused, both named.
  EXPECT_EQ(account_refusal(*on_register()->t, of("121000248", "4417803321")), "");
  // The refusal names both accounts by their last four digits, 5550001234 as ...1234, and tells
  // the option that gets past it.
  EXPECT_EQ(account_refusal(*on_register()->t, of("121000248", "5550001234")),
            "the statement is of account ...1234 at bank 121000248, CHECKS.26 of account ...3321 "
            "at bank 121000248; --new-account takes it");
  // Remembering is for the first only.
  EXPECT_EQ(remember(*on_register()->t, of("121000248", "5550001234")), "");
  // Without --new-account the stored line stays as it is, even though remembering was asked for
  // with another account. A change of account needs the user's word.
  EXPECT_EQ(read(accounts), line);

  // --new-account takes the other and remembers it in its place; another
  // register keeps a line of its own.
  EXPECT_EQ(account_refusal(*on_register(true)->t, of("121000248", "5550001234")), "");
  EXPECT_EQ(remember(*on_register(true)->t, of("121000248", "5550001234")), "");
  write("SAVE.26", "");
  auto save = std::make_unique<Rig>(disk_);
  gather_file_name(save->t->file, "SAVE.26");
  EXPECT_EQ(remember(*save->t, of("121000248", "9")), "");
  // The line for CHECKS.26 was replaced in its place and that of SAVE.26 added after it, so each
  // register has one line, found by its path.
  EXPECT_EQ(read(accounts), "121000248\t5550001234\t" + path("CHECKS.26") + "\n" +
                                "121000248\t9\t" + path("SAVE.26") + "\n");
}

// On the screen: ENTER in the review remembers the account; a statement of
// another is told in the review, which then takes nothing.
TEST_F(ImportAccounts, TheReviewRemembersTheAccountOrRefusesTheStatement) {
  const std::string accounts = "data/tal/accounts";
  // Runs the import's screens directly with a statement already parsed, so no file of it is
  // needed. It returns the message row from the first wait and the third record, which is empty
  // unless the import added exactly one to the two loaded.
  auto screen_import = [&](const Statement& statement, std::vector<uint16_t> keys) {
    auto rig = on_register();
    select_screen(*rig->t);
    rig->load({r1, r2});
    rig->t->file.year_text = "2026";
    rig->t->import.requested = true;
    rig->t->import.statement_path = "stmt.ofx";
    rig->t->import.statement = statement;
    std::string message;
    rig->m.on_key_wait = [&](pc::HeadlessMachine&) {
      if (message.empty()) message = trimmed(rig->row(2));
    };
    for (uint16_t k : keys) rig->m.key(k);
    run_import_screens(*rig->t);
    std::vector<std::string> errors;  // the save's
    // The screens leave the account queued and the program's save would write it. The run ends
    // before that save, so the write is done here; after ESCAPE there must be nothing queued to
    // write.
    write_pending_updates(*disk_, rig->t->user_files, rig->t->undo, errors);
    return std::make_pair(message, record_count(rig->t->store) == 3 ? rig->record(3) : "");
  };
  Statement first = of("121000248", "4417803321");
  StatementLine fee_line;
  fee_line.date = {2026, 1, 31};
  // Amounts are in whole cents with the bank's sign, so -350 is 3.50 out and becomes the same DM
  // record as the fee of the CSV statement.
  fee_line.cents = -350;
  fee_line.name = "SERVICE FEE";
  first.lines = {fee_line};
  // ESCAPE in the review: nothing remembered.
  screen_import(first, {pc::kKeyEscape});
  EXPECT_EQ(read(accounts), std::nullopt);
  const auto [told, added] = screen_import(first, {pc::kKeyEnter, pc::kKeyEscape});
  EXPECT_EQ(added, fee);
  EXPECT_EQ(read(accounts), "121000248\t4417803321\t" + path("CHECKS.26") + "\n");

  Statement other = first;
  other.account.account_id = "5550001234";
  // ENTER is pressed as if to import, but the refusal holds: no third record is added and the
  // first account stays in the file.
  const auto [refused, nothing] = screen_import(other, {pc::kKeyEnter, pc::kKeyEscape});
  EXPECT_EQ(refused.substr(0, 46), " the statement is of account ...1234 at bank 1");
  EXPECT_EQ(nothing, "");
  EXPECT_EQ(read(accounts), "121000248\t4417803321\t" + path("CHECKS.26") + "\n");
}

TEST_F(ImportAccounts, AnAccountThatCannotBeWrittenIsTold) {
  // A plain file takes the folder's name, so data/tal cannot be made and the write fails with the
  // system's reason.
  write("data", "a file where the folder should be");
  EXPECT_EQ(
      remember(*on_register()->t, of("1", "2")),
      "tal: the account is not remembered in " + path("data/tal/accounts") + ": Not a directory");
}

// An accounts file that cannot be read (left by a run under sudo) cannot
// tell whose statement it is: the statement is refused with the reason,
// and the file is kept as it is.
TEST_F(ImportAccounts, AnUnreadableAccountsFileRefusesTheStatement) {
  // The line is about another register. Could it be read, the statement would pass, so the refusal
  // comes from the failed read and not from a different account.
  const std::string other = "9\t9\t/else/SAVE.26\n";
  write("data/tal/accounts", other);
  disk_->change_mode(path("data/tal/accounts"), 0);
  write("stmt.ofx",
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM>"
        "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260131<TRNAMT>-3.50<FITID>1"
        "<NAME>FEE</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.ofx", "--yes", "CHECKS.26"}), 1);
  EXPECT_EQ(rig.m.stderr_text, "tal: stmt.ofx: the accounts file " + path("data/tal/accounts") +
                                   " cannot be read (Permission denied), so the statement's "
                                   "account cannot be checked\n");
  EXPECT_EQ(read("CHECKS.26"), kRegister);
  // The mode is put back so that the test itself can read the file and see that it was not
  // replaced.
  disk_->change_mode(path("data/tal/accounts"), 0600);
  EXPECT_EQ(read("data/tal/accounts"), other);
}

// The commands without the full screen make no sound and never pause: an
// import with --yes saves without the click that ends a run on the screen.
TEST_F(ImportCommand, CommandsWithoutTheScreenAreSilent) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // The cases run one after the other on the same disk. The register that --new-year and --export
  // read therefore already has the import in it.
  const Case cases[] = {
      {{"--import", "stmt.csv", "--yes", "CHECKS.26"}, 3},  // the conflict of 103 is left
      {{"--new-year", "CHECKS.26"}, 0},
      {{"--export", "csv", "CHECKS.26"}, 0},
  };
  for (const Case& c : cases) {
    Rig rig{disk_};
    rig.m.terminal = false;
    EXPECT_EQ(program_entry(*rig.t, c.args), c.status) << c.args[0] << rig.m.stderr_text;
    EXPECT_TRUE(rig.m.tones.empty()) << c.args[0];
    EXPECT_TRUE(rig.m.sleeps.empty()) << c.args[0];
  }
}

// --- --new-year --------------------------------------------------------------

TEST_F(ImportCommand, NewYearWritesNextYearsRegisterBeside) {
  struct Case {
    std::string name;
    std::string register_bytes;
    std::string next;
    std::string bytes;
    std::string told;
  };
  // The cleared records become one opening record for their sum: check 101 gives 45.20 out, a DM
  // marked X. The others are copied with the date 1/1, their old date in the memo and their mark
  // kept, so check 103 is still P. That makes 1 + 3 = 4 records. The year after 99 is 00, with 99
  // read as 1999. A register without records still gets an opening record, a DEP of 0.00.
  const Case cases[] = {
      {"CHECKS.26", kRegister, "CHECKS.27",
       rec("DM", "1", "1", "Balance forward", "", "45.20", "From 2026", "X") +
           rec("DEP", "1", "1", "SALARY", "INC", "2150.00", "from 1/15/26") +
           rec("102", "1", "1", "CORNER GROCERY", "FOO", "9.99", "from 1/20/26") +
           rec("103", "1", "1", "GAS CO", "UTL", "80.00", "from 1/22/26", "P"),
       "CHECKS.27: 4 records\n"},
      {"CHECKS.99", r2 + marked(r3, 'X'), "CHECKS.00",
       rec("DM", "1", "1", "Balance forward", "", "9.99", "From 1999", "X") +
           rec("DEP", "1", "1", "SALARY", "INC", "2150.00", "from 1/15/99"),
       "CHECKS.00: 2 records\n"},
      {"EMPTY.26", "", "EMPTY.27",
       rec("DEP", "1", "1", "Balance forward", "", "0.00", "From 2026", "X"),
       "EMPTY.27: 1 record\n"},
  };
  for (const Case& c : cases) {
    write(c.name, c.register_bytes);
    Rig rig{disk_};
    rig.m.terminal = false;
    EXPECT_EQ(program_entry(*rig.t, {"--new-year", c.name}), 0) << c.name << rig.m.stderr_text;
    EXPECT_EQ(rig.m.stdout_text, c.told);
    EXPECT_EQ(read(c.next), c.bytes) << c.name;
    EXPECT_EQ(read(c.name), c.register_bytes) << c.name;
    // The old register is only read, so there is no backup of it.
    EXPECT_EQ(read(c.name + "B"), std::nullopt) << c.name;
  }
  EXPECT_EQ(read("TAL.PAR"), std::nullopt);
}

TEST_F(ImportCommand, NewYearKeepsThePermissionsOfTheRegister) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0600, 0600},
      {0640, 0640},
      {0444, 0644},  // read only: next year's is still the user's to write
      {0400, 0600},
  };
  for (const auto& [before, after] : cases) {
    // An existing file for next year would be refused, so the one from the case before has to go.
    remove("CHECKS.27");
    disk_->put(path("CHECKS.26"), kRegister, before);
    Rig rig{disk_};
    EXPECT_EQ(program_entry(*rig.t, {"--new-year", "CHECKS.26"}), 0) << rig.m.stderr_text;
    // The new file takes the register's mode with the owner's write permission added: 0444 becomes
    // 0644 and 0400 becomes 0600. The old file's contents stay as they are.
    EXPECT_EQ(mode("CHECKS.27"), after) << std::oct << before;
    EXPECT_EQ(read("CHECKS.26"), kRegister);
  }
}

// --export reads a register of mode 444 too.
TEST_F(ImportCommand, ExportReadsARegisterItCannotWrite) {
  // An export needs no write access, so opening the register for update would fail here without
  // cause.
  disk_->put(path("CHECKS.26"), kRegister, 0444);
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--export", "csv", "CHECKS.26"}), 0) << rig.m.stderr_text;
  EXPECT_EQ(rig.m.stderr_text, "");
  EXPECT_NE(rig.m.stdout_text.find("CITY WATER"), std::string::npos) << rig.m.stdout_text;
}

TEST_F(ImportCommand, NewYearRefuses) {
  struct Case {
    std::vector<std::string> args;
    bool next_there;
    bool in_use;
    std::string told;
    int status;
  };
  // A file for next year that is there already is never replaced, as it may hold the user's own
  // entries; that and a register in use give status 1. A missing, extra or wrongly named file is a
  // wrong command line and gives 2.
  const Case cases[] = {
      {{"--new-year", "CHECKS.26"}, true, false, "tal: CHECKS.27 exists already; it is kept\n", 1},
      {{"--new-year", "CHECKS.26"},
       false,
       true,
       "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: CHECKS.26\n",
       1},
      {{"--new-year", "OTHER.26"}, false, false, "CHECK REGISTER FILE NOT FOUND: OTHER.26\n", 1},
      {{"--new-year"}, false, false, "tal: use tal --new-year FILE\n", 2},
      {{"--new-year", "CHECKS.26", "CHECKS.25"}, false, false, "tal: use tal --new-year FILE\n", 2},
      {{"--new-year", "CHECKS"},
       false,
       false,
       "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n",
       2},
  };
  for (const Case& c : cases) {
    remove("CHECKS.27");
    if (c.next_there) write("CHECKS.27", "next year's own");
    pc::FileHandle h = -1;
    if (c.in_use) {
      ASSERT_EQ(disk_->open(path("CHECKS.26"), pc::FileAccess::update, h), 0);
      ASSERT_EQ(disk_->lock(h), 0);
    }
    Rig rig{disk_};
    EXPECT_EQ(program_entry(*rig.t, c.args), c.status) << c.told;
    EXPECT_EQ(rig.m.stderr_text, c.told);
    EXPECT_EQ(rig.m.stdout_text, "");
    // Closing the handle releases the lock. Without it the next case would find the register in
    // use and fail with the wrong message.
    if (h >= 0) disk_->close(h);
    EXPECT_EQ(read("CHECKS.27"),
              c.next_there ? std::optional<std::string>("next year's own") : std::nullopt)
        << c.told;
    EXPECT_EQ(read("CHECKS.26"), kRegister);
  }
}

TEST_F(ImportCommand, NewYearRefusesARegisterThatWouldPassTheCapacity) {
  std::string full;
  // None of the 900 records is cleared, so each is carried over, and the opening balance makes
  // 901. The refusal comes before the new file is written, so nothing is left half done.
  for (int i = 0; i < 900; ++i) full += rec("DM", "2", "1", "FILLER", "", "1.00");
  write("CHECKS.26", full);
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--new-year", "CHECKS.26"}), 1);
  EXPECT_EQ(rig.m.stderr_text, "tal: CHECKS.27 would hold 901 records; a register holds 900\n");
  EXPECT_EQ(read("CHECKS.27"), std::nullopt);
}

}  // namespace
}  // namespace tal
