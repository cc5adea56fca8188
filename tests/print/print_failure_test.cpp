// A print job the printer fails: the job ends there, its reason stands on
// row 23 until the next key and is told again on standard error after the
// run, and no check of it keeps its "P". A printer that is only not ready
// still holds the job.
#include <gtest/gtest.h>

#include <functional>

#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

constexpr int kRow = 23;

struct PrintFailure : ::testing::Test {
  test::Rig rig;
  Tal& t = *rig.t;
  pc::HeadlessMachine& m = rig.m;

  void SetUp() override {
    select_screen(t);
    gather_file_name(t.file, "CHECKS.26");
    draw_startup_screen(t);
    rig.load({rec("1042", "9", "25", "ELECTRIC CO", "UTL", "45.20"),
              rec("DEP", "9", "26", "SALARY", "", "900.00"),
              rec("1043", "9", "26", "GAS CO", "UTL", "12.00")});
  }
  std::string marks() const {
    return {static_cast<char>(rig.record(1)[kMark.offset]),
            static_cast<char>(rig.record(3)[kMark.offset])};
  }
  // Row 23 with the notice, or with a text in its place.
  static std::string notice_row(std::string_view text = kStartupNotice, int col = 11) {
    std::string row(pc::kCols, '\0');
    row.replace(static_cast<size_t>(col), text.size(), text);
    return row;
  }
};

TEST_F(PrintFailure, AFailedJobEndsAtOnceWithItsReasonOnRow23UntilTheNextKey) {
  const struct Case {
    const char* what;
    std::function<void(Tal&)> job;
  } cases[] = {
      {"SHIFT-P", print_current_check},
      {"SHIFT-H", batch_print_checks},
      {"L", print_listing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.printed.clear();
    m.jobs.clear();
    m.job_start = 0;
    m.job_fails_after = 20;
    c.job(t);
    // Nothing more was sent, and nothing waited for ESCAPE.
    EXPECT_EQ(m.printed.size(), 20u);
    ASSERT_EQ(m.jobs.size(), 1u);
    EXPECT_EQ(marks(), "~~");
    EXPECT_EQ(rig.row(kRow), notice_row(m.failure_text));
    // The next key puts the notice back and is a key like any other.
    m.job_fails_after = -1;
    m.type("x");
    EXPECT_EQ(read_key(t), 0x2D78);
    EXPECT_EQ(rig.row(kRow), notice_row());
  }
}

TEST_F(PrintFailure, AJobThePrinterRefusesAtItsEndIsToldTheSameWay) {
  m.jobs_fail = true;  // a spooler command that ends with an error, say
  m.failure_text = "print job failed: \"lp -d Office\" ended with status 1: no such queue";
  print_current_check(t);
  EXPECT_EQ(m.jobs.size(), 1u);
  EXPECT_EQ(marks(), "~~");
  EXPECT_EQ(rig.row(kRow), notice_row(m.failure_text));
  // A reason too long for the notice's place stands further left; one too
  // long for the row keeps its beginning and end.
  m.failure_text = std::string(75, 'r');
  print_current_check(t);
  EXPECT_EQ(rig.row(kRow), notice_row(m.failure_text, 5));
  m.failure_text = std::string(40, 'b') + std::string(30, 'm') + std::string(40, 'e');
  batch_print_checks(t);
  EXPECT_EQ(marks(), "~~");
  EXPECT_EQ(rig.row(kRow), std::string(37, 'b') + "..." + std::string(40, 'e'));
  m.type("x");
  read_key(t);
  EXPECT_EQ(rig.row(kRow), notice_row());
  // A job the printer takes shows nothing there.
  m.jobs_fail = false;
  print_current_check(t);
  EXPECT_EQ(marks(), "P~");
  EXPECT_EQ(rig.row(kRow), notice_row());
}

TEST_F(PrintFailure, APrinterThatIsOnlyNotReadyStillHoldsTheJobUntilEscape) {
  int reads = 0;
  m.printer_status_fn = [&](pc::HeadlessMachine& hm) -> uint8_t {
    if (++reads == 200) hm.key(pc::kKeyEscape);
    return pc::kPrinterSelected;  // busy
  };
  print_current_check(t);
  EXPECT_GE(reads, 200);
  EXPECT_EQ(m.printed, "");
  EXPECT_EQ(marks(), "~~");
  EXPECT_EQ(rig.row(kRow), notice_row());
}

// The whole run: SHIFT-P on a printer that fails, the screen at the next
// key, Q; the register keeps the check unprinted and standard error has
// the reason once the full screen has ended.
class PrintFailureRun : public test::MemoryDiskTest {};

TEST_F(PrintFailureRun, TheReasonIsToldOnTheScreenAndAgainAfterTheRun) {
  const std::string check = rec("1042", "9", "25", "ELECTRIC CO", "UTL", "45.20");
  write("CHECKS.26", check);
  test::Rig rig{disk_};
  rig.m.job_fails_after = 10;
  // Keys typed while a job prints are lost: Q comes once the menu waits again.
  std::string row;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& hm) {
    if (!hm.keys.empty() || !row.empty()) return;
    row = hm.row_text(kRow);
    EXPECT_EQ(hm.stderr_text, "");
    hm.type("Q");
  };
  rig.m.type("P");
  EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0);
  EXPECT_EQ(row.substr(11, rig.m.failure_text.size()), rig.m.failure_text);
  EXPECT_EQ(rig.m.jobs, std::vector<std::string>{rig.m.printed});
  EXPECT_EQ(rig.m.printed.size(), 10u);
  EXPECT_EQ(rig.m.stderr_text, rig.m.failure_text + "\n");
  EXPECT_EQ(read("CHECKS.26"), check);
}

}  // namespace
}  // namespace tal
