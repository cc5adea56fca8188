// F8 and the start-up notices, driven through whole runs on the headless
// machine: the notices of due items and a low balance, the screen's title,
// colours and keys, items put into the register as undo steps, and the
// schedules file written with the register's save only.
#include "browser/ahead_screen.h"

#include <gtest/gtest.h>

#include "app/tal.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

int error_tones(const Rig& r) {
  return static_cast<int>(std::count(r.m.sleeps.begin(), r.m.sleeps.end(), 50u));
}

const std::string kSchedules =
    "# house\n"
    "buffer 100.00\n"
    "monthly 5 | check | Riverside Mortgage | MTG | 450.00\n"
    "monthly 8 | DM | City Water | UTL | 90.00\n";

const std::string kRegister = rec("DEP", "2", "1", "Balance forward", "", "690.00", "", "X") +
                              rec("1000", "2", "8", "City Water", "UTL", "90.00") +
                              rec("1041", "3", "2", "Corner Market", "FUD", "20.00");

class AheadScreen : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    keep("XDG_CONFIG_HOME", "/cfg");
    keep("XDG_DATA_HOME", "/data");
    // Today is 3/10: the mortgage of 3/5 and the water of 3/8 are due;
    // the water of 2/8 is in.
    write("CHECKS.26", kRegister);
    write("CHECKS.schedules", kSchedules);
  }
  // A run of the keys, then Q unless they end it; the screens at each key
  // wait.
  int run(const std::function<void(pc::HeadlessMachine&)>& keys, bool quit = true) {
    rig = std::make_unique<Rig>(disk_);
    rig->m.date = {2026, 3, 10};
    keys(rig->m);
    if (quit) rig->m.type("Q");
    screens.clear();
    rig->m.on_key_wait = [this](pc::HeadlessMachine& m) { screens.push_back(m.adapter); };
    return program_entry(*rig->t, {"CHECKS.26"});
  }
  std::string row(size_t screen, int r, int col = 0, int len = 80) const {
    std::string s;
    for (int i = 0; i < len; ++i)
      s.push_back(static_cast<char>(screens[screen][r * 80 + col + i].ch));
    return s;
  }
  uint8_t attr(size_t screen, int r, int col) const { return screens[screen][r * 80 + col].attr; }
  std::unique_ptr<Rig> rig;
  std::vector<pc::ScreenBuffer> screens;
};

TEST_F(AheadScreen, StartUpTellsDueItemsThenALowBalanceUntilTheNextKey) {
  struct Case {
    const char* what;
    std::string schedules;
    std::string notice;  // row 23 from column 11; empty: the menu's own
  };
  const Case cases[] = {
      {"two due and low", kSchedules,
       "2 SCHEDULED RECORDS DUE: F8  LOW BALANCE AHEAD: 40.00 ON 3/10: F8"},
      {"one due, the buffer met", "monthly 8 | DM | City Water | UTL | 90.00\n",
       "1 SCHEDULED RECORD DUE: F8"},
      {"low ahead within the buffer's days",
       "buffer 0.00 10\nyearly 3/18 | DM | Insurance | INS | 700.00\n",
       "LOW BALANCE AHEAD: -120.00 ON 3/18: F8"},
      {"low beyond the buffer's days",
       "buffer 0.00 7\nyearly 3/18 | DM | Insurance | INS | 700.00\n", ""},
      {"no schedules file", "", ""},
  };
  for (const Case& c : cases) {
    if (c.schedules.empty()) {
      remove("CHECKS.schedules");
    } else {
      write("CHECKS.schedules", c.schedules);
    }
    rig.reset();
    run([](pc::HeadlessMachine&) {});
    ASSERT_GE(screens.size(), 1u) << c.what;
    const std::string expected = c.notice.empty() ? std::string(kStartupNotice) : c.notice;
    EXPECT_EQ(row(0, 23, 11, static_cast<int>(expected.size())), expected) << c.what;
  }
  // The menu's notice again after the next key.
  write("CHECKS.schedules", kSchedules);
  run([](pc::HeadlessMachine& m) { m.key(pc::kKeyDown); });
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(row(1, 23, 11, static_cast<int>(kStartupNotice.size())), kStartupNotice);
}

// A refused move says why on row 23 until the next key, and with the sound
// off the screen flashes as well; the tones are the same either way.
TEST_F(AheadScreen, ARefusedMoveIsSaidUntilTheNextKey) {
  std::vector<uint32_t> heard;
  for (bool sound_on : {true, false}) {
    SCOPED_TRACE(sound_on ? "sound on" : "sound off");
    run([&](pc::HeadlessMachine& m) {
      m.sound_on = sound_on;
      m.key(pc::kKeyF8);
      m.key(pc::kKeyHome);
      m.key(pc::kKeyUp);
      m.key(pc::kKeyDown);
      m.key(pc::kKeyEscape);
    });
    // The waits: the menu's, F8's, then one after each key.
    ASSERT_GT(screens.size(), 4u);
    EXPECT_EQ(row(3, 23).substr(0, 22), " THIS IS THE FIRST ROW");
    EXPECT_EQ(row(4, 23), row(1, 23));
    EXPECT_EQ(rig->m.flashes, sound_on ? 0 : 1);
    if (sound_on) heard = rig->m.sleeps;
    EXPECT_EQ(rig->m.sleeps, heard);
  }
}

TEST_F(AheadScreen, TheTitleTheLowestTheWarningColourAndTheWindows) {
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.key(pc::kKeyLeft);  // 60 days
    m.key(pc::kKeyLeft);  // 30 days
    m.key(pc::kKeyLeft);  // refused
    m.key(pc::kKeyEscape);
  });
  ASSERT_GE(screens.size(), 5u);
  // 580.00 today; the due 450.00 and 90.00 leave 40.00 (below the buffer
  // of 100.00); the two again each month.
  EXPECT_EQ(row(1, 0, 0, 52), " BALANCE AHEAD 90 DAYS \xC4\xC4 LOWEST -1580.00 ON 6/08   ");
  EXPECT_EQ(row(1, 2, 0, 79),
            "  3/10/26       Checkbook balance today                                  580.00");
  EXPECT_EQ(row(1, 3, 0, 79),
            "  3/05/26 check Riverside Mortgage          MTG DUE          -450.00     130.00");
  EXPECT_EQ(row(1, 4, 48, 31), "DUE           -90.00      40.00");
  const uint8_t highlight = rig->t->screen.highlight;
  const uint8_t normal = rig->t->screen.normal;
  EXPECT_EQ(attr(1, 3, 1), highlight);      // the cursor on the first due item
  EXPECT_NE(attr(1, 2, 1), attr(1, 4, 1));  // 40.00 is below the buffer
  EXPECT_NE(attr(1, 4, 1), normal);
  EXPECT_EQ(attr(1, 2, 1), normal);
  EXPECT_EQ(row(1, 23, 0, static_cast<int>(kAheadNotice.size())), kAheadNotice);
  EXPECT_EQ(row(2, 0, 0, 22), " BALANCE AHEAD 60 DAYS");
  EXPECT_EQ(row(3, 0, 0, 22), " BALANCE AHEAD 30 DAYS");
  EXPECT_EQ(row(3, 0, 26, 23), "LOWEST -500.00 ON 4/08 ");
  EXPECT_EQ(row(4, 23, 0, 24), " 30 days is the shortest");
  EXPECT_EQ(error_tones(*rig), 1);
}

TEST_F(AheadScreen, EnterAndPlusPutItemsInEachAnUndoStep) {
  // ENTER the highlighted (the mortgage, a check: the next number), then
  // + the other due one.
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.key(pc::kKeyEnter);
    m.type("+");
    m.key(pc::kKeyEscape);
  });
  EXPECT_EQ(read("CHECKS.26"), kRegister +
                                   rec("1042", "3", "5", "Riverside Mortgage", "MTG", "450.00") +
                                   rec("DM", "3", "8", "City Water", "UTL", "90.00"));
  EXPECT_EQ(read("CHECKS.schedules"), kSchedules);  // the schedules unchanged
  // Nothing is due any more, only low.
  run([](pc::HeadlessMachine&) {});
  EXPECT_EQ(row(0, 23, 11, 36), "LOW BALANCE AHEAD: 40.00 ON 3/10: F8");
  // F4 takes back the last step.
  write("CHECKS.26", kRegister);
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.key(pc::kKeyEnter);
    m.type("+");
    m.key(pc::kKeyEscape);
    m.key(pc::kKeyF4);
  });
  EXPECT_EQ(read("CHECKS.26"),
            kRegister + rec("1042", "3", "5", "Riverside Mortgage", "MTG", "450.00"));
  // With nothing due, + is refused and said.
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.type("+");
    m.type("+");
    m.key(pc::kKeyEscape);
  });
  EXPECT_EQ(error_tones(*rig), 1);
}

TEST_F(AheadScreen, SchedulesAreWrittenWithTheSaveOnly) {
  // DELETE and Y remove the highlighted item's schedule; F10 leaves the file.
  auto remove_mortgage = [](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.key(pc::kKeyDelete);
    m.type("y");
    m.key(pc::kKeyEscape);
  };
  run(
      [&](pc::HeadlessMachine& m) {
        remove_mortgage(m);
        m.key(pc::kKeyF10);
        m.type("y");
      },
      false);
  EXPECT_EQ(read("CHECKS.schedules"), kSchedules);
  run(remove_mortgage);
  EXPECT_EQ(read("CHECKS.schedules"),
            "# house\nbuffer 100.00\nmonthly 8 | DM | City Water | UTL | 90.00\n");
  EXPECT_EQ(mode("CHECKS.schedules") & 0777, 0600u);
  // E edits the schedule: its line typed anew.
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.type("e");
    for (int i = 0; i < 5; ++i) m.key(pc::kKeyBackspace);  // "90.00"
    m.type("95.50");
    m.key(pc::kKeyEnter);
    m.key(pc::kKeyEscape);
  });
  EXPECT_EQ(read("CHECKS.schedules"),
            "# house\nbuffer 100.00\nmonthly 8 | DM | City Water | UTL | 95.50\n");
}

TEST_F(AheadScreen, AFileThatCannotBeReadIsNeverWritten) {
  disk_->fail(pc::FileCall::open, EACCES, 1, "CHECKS.schedules");
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.key(pc::kKeyEnd);
    m.type("a");  // refused: it could not be kept
    m.key(pc::kKeyEscape);
  });
  EXPECT_EQ(read("CHECKS.schedules"), kSchedules);
  EXPECT_EQ(error_tones(*rig), 1);
  EXPECT_NE(rig->m.stderr_text.find("tal: CHECKS.schedules: Permission denied; schedules not read, "
                                    "the file is left as it is\n"),
            std::string::npos)
      << rig->m.stderr_text;
}

TEST_F(AheadScreen, ASchedulesAProposalOrTheCurrentRecord) {
  // The pay of every 14 days, found in the register.
  std::string regs = rec("DEP", "1", "1", "Balance forward", "", "600.00", "", "X");
  for (const char* d : {"1/23", "2/6", "2/20", "3/6"}) {
    const std::string s(d);
    const size_t slash = s.find('/');
    regs +=
        rec("DEP", s.substr(0, slash), s.substr(slash + 1), "Harmon Industries", "PAY", "800.00");
  }
  write("CHECKS.26", regs);
  write("CHECKS.schedules", "buffer 0.00\n");
  run([](pc::HeadlessMachine& m) {
    m.key(pc::kKeyF8);
    m.key(pc::kKeyEnd);  // the proposal, the last line
    m.type("a");
    m.key(pc::kKeyEscape);
    // The current record (the first) with a rule asked for.
    m.key(pc::kKeyF8);
    m.type("a");
    for (int i = 0; i < 9; ++i) m.key(pc::kKeyBackspace);  // "monthly 1"
    m.type("yearly 1/1");
    m.key(pc::kKeyEnter);
    m.key(pc::kKeyEscape);
  });
  EXPECT_EQ(read("CHECKS.schedules"),
            "buffer 0.00\n"
            "every 2 weeks from 2026-03-06 | DEP | Harmon Industries | PAY | 800.00\n"
            "yearly 1/1 | DEP | Balance forward | | 600.00\n");
}

}  // namespace
}  // namespace tal
