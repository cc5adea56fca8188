// The check commands: SHIFT-P, SHIFT-W and the batch of all unprinted
// checks, with the marks they leave.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

std::vector<pc::Tone> tones_of(void (*sound)(Tal&)) {
  test::Rig r;
  sound(*r.t);
  return r.m.tones;
}

struct CheckCommands : ::testing::Test {
  test::Rig rig;
  Tal& t = *rig.t;
  pc::HeadlessMachine& m = rig.m;
  std::vector<std::string> shown;  // the Number field in the form at each check's first byte

  CheckCommands() {
    // A check prints as its Number and a form feed.
    for (Param p : {kParamVN, kParamVY, kParamVP, kParamVA, kParamVD, kParamVM})
      t.params.working[p] = 0;
    for (Param p : {kParamHY, kParamHP, kParamHA, kParamHD, kParamHM}) t.params.working[p] = 0;
    t.params.working[kParamHN] = 1;
    t.params.working[kParamVX] = 127;
    rig.load({rec("DEP", "9", "1", "OPENING", "", "1000.00"),
              rec("100", "9", "2", "CLEARED", "", "5.00", "", "X"),
              rec("101", "9", "3", "FIRST", "", "10.00"), rec("DM", "9", "4", "FEE", "", "1.00"),
              rec("102", "9", "5", "SECOND", "", "20.00")});
    m.printer_status_fn = [this](pc::HeadlessMachine& hm) -> uint8_t {
      if (hm.printed.empty() || hm.printed.back() == '\f') shown.push_back(rig.row(14, 21, 5));
      return pc::kPrinterReady;
    };
  }
  std::string marks() {
    std::string s;
    for (int k = 1; k <= record_count(t.store); ++k) s += rig.record(k)[kMark.offset];
    return s;
  }
  // ESCAPE when the printer is asked for the status before the nth check.
  void escape_at_check(size_t n) {
    m.printer_status_fn = [n](pc::HeadlessMachine& hm) -> uint8_t {
      size_t checks = static_cast<size_t>(std::count(hm.printed.begin(), hm.printed.end(), '\f'));
      if (checks + 1 == n && hm.keys.empty()) {
        hm.key(pc::kKeyEscape);
        return 0;
      }
      return pc::kPrinterReady;
    };
  }
};

TEST_F(CheckCommands, BatchPrintsTheUnmarkedChecksInOrderAsOneJob) {
  rig.go_to(4);
  t.browser.saved_position = 3 * kRecordSize;
  batch_print_checks(t);
  EXPECT_EQ(t.browser.saved_position, 3 * kRecordSize);  // the batch keeps its own
  EXPECT_EQ(m.printed, "101\r\f102\r\f");
  EXPECT_EQ(m.jobs, std::vector<std::string>{"101\r\f102\r\f"});
  EXPECT_EQ(shown, (std::vector<std::string>{"101\xFF\xFF", "102\xFF\xFF"}));
  EXPECT_EQ(marks(), "~XP~P");
  EXPECT_EQ(t.store.current, 4 * kRecordSize);
  EXPECT_TRUE(m.tones.empty());  // a batch that printed sounds nothing

  // Nothing left to print: the error tone.
  batch_print_checks(t);
  EXPECT_EQ(m.printed, "101\r\f102\r\f");
  EXPECT_EQ(m.tones, tones_of(error_tone));
  EXPECT_EQ(t.store.current, 4 * kRecordSize);
}

TEST_F(CheckCommands, EscapeAtTheFirstCheckLeavesEveryMark) {
  rig.go_to(2);
  escape_at_check(1);
  batch_print_checks(t);
  EXPECT_EQ(m.printed, "");
  EXPECT_EQ(marks(), "~X~~~");
  EXPECT_EQ(m.tones, tones_of(error_tone));
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
  EXPECT_EQ(m.jobs.size(), 1u);
}

TEST_F(CheckCommands, EscapeAtTheSecondCheckKeepsTheFirstMarked) {
  rig.go_to(5);
  escape_at_check(2);
  batch_print_checks(t);
  EXPECT_EQ(m.printed, "101\r\f");
  EXPECT_EQ(marks(), "~XP~~");
  EXPECT_TRUE(m.tones.empty());
  EXPECT_EQ(t.store.current, 5 * kRecordSize);
  // Started again, the batch takes only the check still unmarked.
  m.printer_status_fn = nullptr;
  batch_print_checks(t);
  EXPECT_EQ(m.printed, "101\r\f102\r\f");
  EXPECT_EQ(marks(), "~XP~P");
  EXPECT_EQ(m.jobs, (std::vector<std::string>{"101\r\f", "102\r\f"}));
}

TEST_F(CheckCommands, BatchOnAnEmptyRegisterPrintsNothing) {
  rig.load({});
  batch_print_checks(t);
  EXPECT_EQ(m.printed, "");
  EXPECT_EQ(m.tones, tones_of(error_tone));
}

TEST_F(CheckCommands, HandWrittenCheckIsMarkedWithoutPrintingAndSkippedByTheBatch) {
  rig.go_to(3);
  note_hand_written(t);
  EXPECT_EQ(m.printed, "");
  EXPECT_EQ(marks(), "~XW~~");
  EXPECT_EQ(m.tones, tones_of([](Tal& x) {
              click(x);
              acknowledge_tone(x);
            }));
  EXPECT_NE(std::find(m.sleeps.begin(), m.sleeps.end(), 200u), m.sleeps.end());
  EXPECT_EQ(rig.row(18, 59, 5), "Mark ");  // the form redrawn with blank fields
  batch_print_checks(t);
  EXPECT_EQ(m.printed, "102\r\f");
  EXPECT_EQ(marks(), "~XW~P");
}

TEST_F(CheckCommands, PrintCurrentCheckAcknowledgesAlsoAfterAnInterruption) {
  rig.go_to(5);
  escape_at_check(1);
  print_current_check(t);
  EXPECT_EQ(marks(), "~X~~~");
  EXPECT_EQ(m.tones, tones_of(acknowledge_tone));
  EXPECT_EQ(rig.row(kMenuRow, kMenuCol, 56),
            "      PRINTING CHECK -- STRIKE ESCAPE TO INTERRUPT      ");

  m.printer_status_fn = nullptr;
  m.tones.clear();
  print_current_check(t);
  EXPECT_EQ(m.printed, "102\r\f");
  EXPECT_EQ(marks(), "~X~~P");
  EXPECT_EQ(m.tones, tones_of(acknowledge_tone));
  EXPECT_EQ(rig.row(14, 14, 7), "Number ");  // the form redrawn with blank fields
  EXPECT_EQ(m.jobs, (std::vector<std::string>{"", "102\r\f"}));
}

}  // namespace
}  // namespace tal
