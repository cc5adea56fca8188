// F6, the year report, driven through the main menu on the headless
// machine: its cells, the month chosen with LEFT and RIGHT, the scrolling
// of the categories and the way back.
#include "browser/report_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/tal.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;
using test::run_menu;

int error_tones(const Rig& r) {
  return static_cast<int>(std::count(r.m.sleeps.begin(), r.m.sleeps.end(), 50u));
}

std::string text(const pc::ScreenBuffer& b, int row, int col = 0, int len = 80) {
  std::string s;
  for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(b[row * 80 + col + i].ch));
  return s;
}

std::vector<std::string> small_register() {
  std::vector<std::string> r = {
      rec("DEP", "1", "2", "Pay", "INC", "1000.00", "", "X"),
      rec("101", "1", "3", "Rent", "RNT", "400.00", "", "X"),
      rec("102", "2", "3", "Rent", "rnt", "400.00"),
      rec("103", "2", "9", "Food", "FUD", "100.00"),
  };
  // Nine more categories in March, so that the categories scroll.
  for (int k = 1; k <= 9; ++k)
    r.push_back(rec(std::to_string(103 + k), "3", "1", "Shop", "C0" + std::to_string(k),
                    std::to_string(k) + ".00"));
  return r;
}

class ReportScreen : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    keep("XDG_CONFIG_HOME", "/cfg");
    disk_->put_folder("/cfg");
    disk_->put_folder("/cfg/tal");
    select_screen(t);
    draw_form_box(t);
    rig.load(small_register());
    t.file.year_text = "2026";
    t.file.gathered_name = "CHECKS.26";
    rig.m.date = {2026, 2, 10};
  }
  // The screen at each key wait while the keys are typed, then Q.
  std::vector<pc::ScreenBuffer> run(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) rig.m.key(k);
    std::vector<pc::ScreenBuffer> screens;
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { screens.push_back(m.shown()); };
    run_menu(rig);
    return screens;
  }

  Rig rig{disk_};
  Tal& t = *rig.t;
};

std::string row_of(std::string_view left, std::string_view right = "") {
  std::string s(left);
  s.resize(80 - right.size(), ' ');
  return s + std::string(right);
}

TEST_F(ReportScreen, MonthsAndCategoriesInTheirCells) {
  disk_->put("/cfg/tal/categories", "# names\nRNT Rent\nINC Salary\n");
  const auto screens = run({pc::kKeyF6, pc::kKeyEscape});
  ASSERT_EQ(screens.size(), 3u);
  const pc::ScreenBuffer& s = screens[1];
  EXPECT_EQ(text(s, 0), row_of(" YEAR REPORT 2026 \xC4\xC4 CHECKS.26", "categories of the year "));
  EXPECT_EQ(s[0].attr, t.screen.highlight);
  EXPECT_EQ(text(s, 1),
            row_of(" Month              In         Out         Net     Balance Money out"));
  const std::string jan_bar(17, '\xDB');  // 400 of 500: 16.8 cells, to the nearest half
  EXPECT_EQ(text(s, 2),
            row_of(" January       1000.00      400.00      600.00      600.00 " + jan_bar));
  // February is the current month: marked in column 0; its bar is the longest.
  EXPECT_EQ(text(s, 3), row_of("\x10"
                               "February         0.00      500.00     -500.00      100.00 " +
                               std::string(21, '\xDB')));
  EXPECT_EQ(text(s, 4).substr(0, 59),
            " March            0.00       45.00      -45.00       55.00 ");
  EXPECT_EQ(text(s, 13).substr(0, 58),
            " December         0.00        0.00        0.00       55.00");
  EXPECT_EQ(text(s, 14), row_of(" Year          1000.00      945.00       55.00       55.00"));
  EXPECT_EQ(text(s, 15), row_of(" Cleared       1000.00      400.00      600.00      600.00"));
  EXPECT_EQ(text(s, 16),
            row_of(" Category                        Money out  Share", "lines 1-6 of 13 "));
  EXPECT_EQ(text(s, 17),
            row_of(" RNT Rent                           800.00  84.7% " + std::string(30, '\xDB')));
  EXPECT_EQ(text(s, 18).substr(0, 50), " FUD                                100.00  10.6% ");
  EXPECT_EQ(text(s, 18).substr(50, 5), "\xDB\xDB\xDB\xDB ");  // 3.75 cells: 4
  EXPECT_EQ(text(s, 19).substr(50, 2), "\xDD ");              // 9.00: 0.34 cells, a half
  EXPECT_EQ(text(s, 19).substr(0, 50), " C09                                  9.00   1.0% ");
  EXPECT_EQ(text(s, 22).substr(0, 4), " C06");
  EXPECT_EQ(text(s, 23),
            row_of(" LEFT RIGHT a month or the year  UP DOWN PAGE UP PAGE DOWN scroll  "
                   "ESCAPE back"));
  for (int row = 1; row < 24; ++row) EXPECT_EQ(s[row * 80 + 5].attr, t.screen.normal) << row;
  EXPECT_EQ(text(s, 24), std::string(80, ' '));  // nothing on it
  // ESCAPE: the screen as it was.
  EXPECT_EQ(screens[2], screens[0]);
  EXPECT_EQ(error_tones(rig), 0);
}

// The figures are made once for a register and its names: F6 again shows
// the same cells without making them again, a change of either makes them anew.
TEST_F(ReportScreen, TheFiguresAreMadeAgainOnlyAfterAChange) {
  const auto first =
      run({pc::kKeyF6, pc::kKeyEscape, pc::kKeyF6, pc::kKeyRight, pc::kKeyLeft, pc::kKeyEscape});
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[3], first[1]);
  EXPECT_EQ(first[5], first[1]);
  EXPECT_EQ(t.browser.report.builds, 1);

  std::vector<std::string> changed = small_register();
  changed[1] = rec("101", "1", "3", "Rent", "RNT", "450.00", "", "X");
  rig.load(changed);
  const auto after_change = run({pc::kKeyF6, pc::kKeyEscape});
  EXPECT_EQ(t.browser.report.builds, 2);
  EXPECT_EQ(text(after_change[1], 2).substr(0, 46),
            " January       1000.00      450.00      550.00");

  // The same register (Q leaves it in its file form), other names.
  rig.load(changed);
  disk_->put("/cfg/tal/categories", "RNT Rent\n");
  const auto named = run({pc::kKeyF6, pc::kKeyEscape});
  EXPECT_EQ(t.browser.report.builds, 3);
  EXPECT_EQ(text(named[1], 17).substr(0, 9), " RNT Rent");
}

TEST_F(ReportScreen, LeftAndRightChooseAMonthOrTheYear) {
  const auto screens = run({pc::kKeyF6, pc::kKeyRight, pc::kKeyRight, pc::kKeyLeft, pc::kKeyLeft,
                            pc::kKeyLeft, pc::kKeyEscape});
  ASSERT_EQ(screens.size(), 8u);
  struct Case {
    size_t screen;
    std::string which;  // the title's end
    int row;            // the month row highlighted, -1 for none
  };
  const Case cases[] = {
      {1, "categories of the year ", -1}, {2, "categories of January ", 2},
      {3, "categories of February ", 3},  {4, "categories of January ", 2},
      {5, "categories of the year ", -1}, {6, "categories of December ", 13},
  };
  for (const Case& c : cases) {
    const pc::ScreenBuffer& s = screens[c.screen];
    EXPECT_EQ(text(s, 0).substr(80 - c.which.size()), c.which) << c.screen;
    for (int row = 2; row <= 15; ++row)
      EXPECT_EQ(s[row * 80 + 5].attr, row == c.row ? t.screen.highlight : t.screen.normal)
          << c.screen << " row " << row;
  }
  // February's categories, its name in the heading; the other months' money is left out.
  const pc::ScreenBuffer& feb = screens[3];
  EXPECT_EQ(text(feb, 16), row_of(" Category FEBRUARY               Money out  Share"));
  EXPECT_EQ(text(feb, 17).substr(0, 50), " RNT                                400.00  80.0% ");
  EXPECT_EQ(text(feb, 18).substr(0, 50), " FUD                                100.00  20.0% ");
  EXPECT_EQ(text(feb, 19), row_of(" Money in"));
  EXPECT_EQ(text(feb, 20), std::string(80, ' '));
  // December has none.
  EXPECT_EQ(text(screens[6], 17), row_of(" Money in"));
  EXPECT_EQ(text(screens[6], 18), std::string(80, ' '));
  EXPECT_EQ(error_tones(rig), 0);
}

TEST_F(ReportScreen, TheCategoriesScrollWhenTheyDoNotFit) {
  // Thirteen lines (RNT, FUD, C09 to C01, Money in, INC) on six rows.
  const auto screens =
      run({pc::kKeyF6, pc::kKeyUp, pc::kKeyPageDown, pc::kKeyPageDown, pc::kKeyPageDown,
           pc::kKeyDown, pc::kKeyUp, pc::kKeyPageUp, pc::kKeyDown, pc::kKeyPageUp, pc::kKeyPageUp,
           pc::kKeyRight, pc::kKeyDown, pc::kKeyEscape});
  // A refused move sounds the error tone and leaves the rows: at the top,
  // at the end, and where everything fits (January).
  EXPECT_EQ(error_tones(rig), 5);
  auto first = [&](size_t k) { return text(screens[k], 17, 0, 4); };
  const std::string_view tops[] = {
      " RNT",  // F6
      " RNT",  // UP refused
      " C05",  // PAGE DOWN: six further
      " C04",  // PAGE DOWN: as far as the end
      " C04",  // PAGE DOWN refused
      " C04",  // DOWN refused
      " C05",  // UP
      " RNT",  // PAGE UP: as far as the top
      " FUD",  // DOWN
      " RNT",  // PAGE UP
      " RNT",  // PAGE UP refused
      " RNT",  // RIGHT: January, from the top
      " RNT",  // DOWN refused: January's lines fit
  };
  ASSERT_EQ(screens.size(), std::size(tops) + 2);
  for (size_t k = 0; k < std::size(tops); ++k) EXPECT_EQ(first(k + 1), tops[k]) << k;
  EXPECT_EQ(text(screens[4], 22),
            row_of(" INC                               1000.00 100.0% " + std::string(30, '\xDB')));
  EXPECT_EQ(screens[14], screens[0]);
}

// A taller terminal gives the categories its rows, in the report's 80
// columns; 80 x 24 and 80 x 25 show the screen as ever.
TEST_F(ReportScreen, TheCategoriesFillATallerTerminal) {
  struct Case {
    pc::Extent terminal;
    bool large;  // a view in place of the screen
    int notice_row;
    const char* where;  // the heading's count of lines shown
    int refused;        // of DOWN, DOWN
  };
  const Case cases[] = {
      {{24, 80}, false, 23, "lines 1-6 of 13 ", 0},
      {{25, 80}, false, 23, "lines 1-6 of 13 ", 0},
      {{40, 120}, true, 39, "", 2},  // all 13 fit: each DOWN is refused
  };
  for (const Case& c : cases) {
    Rig r{disk_};
    select_screen(*r.t);
    draw_form_box(*r.t);
    r.load(small_register());
    r.t->file.year_text = "2026";
    r.t->file.gathered_name = "CHECKS.26";
    r.m.date = {2026, 2, 10};
    r.m.terminal_size = c.terminal;
    for (uint16_t k : {pc::kKeyF6, pc::kKeyDown, pc::kKeyDown, pc::kKeyEscape}) r.m.key(k);
    std::vector<std::vector<std::string>> seen;  // the rows shown at each key wait
    std::vector<bool> large;
    pc::Extent extent;
    r.m.on_key_wait = [&](pc::HeadlessMachine& m) {
      std::vector<std::string> rows;
      for (int row = 0; row < 40; ++row) rows.push_back(m.row_text(row));
      seen.push_back(rows);
      large.push_back(m.large_view != nullptr);
      if (m.large_view) extent = m.large_view_extent;
    };
    run_menu(r);
    const std::string size =
        std::to_string(c.terminal.cols) + "x" + std::to_string(c.terminal.rows);
    ASSERT_EQ(seen.size(), 5u) << size;
    EXPECT_EQ(large, (std::vector<bool>{false, c.large, c.large, c.large, false})) << size;
    EXPECT_EQ(extent, (c.large ? pc::Extent{40, 80} : pc::Extent{})) << size;
    const std::vector<std::string>& report = seen[1];
    EXPECT_EQ(report[16], row_of(" Category                        Money out  Share", c.where))
        << size;
    EXPECT_EQ(report[17].substr(0, 4), " RNT") << size;
    EXPECT_EQ(report[static_cast<size_t>(c.notice_row)].substr(0, 22), " LEFT RIGHT a month or")
        << size;
    if (c.large) {
      EXPECT_EQ(report[29], row_of(" INC                               1000.00 100.0% " +
                                   std::string(30, '\xDB')));
      for (int row = 30; row < c.notice_row; ++row) EXPECT_EQ(report[row], std::string(80, ' '));
    }
    EXPECT_EQ(seen[2][17].substr(0, 4), c.large ? " RNT" : " FUD") << size;
    EXPECT_EQ(error_tones(r), c.refused) << size;
    EXPECT_EQ(seen[4], seen[0]) << size;  // the main screen again
  }
}

// A resize is followed at the next key, even one refused: the 13 lines
// all fit in 40 rows.
TEST_F(ReportScreen, ATallerTerminalIsFollowedAtTheNextKey) {
  for (uint16_t k : {pc::kKeyF6, pc::kKeyDown, pc::kKeyEscape}) rig.m.key(k);
  std::vector<std::vector<std::string>> seen;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    std::vector<std::string> rows;
    for (int row = 0; row < 40; ++row) rows.push_back(m.row_text(row));
    seen.push_back(rows);
    if (seen.size() == 2) m.terminal_size = {40, 120};
  };
  run_menu(rig);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1][22].substr(0, 4), " C06");  // six lines at 80 x 25
  const std::vector<std::string>& taller = seen[2];
  EXPECT_EQ(taller[17].substr(0, 4), " RNT");
  EXPECT_EQ(taller[29].substr(0, 4), " INC");
  EXPECT_EQ(taller[39].substr(0, 22), " LEFT RIGHT a month or");
  EXPECT_EQ(error_tones(rig), 1);
  EXPECT_EQ(rig.m.large_view, nullptr);
}

TEST_F(ReportScreen, RecordsWithoutADateAndTheOpeningHaveRowsOfTheirOwn) {
  rig.load({rec("DEP", "1", "1", "Balance forward", "", "50.00", "From 2025", "X"),
            rec("101", "13", "1", "Odd", "RNT", "20.00"), rec("102", "4", "", "Odd", "", "5.00")});
  const auto screens = run({pc::kKeyF6, pc::kKeyEscape});
  const pc::ScreenBuffer& s = screens[1];
  EXPECT_EQ(text(s, 2), row_of(" Opening                                             50.00"));
  EXPECT_EQ(text(s, 3).substr(0, 58), " January          0.00        0.00        0.00       50.00");
  EXPECT_EQ(text(s, 15), row_of(" No date          0.00       25.00      -25.00             " +
                                std::string(21, '\xDB')));
  EXPECT_EQ(text(s, 16), row_of(" Year             0.00       25.00      -25.00       25.00"));
  EXPECT_EQ(text(s, 17), row_of(" Cleared          0.00        0.00        0.00       50.00"));
  EXPECT_EQ(text(s, 18).substr(0, 9), " Category");
  EXPECT_EQ(text(s, 19).substr(0, 4), " RNT");
  EXPECT_EQ(text(s, 20).substr(0, 18), "     (no category)");
  EXPECT_EQ(text(s, 21), row_of(" Money in"));
  EXPECT_EQ(text(s, 22), std::string(80, ' '));
}

}  // namespace
}  // namespace tal
