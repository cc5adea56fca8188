// The character output: the ready test, the keyboard poll with ESCAPE as
// the only key that acts, and the jobs the printer is told about.
#include <gtest/gtest.h>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

struct Printer : ::testing::Test {
  test::Rig rig;
  Tal& t = *rig.t;
  pc::HeadlessMachine& m = rig.m;
};

TEST_F(Printer, ReadyTestLooksAtSelectedBusyPaperAndErrorOnly) {
  const struct {
    uint8_t status;
    bool ready;
  } cases[] = {
      {0x90, true},   // selected, not busy
      {0xD1, true},   // acknowledge and time-out bits do not count
      {0x10, false},  // busy
      {0x80, false},  // not selected
      {0xB0, false},  // out of paper
      {0x98, false},  // I/O error
      {0x00, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    int reads = 0;
    m.printer_status_fn = [&](pc::HeadlessMachine& hm) -> uint8_t {
      // Not ready: ESCAPE after the first read ends the wait.
      if (++reads == 1) return c.status;
      hm.key(pc::kKeyEscape);
      return 0;
    };
    const size_t before = m.printed.size();
    bool interrupted = false;
    try {
      print_char(t, 'A');
    } catch (const PrintInterrupted&) {
      interrupted = true;
    }
    EXPECT_EQ(interrupted, !c.ready);
    EXPECT_EQ(m.printed.size() - before, c.ready ? 1u : 0u);
  }
}

TEST_F(Printer, NotReadyPrinterIsAwaitedInTheKeyboardWaitWithoutSpinning) {
  int reads = 0;
  m.printer_status_fn = [&](pc::HeadlessMachine&) -> uint8_t {
    return ++reads <= 4 ? 0 : pc::kPrinterReady;
  };
  print_char(t, 'A');
  EXPECT_EQ(m.printed, "A");
  EXPECT_EQ(reads, 5);
  // Four short waits for a key between the reads: time passed, ESCAPE
  // would have been seen within a few hundredths of a second.
  EXPECT_GE(m.now_us, 4 * 10'000u);
  EXPECT_LE(m.now_us, 4 * 25'000u);
}

TEST_F(Printer, UnderscoreIsSentAsABlankAndCountedWithEveryByte) {
  t.print.column_count = 0;
  print_char(t, '_');
  print_char(t, kCR);
  EXPECT_EQ(m.printed, " \r");
  EXPECT_EQ(t.print.column_count, 2);
  EXPECT_EQ(t.print.last_char, kCR);
  print_char(t, '_');
  EXPECT_EQ(t.print.last_char, ' ');
}

TEST_F(Printer, PrintTextStopsAtTheFirstNulOrDollar) {
  print_text(t, std::string_view("AB$C\0D", 6));
  print_text(t, std::string_view("E\0F$", 4));
  print_text(t, "GH");
  EXPECT_EQ(m.printed, "ABEGH");
}

TEST_F(Printer, KeysOtherThanEscapeAreDiscardedWhilePrinting) {
  rig.load({rec("101", "9", "25", "ELECTRIC CO", "", "45.20")});
  m.type("xy");
  m.key(pc::kKeyEnter);
  EXPECT_EQ(print_check(t), CheckResult::printed);
  EXPECT_TRUE(m.keys.empty());
  EXPECT_EQ(rig.record(1)[66], 'P');
}

TEST_F(Printer, EscapeWhileThePrinterIsNotReadyEndsTheCheckWithNothingSent) {
  rig.load({rec("101", "9", "25", "ELECTRIC CO", "", "45.20")});
  m.printer_status_value = 0;
  m.type("ab");
  m.key(pc::kKeyEscape);
  m.type("c");
  EXPECT_EQ(print_check(t), CheckResult::interrupted);
  EXPECT_EQ(m.printed, "");
  EXPECT_EQ(m.jobs, std::vector<std::string>{""});
  EXPECT_EQ(m.keys.size(), 1u);  // keys after ESCAPE stay for the menu
  EXPECT_EQ(rig.record(1)[66], '~');
}

TEST_F(Printer, EscapeInTheMiddleOfACheckSendsNothingMoreAndLeavesTheMarkEmpty) {
  rig.load({rec("101", "9", "25", "ELECTRIC CO", "", "45.20")});
  m.printer_status_fn = [](pc::HeadlessMachine& hm) -> uint8_t {
    // The printer stops taking bytes after the 50th; the user strikes ESCAPE.
    if (hm.printed.size() < 50) return pc::kPrinterReady;
    if (hm.keys.empty()) hm.key(pc::kKeyEscape);
    return 0;
  };
  EXPECT_EQ(print_check(t), CheckResult::interrupted);
  EXPECT_EQ(m.printed.size(), 50u);
  ASSERT_EQ(m.jobs.size(), 1u);
  EXPECT_EQ(m.jobs[0], m.printed);
  EXPECT_EQ(rig.record(1)[66], '~');
  // Printed again, the check is complete and marked.
  m.printer_status_fn = nullptr;
  EXPECT_EQ(print_check(t), CheckResult::printed);
  EXPECT_EQ(rig.record(1)[66], 'P');
  EXPECT_EQ(m.jobs.size(), 2u);
}

}  // namespace
}  // namespace tal

namespace {

// Each job tells the printer its title at its start: printers that keep jobs
// apart (the page printer, CUPS) name the job by it.
TEST(PrintJobs, EachJobIsTitledByItsKind) {
  tal::test::Rig rig;
  tal::Tal& t = *rig.t;
  tal::select_screen(t);
  rig.load({tal::test::rec("1042", "9", "25", "ELECTRIC CO", "UTL", "45.20"),
            tal::test::rec("1043", "9", "26", "GAS CO", "UTL", "12.00")});
  tal::print_check(t);
  tal::batch_print_checks(t);
  tal::print_listing(t);
  EXPECT_EQ(rig.m.job_titles,
            (std::vector<std::string>{"tal check 1042", "tal batch", "tal listing"}));
  EXPECT_EQ(rig.m.jobs.size(), 3u);
}

}  // namespace

namespace {

// A check is marked printed only once the printer has taken its job: when a
// spooler command fails at the end of the job, the marks are taken back.
TEST(PrintJobs, ChecksOfAJobThePrinterCouldNotTakeStayUnprinted) {
  tal::test::Rig rig;
  tal::Tal& t = *rig.t;
  tal::select_screen(t);
  rig.load({tal::test::rec("1042", "9", "25", "ELECTRIC CO", "UTL", "45.20"),
            tal::test::rec("DEP", "9", "26", "SALARY", "", "900.00"),
            tal::test::rec("1043", "9", "26", "GAS CO", "UTL", "12.00")});
  rig.m.jobs_fail = true;
  tal::print_check(t);
  EXPECT_EQ(rig.record(1)[tal::kMark.offset], '~');
  tal::batch_print_checks(t);
  EXPECT_EQ(rig.record(1)[tal::kMark.offset], '~');
  EXPECT_EQ(rig.record(3)[tal::kMark.offset], '~');
  EXPECT_EQ(rig.m.jobs.size(), 2u);  // both were sent
  rig.m.jobs_fail = false;
  tal::batch_print_checks(t);
  EXPECT_EQ(rig.record(1)[tal::kMark.offset], 'P');
  EXPECT_EQ(rig.record(3)[tal::kMark.offset], 'P');
}

}  // namespace
