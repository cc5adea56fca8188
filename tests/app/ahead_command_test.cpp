// tal --ahead [csv] [DAYS] FILE: the bytes for a register with a schedules
// file, the exit status below the buffer, and the refusals; the schedules
// file beside every year of the account.
#include "app/ahead_command.h"

#include <gtest/gtest.h>

#include "app/options.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

class AheadRun : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    // The mortgage of 2/15 and the pay of 3/6, the latter in the bank's words.
    write("CHECKS.26", rec("DEP", "2", "1", "Balance forward", "", "300.00", "", "X") +
                           rec("1000", "2", "15", "Riverside Mortgage", "MTG", "250.00") +
                           rec("DEP", "3", "6", "HARMON INDUSTRIES PAYROLL", "", "400.00") +
                           rec("1001", "3", "12", "Corner Market", "FUD", "60.00"));
    write("CHECKS.schedules",
          "# the account's schedules\n"
          "buffer 150.00\n"
          "monthly 15 | check | Riverside Mortgage | MTG | 250.00\n"
          "every 2 weeks from 2026-03-06 | DEP | Harmon Industries | PAY | 400.00\n");
  }
  // Builds a new Rig for the call over the same disk, so the output texts start empty while the
  // files written in SetUp stay. Today is fixed at 2026-03-10. A call that yields no exit status
  // comes back as -1, a value none of the cases expects.
  int run(const std::vector<std::string>& args) {
    rig = std::make_unique<Rig>(disk_);
    rig->m.date = {2026, 3, 10};
    std::vector<std::string> rest;
    bool help = false;
    return take_options(*rig->t, args, rest, help).value_or(-1);
  }
  std::unique_ptr<Rig> rig;
};

TEST_F(AheadRun, TextAndCsvBytesAndTheExitBelowTheBuffer) {
  // Today's balance is 300.00 less 250.00 plus 400.00, so 450.00; the payroll record of 3/6 stands
  // for that day's scheduled pay, and nothing is due. Without DAYS the run covers 14 days, to
  // 3/24.
  EXPECT_EQ(run({"--ahead", "CHECKS.26"}), 4);  // 140.00 on 3/15, below 150.00
  EXPECT_EQ(rig->m.stderr_text, "");
  EXPECT_EQ(rig->m.stdout_text,
            "BALANCE AHEAD CHECKS.26 FROM 2026-03-10 TO 2026-03-24\n"
            "2026-03-10  Checkbook balance today                                         450.00\n"
            "2026-03-12  1001  Corner Market               FUD record        -60.00      390.00\n"
            "2026-03-15  check Riverside Mortgage          MTG scheduled    -250.00      140.00\n"
            "2026-03-20  DEP   Harmon Industries           PAY scheduled     400.00      540.00\n"
            "LOWEST 140.00 ON 3/15\n");
  // Four days end before the mortgage of 3/15, so the lowest balance is 390.00, above the buffer
  // of 150.00, and the status is 0.
  EXPECT_EQ(run({"--ahead", "csv", "4", "CHECKS.26"}), 0);  // through 3/14 only
  EXPECT_EQ(rig->m.stdout_text,
            "date,number,payee,category,source,amount,balance\r\n"
            "2026-03-10,,Checkbook balance today,,today,,450.00\r\n"
            "2026-03-12,1001,Corner Market,FUD,record,-60.00,390.00\r\n");
  EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.schedules"}));  // nothing written
}

TEST_F(AheadRun, RefusalsAndBadLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 marks words that do not form a command, such as zero days or a name too many; 1 marks
  // a well-formed command whose register is not there.
  const Case cases[] = {
      {{"--ahead"}, 2},
      {{"--ahead", "0", "CHECKS.26"}, 2},
      {{"--ahead", "csv", "ten", "CHECKS.26"}, 2},
      {{"--ahead", "14", "CHECKS", "x"}, 2},
      {{"--ahead", "NONE.26"}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.args), c.status) << c.args.size();
  // A bad line is named and left out; the run goes on.
  write("CHECKS.schedules", "buffer 0.00\nmonthly 99 | DM | Rent | | 5.00\n");
  // With the rent left out the balance goes from 450.00 to 390.00, above a buffer of 0.00, hence
  // status 0 in spite of the message.
  EXPECT_EQ(run({"--ahead", "CHECKS.26"}), 0);
  EXPECT_EQ(rig->m.stderr_text,
            "tal: CHECKS.schedules line 2: no rule: monthly D, twice D D, every N weeks from "
            "Y-M-D, yearly M/D; left out\n");
}

TEST_F(AheadRun, NextYearsRegisterHasTheSchedules) {
  EXPECT_EQ(run({"--new-year", "CHECKS.26"}), 0);
  // Made by hand because run would set the date back to 2026. The disk is shared, so CHECKS.27
  // from the command before is there.
  rig = std::make_unique<Rig>(disk_);
  rig->m.date = {2027, 1, 3};
  std::vector<std::string> rest;
  bool help = false;
  EXPECT_EQ(take_options(*rig->t, {"--ahead", "csv", "20", "CHECKS.27"}, rest, help), 0);
  // The text sought ends at the comma before the balance, so the check does not depend on the
  // amount carried into the new year.
  EXPECT_NE(rig->m.stdout_text.find("2027-01-15,check,Riverside Mortgage,MTG,scheduled,-250.00,"),
            std::string::npos)
      << rig->m.stdout_text;
  EXPECT_EQ(read("CHECKS.schedules").value_or(""),
            std::string("# the account's schedules\n") +
                "buffer 150.00\n"
                "monthly 15 | check | Riverside Mortgage | "
                "MTG | 250.00\n"
                "every 2 weeks from 2026-03-06 | DEP | Harmon "
                "Industries | PAY | 400.00\n");
}

TEST(SchedulesPath, OneFileForEveryYearOfTheAccount) {
  EXPECT_EQ(schedules_path("CHECKS.26"), "CHECKS.schedules");
  EXPECT_EQ(schedules_path("CHECKS.27"), "CHECKS.schedules");
  // Just the last extension is replaced: the dot in the folder name money.v2 stays.
  EXPECT_EQ(schedules_path("/home/ann/money.v2/HOUSE.99"), "/home/ann/money.v2/HOUSE.schedules");
}

}  // namespace
}  // namespace tal
