// The user's payees at import: the new records of a statement get the
// payee and category of the user's rules, the learned pairs, this year's
// register and last year's; the review shows them and P keeps the bank's
// text; the lines matched to records teach the learned pairs file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/payees.h"
#include "app/startup.h"
#include "report/report.h"
#include "support/import.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::marked;
using test::rec;
using test::Rig;
using test::trimmed;

// This year's register, with nothing cleared. It is the source for the payees Starbucks and
// Riverside Mortgage Co, and r3 is the deposit that the payroll line matches.
const std::string r1 = rec("1201", "1", "5", "Riverside Mortgage Co", "MTG", "1245.67");
const std::string r2 = rec("DM", "1", "6", "Starbucks", "FUD", "4.50");
const std::string r3 = rec("DEP", "1", "2", "Harmon payroll", "INC", "2187.44");
const std::string kRegister = r1 + r2 + r3;
// The only place that knows Netflix, so a Netflix payee in the result proves that last year's
// register was read.
const std::string kLastYear = rec("DM", "12", "2", "Netflix", "ENT", "15.49", "", "X");

// Each line tries a different way to a payee: payroll matches a record, Starbucks and the mortgage
// come from this year's register, Netflix from last year's, the gym from the user's rule, and the
// service charge finds none.
const std::string kCsv =
    "Date,Description,Amount\n"
    "2026-01-02,DIRECT DEP HARMON PAYROLL,2187.44\n"
    "2026-01-20,STARBUCKS #1234 SEATTLE WA,-3.95\n"
    "2026-01-25,NETFLIX.COM 866-579-7172 CA,-15.49\n"
    "2026-01-26,IRON GYM MONTHLY,-30.00\n"
    "2026-01-31,SERVICE CHARGE,-3.00\n"
    "2026-02-05,RIVERSIDE MORTGAGE ACH 02/05,-1250.00\n";

// A new record with a found payee keeps the beginning of the bank's text in its memo, cut to 17
// characters: "STARBUCKS #1234 SEATTLE WA" leaves "STARBUCKS #1234 S".
const std::string starbucks =
    rec("DM", "1", "20", "Starbucks", "FUD", "3.95", "STARBUCKS #1234 S", "X");
const std::string netflix =
    rec("DM", "1", "25", "Netflix", "ENT", "15.49", "NETFLIX.COM 866-5", "X");
const std::string gym =
    rec("DM", "1", "26", "Iron Works Gym", "HLT", "30.00", "IRON GYM MONTHLY", "X");
// Without a found payee the bank's text is the payee itself, so category and memo stay empty.
const std::string fee = rec("DM", "1", "31", "SERVICE CHARGE", "", "3.00", "", "X");
const std::string mortgage =
    rec("DM", "2", "5", "Riverside Mortgage Co", "MTG", "1250.00", "RIVERSIDE MORTGAG", "X");

class ImportPayees : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    // Both folders point into the in-memory disk, so the payee files of whoever runs the tests
    // play no part.
    keep("XDG_CONFIG_HOME", path("config"));
    keep("XDG_DATA_HOME", path("data"));
    write("CHECKS.26", kRegister);
    write("CHECKS.25", kLastYear);
    write("stmt.csv", kCsv);
    // The line with "#" is a comment. The rule's text GYM is found inside IRON GYM MONTHLY.
    write("config/tal/payees", "# mine\nGYM = Iron Works Gym ; HLT\n");
  }
};

TEST_F(ImportPayees, PathsOfTheTwoFilesAndLastYear) {
  EXPECT_EQ(payee_rules_path(), path("config") + "/tal/payees");
  EXPECT_EQ(learned_pairs_path(), path("data") + "/tal/payees");
  // A relative path and an empty one both count as not set, and the folders under HOME are used
  // instead.
  keep("XDG_CONFIG_HOME", "relative");
  keep("XDG_DATA_HOME", "");
  keep("HOME", "/home/someone");
  EXPECT_EQ(payee_rules_path(), "/home/someone/.config/tal/payees");
  EXPECT_EQ(learned_pairs_path(), "/home/someone/.local/share/tal/payees");
  EXPECT_EQ(last_year_name("CHECKS.26"), "CHECKS.25");
  // The two digits wrap around: the year before 00 is 99. A name without a year extension has no
  // last year, so the result is empty.
  EXPECT_EQ(last_year_name("/a/b/CHECKS.00"), "/a/b/CHECKS.99");
  EXPECT_EQ(last_year_name("CHECKS"), "");
}

TEST_F(ImportPayees, YesTakesTheUsersPayeesAndLearnsFromTheMatches) {
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 0);
  EXPECT_EQ(rig.m.stderr_text, "");
  // The gym by the rule, Starbucks and the mortgage from this year's
  // register, Netflix from last year's; nothing for the service charge.
  EXPECT_NE(rig.m.stdout_text.find(
                "Payees filled in: 4 (rules 1, learned 0, this year 2, last year 1)\n"),
            std::string::npos)
      << rig.m.stdout_text;
  EXPECT_EQ(read("CHECKS.26"),
            r1 + r2 + marked(r3, 'X') + starbucks + netflix + gym + fee + mortgage);
  EXPECT_EQ(read("CHECKS.25"), kLastYear);  // only read
  // The payroll line matched the deposit: its text is learned, privately.
  EXPECT_EQ(read("data/tal/payees"),
            "# tal: bank texts of imports (- money out, + money in) and the payees they are = "
            "PAYEE ; CATEGORY\n"
            "+ HARMON PAYROLL = Harmon payroll ; INC\n");
  EXPECT_EQ(mode("data/tal/payees"), 0600u);

  // The next import takes the learned pair before the register.
  write("data/tal/payees", "HARMON PAYROLL = Paycheck ; PAY\n");
  write("stmt.csv", "Date,Description,Amount\n2026-03-02,DIRECT DEP HARMON PAYROLL,2200.00\n");
  Rig again{disk_};
  again.m.terminal = false;
  EXPECT_EQ(program_entry(*again.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 0);
  EXPECT_NE(again.m.stdout_text.find(
                "Payees filled in: 1 (rules 0, learned 1, this year 0, last year 0)\n"),
            std::string::npos)
      << again.m.stdout_text;
  const std::string saved = read("CHECKS.26").value_or("");
  EXPECT_EQ(saved.substr(saved.size() - kRecordSize),
            rec("DEP", "3", "2", "Paycheck", "PAY", "2200.00", "DIRECT DEP HARMON", "X"));
}

// Last year's register with its lines ending in LF alone, a record after
// the one that names Netflix.
TEST_F(ImportPayees, LastYearWithLfLineEndsIsReadToo) {
  // Netflix is put second on purpose: without its CR each record is one byte shorter, so a reader
  // that counted on the full record size would miss the start of the second.
  std::string lf = rec("DM", "11", "1", "Gas", "CAR", "30.00") + kLastYear;
  // Removes the CR of one pair at a time and searches again until no pair is left.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  write("CHECKS.25", lf);
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 0);
  EXPECT_EQ(read("CHECKS.26"),
            r1 + r2 + marked(r3, 'X') + starbucks + netflix + gym + fee + mortgage);
}

// Last year's register is read as the register is: one the register
// would refuse is told and left out, its payees with it.
TEST_F(ImportPayees, LastYearThatIsNoRegisterIsToldAndLeftOut) {
  write("CHECKS.25", "last year's notes\n");
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 0);
  EXPECT_EQ(rig.m.stderr_text,
            "tal: CHECKS.25: CHECK REGISTER FILE RECORD 1 IS NOT 67 CHARACTERS AND A LINE END; "
            "read without it\n");
  EXPECT_EQ(read("CHECKS.26"),
            r1 + r2 + marked(r3, 'X') + starbucks +
                rec("DM", "1", "25", "NETFLIX.COM 866-579-7172 CA", "", "15.49", "", "X") + gym +
                fee + mortgage);
}

TEST_F(ImportPayees, AFileThatCannotBeReadIsToldAndLeftOut) {
  write("config/tal/payees", "GYM = Iron Works Gym ; HLT\nno rule here\n");
  Rig rig{disk_};
  rig.m.terminal = false;
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "--yes", "CHECKS.26"}), 0);
  EXPECT_EQ(rig.m.stderr_text, "tal: " + path("config") +
                                   "/tal/payees: line 2: not TEXT = PAYEE ; CATEGORY, left out\n");
  EXPECT_EQ(read("CHECKS.26"),
            r1 + r2 + marked(r3, 'X') + starbucks + netflix + gym + fee + mortgage);
}

TEST_F(ImportPayees, TheReviewShowsTheProposalsAndPKeepsTheBankText) {
  Rig rig{disk_};
  // Rows 2 to 10 and the detail rows 21 and 22 at the first waits.
  std::vector<std::vector<std::string>> screens;
  // Called whenever the program waits for a key, before it gets one. The three screens kept are
  // thus the review at the start, after DOWN and after "p". In each, index 0 to 8 is row 2 to 10,
  // and 9 and 10 are rows 21 and 22.
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    if (screens.size() >= 3) return;
    std::vector<std::string> rows;
    for (int r = 2; r <= 10; ++r) rows.push_back(trimmed(rig.row(r)));
    for (int r = 21; r <= 22; ++r) rows.push_back(trimmed(rig.row(r)));
    screens.push_back(rows);
  };
  rig.m.key(pc::kKeyDown);  // the Starbucks line
  rig.m.type("p");
  rig.m.key(pc::kKeyEnter);
  // The sum of what is cleared after the import: 2187.44 - 3.95 - 15.49 - 30.00 - 3.00 - 1250.00 =
  // 885.00. The records 1201 and Starbucks of 1/6 are not cleared and do not count.
  rig.m.type("885.00");  // the cleared balance after the import
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEnter);
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"--import", "stmt.csv", "CHECKS.26"}), 0);
  ASSERT_EQ(screens.size(), 3u);
  const std::vector<std::string>& first = screens[0];
  EXPECT_EQ(first[0], " The statement gives no closing balance: the reconcile asks for it");
  // The first 28 characters hold tick box, date and amount; the check starts at the statement's
  // own text.
  EXPECT_EQ(first[2].substr(28), "DIRECT DEP HARMON... match DEP 1/2 Harmon payroll");
  EXPECT_EQ(first[3].substr(28), "STARBUCKS #1234...   new DM Starbucks / FUD");
  EXPECT_EQ(first[4].substr(28), "NETFLIX.COM...       new DM Netflix / ENT");
  EXPECT_EQ(first[5].substr(28), "IRON GYM MONTHLY     new DM Iron Works Gym / HLT");
  EXPECT_EQ(first[6].substr(28), "SERVICE CHARGE       new DM");
  EXPECT_EQ(first[7].substr(28), "RIVERSIDE...         new DM Riverside Mortgage Co...");
  // The highlighted line's bank text whole and where its payee came from.
  EXPECT_EQ(screens[1][9],
            " STARBUCKS #1234 SEATTLE WA \xFA new DM Starbucks / FUD (payee from the register; P");
  EXPECT_EQ(screens[1][10].substr(0, 26), " keeps the bank's text) \xFA ");
  // P: the bank's text, as without a proposal.
  EXPECT_EQ(screens[2][3].substr(28), "STARBUCKS #1234...   new DM");
  EXPECT_EQ(
      screens[2][9],
      " STARBUCKS #1234 SEATTLE WA \xFA new DM (payee from the register; P takes it) \xFA no");
  // P affected only the highlighted line: Starbucks now has the bank's whole text as payee and
  // neither category nor memo, while the others keep their proposals.
  EXPECT_EQ(read("CHECKS.26"),
            r1 + r2 + marked(r3, 'X') +
                rec("DM", "1", "20", "STARBUCKS #1234 SEATTLE WA", "", "3.95", "", "X") + netflix +
                gym + fee + mortgage);
  // The review teaches the learned pairs as --yes does.
  EXPECT_NE(read("data/tal/payees"), std::nullopt);
}

}  // namespace
}  // namespace tal
