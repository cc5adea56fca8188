// The screens behind the function keys, driven through the main menu on the
// headless machine: the register list, reconcile, undo and the key list.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "app/tal.h"
#include "pc/cp437.h"
#include "pc/keymap.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::operator""_cp;
using test::rec;
using test::Rig;
using test::run_menu;

constexpr uint8_t S = pc::kShiftLeft;
constexpr uint16_t kShiftM = 0x324D;
constexpr uint16_t kShiftP = 0x1950;
constexpr uint16_t kShiftW = 0x1157;
constexpr uint16_t kShiftH = 0x2348;

// Runs the main menu on the queued keys; then types each of `later` at a
// key wait of its own once the script has run out (a print job takes the
// keys typed while it prints), then Q.
void run_menu_then(Rig& r, std::vector<uint16_t> later) {
  auto hook = r.m.on_key_wait;
  size_t next = 0;
  r.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    if (hook) hook(m);
    if (!m.keys.empty()) return;
    if (next < later.size()) {
      m.key(later[next++]);
    } else if (next == later.size()) {
      m.type("q");
      ++next;
    }
  };
  main_menu(*r.t);
  r.m.on_key_wait = hook;
}

// The register records as bytes, empty positions as "~".
std::string register_bytes(const Rig& r) {
  std::string s;
  for (int k = 1; k <= record_count(r.t->store); ++k) s += r.record(k);
  return s;
}

// Error tones (50 delay units) among the sleeps.
int error_tones(const Rig& r) {
  return static_cast<int>(std::count(r.m.sleeps.begin(), r.m.sleeps.end(), 50u));
}

std::string padded(std::string_view text) {
  std::string s(text);
  s.resize(80, ' ');
  return s;
}

// An 80-column row with texts at columns.
struct RowText {
  std::string s = std::string(80, ' ');
  RowText& at(int col, std::string_view text) {
    s.replace(static_cast<size_t>(col), text.size(), text);
    return *this;
  }
  RowText& right(int end, std::string_view text) { return at(end + 1 - int(text.size()), text); }
};

struct Views : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  void SetUp() override {
    select_screen(t);
    draw_form_box(t);
  }
  // The screen at each key wait.
  std::vector<pc::ScreenBuffer> screens;
  void watch() {
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) { screens.push_back(m.shown()); };
  }
  static std::string text(const pc::ScreenBuffer& b, int row, int col = 0, int len = 80) {
    std::string s;
    for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(b[row * 80 + col + i].ch));
    return s;
  }
};

// --- F2, the register list -----------------------------------------------

const std::vector<std::string> kSmall = {
    rec("DEP", "1", "2", "Salary", "SAL", "100.00"),
    rec("101", "1", "3", "Grocer", "FOD", "30.25", "", "P"),
    rec("DM", "12", "31", "Bank fee", "", "1.5"), rec("CM", "", "", "Refund~~back"),  // no Amount
};

TEST_F(Views, ListRowsAtTheirColumns) {
  rig.load(kSmall);
  rig.go_to(2);
  rig.m.key(pc::kKeyF2);
  rig.m.key(pc::kKeyEscape);
  std::vector<std::string> c_shows;  // what C shows at each record
  for (int k = 1; k <= 4; ++k)
    c_shows.emplace_back(compute_total(t.amounts, t.store, Selection::all, nullptr,
                                       static_cast<uint16_t>(k * kRecordSize))
                             .display);
  watch();
  run_menu(rig);
  ASSERT_GE(screens.size(), 2u);
  const pc::ScreenBuffer& s = screens[1];  // the list's first key wait
  EXPECT_EQ(text(s, 1), RowText()
                            .at(1, "Num")
                            .at(7, "Date")
                            .at(13, "Payee/Note")
                            .at(41, "Cat")
                            .right(55, "Amount")
                            .at(57, "M")
                            .right(78, "Balance")
                            .s);
  EXPECT_EQ(text(s, 2), RowText()
                            .at(1, "DEP")
                            .at(7, " 1/2")
                            .at(13, "Salary")
                            .at(41, "SAL")
                            .right(55, "100.00")
                            .right(78, "100.00")
                            .s);
  EXPECT_EQ(text(s, 3), RowText()
                            .at(1, "101")
                            .at(7, " 1/3")
                            .at(13, "Grocer")
                            .at(41, "FOD")
                            .right(55, "-30.25")
                            .at(57, "P")
                            .right(78, "69.75")
                            .s);
  // A debit memo subtracts; "1.5" counts as the balances take it (15 cents).
  EXPECT_EQ(text(s, 4), RowText()
                            .at(1, "DM")
                            .at(7, "12/31")
                            .at(13, "Bank fee")
                            .right(55, "-0.15")
                            .right(78, "69.60")
                            .s);
  // Empty positions and "~" inside a field are blanks; no Amount, no figure.
  EXPECT_EQ(text(s, 5, 0, 57), RowText().at(1, "CM").at(13, "Refund  back").s.substr(0, 57));
  // Each balance is what C shows at that record.
  for (int k = 1; k <= 4; ++k) {
    const std::string& c = c_shows[k - 1];
    EXPECT_EQ(text(s, 1 + k, 79 - int(c.size()), int(c.size()) + 1), c + " ") << k;
    EXPECT_EQ(text(s, 1 + k, 78 - int(c.size()), 1), " ") << k;
  }
  // The current record is highlighted, the others not.
  EXPECT_EQ(s[3 * 80 + 20].attr, t.screen.highlight);
  EXPECT_EQ(s[2 * 80 + 20].attr, t.screen.normal);
  EXPECT_EQ(text(s, 23, 0, 41), " UP DOWN PAGE UP PAGE DOWN HOME END move ");
}

TEST_F(Views, ListMovesScrollsAndReturns) {
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i)
    many.push_back(rec(std::to_string(1001 + i), "2", "1", "P", "", "1.00"));
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int current_after;   // record number
    int top_row_record;  // record shown on row 2 at the last key wait in the list
  };
  const std::vector<Case> cases = {
      {"down and enter", {pc::kKeyDown, pc::kKeyDown, pc::kKeyEnter}, 3, 1},
      {"down and f2", {pc::kKeyDown, pc::kKeyF2}, 2, 1},
      {"down and escape", {pc::kKeyDown, pc::kKeyEscape}, 1, 1},
      {"page down", {pc::kKeyPageDown, pc::kKeyEnter}, 22, 10},
      {"end", {pc::kKeyEnd, pc::kKeyEnter}, 30, 10},
      {"end then home", {pc::kKeyEnd, pc::kKeyHome, pc::kKeyEnter}, 1, 1},
      {"end then page up", {pc::kKeyEnd, pc::kKeyPageUp, pc::kKeyEnter}, 9, 1},
      {"up on the first is refused", {pc::kKeyUp, pc::kKeyEnter}, 1, 1},
  };
  for (const Case& c : cases) {
    Rig r;
    select_screen(*r.t);
    draw_form_box(*r.t);
    r.load(many);
    r.m.key(pc::kKeyF2);
    for (uint16_t k : c.keys) r.m.key(k);
    std::vector<pc::ScreenBuffer> seen;
    r.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
    run_menu(r);
    EXPECT_EQ(r.t->store.current, c.current_after * kRecordSize) << c.what;
    ASSERT_GE(seen.size(), c.keys.size() + 1) << c.what;
    const pc::ScreenBuffer& last_in_list = seen[c.keys.size()];
    EXPECT_EQ(text(last_in_list, 2, 1, 4), std::to_string(1000 + c.top_row_record)) << c.what;
    const bool refused = std::string(c.what).find("refused") != std::string::npos;
    EXPECT_EQ(error_tones(r), refused ? 1 : 0) << c.what;
    // Back in the main menu: the record made current shows in the form;
    // after ESCAPE the form is as it was (the capacity status).
    const pc::ScreenBuffer& menu = seen.back();
    if (c.keys.back() == pc::kKeyEscape) {
      EXPECT_EQ(text(menu, 16, 17, 32), "30 of 900 records have been used") << c.what;
    } else {
      EXPECT_EQ(text(menu, 14, 21, 4), std::to_string(1000 + c.current_after)) << c.what;
    }
    EXPECT_EQ(text(menu, 9, 12, 56), std::string(kMainMenuTitle)) << c.what;
  }
}

TEST_F(Views, ListEscapeLeavesTheScreenAsItWas) {
  rig.load(kSmall);
  rig.m.key(pc::kKeyF2);
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeyEscape);
  watch();
  run_menu(rig);
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[3], screens[0]);
  EXPECT_EQ(t.store.current, kFirstPosition);
}

// A larger terminal: the list fills its rows and, wider, gives Payee/Note
// more room and shows the Memo; 80 x 24 and 80 x 25 show the screen as
// ever, the same cells at each key.
TEST_F(Views, TheListUsesTheWholeTerminal) {
  std::vector<std::string> sixty;
  for (int i = 1; i <= 60; ++i)
    sixty.push_back(rec(std::to_string(1000 + i), "2", "1", "Payee " + std::to_string(i), "",
                        "1.00", "memo " + std::to_string(i)));
  struct Case {
    pc::Extent terminal;
    bool large;
    int notice_row;
    int top, top_after_page_down;  // the records on row 2
  };
  const Case cases[] = {
      {{24, 80}, false, 23, 20, 40},
      {{25, 80}, false, 23, 20, 40},
      {{40, 120}, true, 39, 12, 24},  // 37 rows: 12 to 48, then the last 37
  };
  std::vector<pc::ScreenBuffer> at_80x25;
  for (const Case& c : cases) {
    Rig r;
    select_screen(*r.t);
    draw_form_box(*r.t);
    r.load(sixty);
    r.go_to(30);
    r.m.terminal_size = c.terminal;
    for (uint16_t k : {pc::kKeyF2, pc::kKeyPageDown, pc::kKeyEscape}) r.m.key(k);
    std::vector<std::vector<std::string>> seen;  // the rows shown at each key wait
    std::vector<pc::ScreenBuffer> screens;
    r.m.on_key_wait = [&](pc::HeadlessMachine& m) {
      std::vector<std::string> rows;
      for (int row = 0; row < 40; ++row) rows.push_back(m.row_text(row, 0, 120));
      seen.push_back(rows);
      screens.push_back(m.shown());
      EXPECT_EQ(m.large_view != nullptr, c.large && seen.size() > 1 && seen.size() < 4);
    };
    run_menu(r);
    const std::string size =
        std::to_string(c.terminal.cols) + "x" + std::to_string(c.terminal.rows);
    ASSERT_EQ(seen.size(), 4u) << size;
    const std::vector<std::string>& list = seen[1];
    const auto number_on = [&](const std::vector<std::string>& rows, int row) {
      return rows[static_cast<size_t>(row)].substr(1, 4);
    };
    EXPECT_EQ(number_on(list, 2), std::to_string(1000 + c.top)) << size;
    EXPECT_EQ(number_on(list, c.notice_row - 1), std::to_string(1000 + c.top + c.notice_row - 3))
        << size;
    EXPECT_EQ(list[static_cast<size_t>(c.notice_row)].substr(0, 41),
              " UP DOWN PAGE UP PAGE DOWN HOME END move ")
        << size;
    EXPECT_EQ(number_on(seen[2], 2), std::to_string(1000 + c.top_after_page_down)) << size;
    EXPECT_EQ(seen[3], seen[0]) << size;  // the main screen again
    if (c.terminal == pc::Extent{25, 80}) at_80x25 = screens;
    if (c.terminal == pc::Extent{24, 80}) continue;
    if (!c.large) {
      EXPECT_EQ(screens, at_80x25);  // 80 x 24 ran first
      continue;
    }
    // 120 columns: Payee/Note 10 wider, the Memo after it, the rest 40 to
    // the right; the title's count at the end.
    EXPECT_EQ(list[0].substr(100), "    record 30 of 60 ");
    const std::string heading = std::string(" Num   Date  Payee/Note") + std::string(28, ' ') +
                                "Memo" + std::string(26, ' ') + "Cat" + std::string(6, ' ') +
                                "Amount M" + std::string(14, ' ') + "Balance ";
    EXPECT_EQ(list[1], heading);
    EXPECT_EQ(list[20], " 1030   2/1  Payee 30" + std::string(30, ' ') + "memo 30" +
                            std::string(33, ' ') + "-1.00" + std::string(17, ' ') + "-30.00 ");
  }
}

// A resize is followed at the next key: 120 x 40, then 80 x 25 (the
// screen), then 100 x 30, then 120 x 40 with a move refused.
TEST_F(Views, TheListFollowsAResizeAtTheNextKey) {
  std::vector<std::string> sixty;
  for (int i = 1; i <= 60; ++i) sixty.push_back(rec(std::to_string(1000 + i), "2", "1", "P"));
  rig.load(sixty);
  rig.go_to(60);
  rig.m.terminal_size = {40, 120};
  const pc::Extent sizes[] = {{25, 80}, {30, 100}, {40, 120}};
  for (uint16_t k : {pc::kKeyF2, pc::kKeyUp, pc::kKeyDown, pc::kKeyEnd, pc::kKeyEscape})
    rig.m.key(k);
  struct Seen {
    bool large;
    std::string notice, first_record;
  };
  std::vector<Seen> seen;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    const int rows = m.large_view ? m.large_view_extent.rows : 24;
    seen.push_back({m.large_view != nullptr, m.row_text(rows - 1, 0, 7), m.row_text(2, 1, 4)});
    if (seen.size() >= 2 && seen.size() <= std::size(sizes) + 1)
      m.terminal_size = sizes[seen.size() - 2];
  };
  run_menu(rig);
  ASSERT_EQ(seen.size(), 6u);
  // The last record on the row above the notice: the first row tells how
  // many fit.
  const std::vector<Seen> want = {
      {true, " UP DOW", "1024"},   // 120 x 40: 37 rows
      {false, " UP DOW", "1040"},  // UP at 80 x 25: the screen's 21
      {true, " UP DOW", "1034"},   // DOWN at 100 x 30: 27
      {true, " THIS I", "1024"},   // END refused at 120 x 40: laid out, then why
  };
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(seen[k + 1].large, want[k].large) << k;
    EXPECT_EQ(seen[k + 1].notice, want[k].notice) << k;
    EXPECT_EQ(seen[k + 1].first_record, want[k].first_record) << k;
  }
  EXPECT_EQ(rig.m.large_view, nullptr);
  EXPECT_EQ(error_tones(rig), 1);
}

// --- F3, reconcile -----------------------------------------------------------

const std::vector<std::string> kStatement = {
    rec("DEP", "1", "2", "Salary", "", "100.00", "", "X"),
    rec("101", "1", "3", "Grocer", "", "30.25", "", "P"),
    rec("102", "1", "4", "Rent", "", "50.00", "", "W"),
    rec("103", "1", "5", "Gas", "", "9.75"),
};

// A long path keeps its end in the titles, where the register's own name is.
TEST_F(Views, ALongPathKeepsTheFileNameInTheTitles) {
  rig.load(kSmall);
  t.file.gathered_name =
      "/HOME/SOMEONE/WITH/A/VERY/LONG/FOLDER/NAME/OF/ACCOUNTS/AND/MORE/CHECKS.26";
  rig.m.key(pc::kKeyF2);
  rig.m.key(pc::kKeyEscape);
  rig.m.key(pc::kKeyF3);
  rig.m.key(pc::kKeyEscape);
  watch();
  run_menu(rig);
  ASSERT_GE(screens.size(), 4u);
  const std::string list = text(screens[1], 0);
  EXPECT_EQ(list.substr(0, 21), " REGISTER LIST \xC4\xC4 ...");
  EXPECT_NE(list.find("CHECKS.26 record 1 of 4 "), std::string::npos) << list;
  EXPECT_EQ(list.size(), 80u);
  const std::string reconcile = text(screens[3], 0);
  EXPECT_EQ(reconcile.substr(reconcile.find_last_not_of(' ') - 8, 9), "CHECKS.26") << reconcile;
}

TEST_F(Views, ReconcileShowsTheDifferenceUntilReconciled) {
  rig.load(kStatement);
  rig.m.key(pc::kKeyF3);
  rig.m.type("19.7");  // completed to 19.70 by ENTER
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeySpace);  // Rent: W to X
  rig.m.key(pc::kKeyUp);
  rig.m.key(pc::kKeySpace);  // Grocer: P to X
  rig.m.key(pc::kKeyEnter);
  watch();
  run_menu(rig);
  ASSERT_GE(screens.size(), 8u);
  // The prompt with the typed text.
  EXPECT_EQ(text(screens[5], 1, 0, 45), " Closing balance of the bank statement: 19.7 ");
  const pc::ScreenBuffer& list = screens[6];
  EXPECT_EQ(text(list, 0, 0, 14),
            " RECONCILE "
            "\xC4\xC4"
            " ");
  EXPECT_EQ(text(list, 1), padded(" Statement 19.70   Cleared (B) 100.00   Difference -80.30"));
  // Only the records not marked X, in register order.
  EXPECT_EQ(text(list, 4, 1, 3), "101");
  EXPECT_EQ(text(list, 5, 1, 3), "102");
  EXPECT_EQ(text(list, 6, 1, 3), "103");
  EXPECT_EQ(text(list, 7, 1, 3), "   ");
  EXPECT_EQ(text(list, 2, 0, 30), std::string(30, ' '));
  EXPECT_EQ(text(screens[8], 1),
            padded(" Statement 19.70   Cleared (B) 50.00   Difference -30.30"));
  const pc::ScreenBuffer& done = screens[10];
  EXPECT_EQ(text(done, 1), padded(" Statement 19.70   Cleared (B) 19.75   Difference -0.05"));
  EXPECT_EQ(text(done, 4, 57, 1), "X");
  EXPECT_EQ(text(done, 5, 57, 1), "X");
  EXPECT_EQ(rig.record(2)[66], 'X');
  EXPECT_EQ(rig.record(3)[66], 'X');
  EXPECT_EQ(rig.record(4)[66], '~');
}

// A larger terminal: the reconcile's records fill its rows and, wider, it
// shows the Memo, as the list does; the prompt on the large view too, and
// a resize followed at the next key.
TEST_F(Views, ReconcileUsesTheWholeTerminal) {
  std::vector<std::string> sixty;
  for (int i = 1; i <= 60; ++i)
    sixty.push_back(rec(std::to_string(1000 + i), "2", "1", "Payee " + std::to_string(i), "",
                        "1.00", "memo " + std::to_string(i)));
  rig.load(sixty);
  rig.m.terminal_size = {40, 120};
  rig.m.key(pc::kKeyF3);
  rig.m.type("5");
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEnd);
  rig.m.key(pc::kKeyUp);  // at 80 x 25: the screen's 19 rows
  rig.m.key(pc::kKeyEscape);
  struct Seen {
    bool large;
    std::vector<std::string> rows;
  };
  std::vector<Seen> seen;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    std::vector<std::string> rows;
    for (int row = 0; row < 40; ++row) rows.push_back(m.row_text(row, 0, 120));
    seen.push_back({m.large_view != nullptr, rows});
    if (seen.size() == 5) m.terminal_size = {25, 80};
  };
  run_menu(rig);
  ASSERT_EQ(seen.size(), 7u);
  const Seen& prompt = seen[2];
  ASSERT_TRUE(prompt.large);
  EXPECT_EQ(prompt.rows[1].substr(0, 42), " Closing balance of the bank statement: 5 ");
  EXPECT_EQ(prompt.rows[39].substr(0, 37), " Type the statement's closing balance");
  const Seen& list = seen[3];
  ASSERT_TRUE(list.large);
  EXPECT_EQ(list.rows[3].substr(0, 55), " Num   Date  Payee/Note" + std::string(28, ' ') + "Memo");
  EXPECT_EQ(list.rows[4].substr(0, 57), " 1001   2/1  Payee 1" + std::string(31, ' ') + "memo 1");
  EXPECT_EQ(list.rows[38].substr(1, 4), "1035");  // 35 rows, 4 to 38
  EXPECT_EQ(list.rows[39].substr(0, 20), " SPACE mark X or bac");
  EXPECT_EQ(seen[4].rows[38].substr(1, 4), "1060");  // END
  const Seen& smaller = seen[5];
  EXPECT_FALSE(smaller.large);
  // Laid out again with the last record on row 22, then UP.
  EXPECT_EQ(smaller.rows[22].substr(1, 4), "1060");
  EXPECT_EQ(smaller.rows[4].substr(1, 4), "1042");
  EXPECT_EQ(smaller.rows[23].substr(0, 20), " SPACE mark X or bac");
}

TEST_F(Views, ReconciledAtZeroAndSpaceBringsTheMarkBack) {
  rig.load(kStatement);
  rig.m.key(pc::kKeyF3);
  rig.m.type("-");
  rig.m.type("60.5");
  rig.m.key(pc::kKeyEnter);  // -60.50
  rig.m.key(pc::kKeyEnd);
  rig.m.key(pc::kKeySpace);  // Gas 9.75 cleared: 100 - 9.75 = 90.25
  rig.m.key(pc::kKeyHome);
  rig.m.key(pc::kKeySpace);  // Grocer: 60.00
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeySpace);  // Rent: 10.00
  rig.m.key(pc::kKeySpace);  // Rent back to W: 60.00
  rig.m.key(pc::kKeyEnter);
  watch();
  run_menu(rig);
  ASSERT_EQ(screens.size(), 16u);
  EXPECT_EQ(text(screens[9], 1),
            padded(" Statement -60.50   Cleared (B) 90.25   Difference -150.75"));
  EXPECT_EQ(text(screens[13], 1),
            padded(" Statement -60.50   Cleared (B) 10.00   Difference -70.50"));
  EXPECT_EQ(text(screens[14], 1),
            padded(" Statement -60.50   Cleared (B) 60.00   Difference -120.50"));
  EXPECT_EQ(text(screens[14], 2, 0, 28), std::string(28, ' '));
  EXPECT_EQ(rig.record(3)[66], 'W');
  // A statement of 60.00: reconciled.
  Rig r;
  select_screen(*r.t);
  r.load(kStatement);
  r.m.key(pc::kKeyF3);
  r.m.type("60");
  r.m.key(pc::kKeyEnter);
  r.m.key(pc::kKeyEnd);
  r.m.key(pc::kKeySpace);
  r.m.key(pc::kKeyHome);
  r.m.key(pc::kKeySpace);
  std::vector<pc::ScreenBuffer> seen;
  r.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
  r.m.key(pc::kKeyEnter);
  run_menu(r);
  const pc::ScreenBuffer& at_zero = seen[seen.size() - 2];
  EXPECT_EQ(text(at_zero, 1), padded(" Statement 60.00   Cleared (B) 60.00   Difference 0.00"));
  EXPECT_EQ(text(at_zero, 2, 0, 28), " THE REGISTER IS RECONCILED ");
}

TEST_F(Views, ReconcileEscapePutsBackEveryMark) {
  rig.load(kStatement);
  const std::string before = register_bytes(rig);
  rig.m.key(pc::kKeyF3);
  rig.m.type("1.");
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyEscape);
  rig.m.key(pc::kKeyF4);  // nothing to take back
  run_menu(rig);
  EXPECT_EQ(register_bytes(rig), before);
  EXPECT_EQ(error_tones(rig), 1);
  EXPECT_FALSE(can_undo(t.undo));
}

TEST_F(Views, ClosingBalanceIsEnteredAsTheAmountIs) {
  struct Case {
    const char* typed;
    const char* shown;  // the statement figure on the list
    int errors;
  };
  const std::vector<Case> cases = {
      {"12", "12.00", 0},   {"12.", "12.00", 0},
      {"12.3", "12.30", 0}, {".05", "0.05", 0},
      {"-7.5", "-7.50", 0}, {"0", "0.00", 0},
      {"0.42", "0.42", 0},  {"-0.42", "-0.42", 0},
      {"05", "0.00", 1},  // one leading zero, no digit after it
      {"", "", 1},        // ENTER on nothing leaves: the ESCAPE after it is refused
      {"1.234", "1.23", 1}, {"12345678", "9999999.99", 0},
      {"1-", "1.00", 1},    {"--3", "-3.00", 1},
      {"1..2", "1.20", 1},  {"x5", "5.00", 1},
  };
  for (const Case& c : cases) {
    Rig r;
    select_screen(*r.t);
    r.load(kStatement);
    r.m.key(pc::kKeyF3);
    r.m.type(c.typed);
    r.m.key(pc::kKeyEnter);
    std::vector<pc::ScreenBuffer> seen;
    r.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
    r.m.key(pc::kKeyEscape);
    run_menu(r);
    ASSERT_GE(seen.size(), 2u) << c.typed;
    const pc::ScreenBuffer& s = seen[seen.size() - 2];
    if (std::string(c.shown).empty()) {
      EXPECT_EQ(text(seen.back(), 9, 12, 56), std::string(kMainMenuTitle)) << c.typed;
    } else {
      EXPECT_EQ(text(s, 1, 0, 11 + int(strlen(c.shown)) + 1),
                " Statement " + std::string(c.shown) + " ")
          << c.typed;
    }
    EXPECT_EQ(error_tones(r), c.errors) << c.typed;
  }
}

TEST_F(Views, ReconcileOpensWithProposalsAndABalance) {
  rig.load(kStatement);
  ReconcileOpening opening;
  opening.closing = "70.25";
  opening.proposed = {static_cast<uint16_t>(2 * kRecordSize),
                      static_cast<uint16_t>(1 * kRecordSize)};
  std::vector<pc::ScreenBuffer> seen;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
  rig.m.key(pc::kKeyEnter);
  EXPECT_EQ(reconcile(t, opening), ReconcileEnd::kept);
  ASSERT_EQ(seen.size(), 1u);
  // The proposed X record is listed too; the proposals are marked.
  EXPECT_EQ(text(seen[0], 4, 1, 3), "DEP");
  EXPECT_EQ(text(seen[0], 5, 1, 3), "101");
  EXPECT_EQ(text(seen[0], 5, 57, 1), "X");
  EXPECT_EQ(text(seen[0], 1), padded(" Statement 70.25   Cleared (B) 69.75   Difference 0.50"));
  EXPECT_EQ(rig.record(2)[66], 'X');
  // One undo step takes the proposals back.
  ASSERT_TRUE(undo_last(t.undo, t.store));
  EXPECT_EQ(rig.record(2)[66], 'P');
  EXPECT_EQ(rig.record(1)[66], 'X');

  // ESCAPE puts back the proposals; a proposal marked X before toggles to empty.
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyEscape);
  EXPECT_EQ(reconcile(t, opening), ReconcileEnd::put_back);
  EXPECT_EQ(rig.record(1)[66], 'X');
  EXPECT_EQ(rig.record(2)[66], 'P');
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyEnter);
  EXPECT_EQ(reconcile(t, opening), ReconcileEnd::kept);
  EXPECT_EQ(rig.record(1)[66], '~');
}

// As an import uses it: records added, then the reconcile opened on them
// and on the matches, the whole as one undo step; ESCAPE leaves nothing.
TEST_F(Views, AnImportAndItsReconcileAreOneStep) {
  rig.load(kStatement);
  const std::string loaded = register_bytes(rig);
  auto import = [&](uint16_t last_key) {
    undo_begin(t.undo, t.store);
    StoreState& s = t.store;
    for (const std::string& r :
         {rec("DM", "1", "31", "Fee", "", "2.00"), rec("DEP", "1", "31", "Interest", "", "0.50")}) {
      rig.put_record(s.end / kRecordSize, r);
      s.end = static_cast<uint16_t>(s.end + kRecordSize);
    }
    ReconcileOpening opening;
    opening.closing = "66.75";
    opening.proposed = {static_cast<uint16_t>(5 * kRecordSize),
                        static_cast<uint16_t>(6 * kRecordSize),
                        static_cast<uint16_t>(2 * kRecordSize)};
    rig.m.key(last_key);
    if (reconcile(t, opening) == ReconcileEnd::kept) {
      EXPECT_TRUE(undo_commit(t.undo, t.store));
    } else {
      undo_cancel(t.undo, t.store);
    }
  };
  import(pc::kKeyEscape);
  EXPECT_EQ(register_bytes(rig), loaded);
  EXPECT_FALSE(can_undo(t.undo));

  import(pc::kKeyEnter);
  EXPECT_EQ(record_count(t.store), 6);
  EXPECT_EQ(rig.record(2)[66], 'X');
  EXPECT_EQ(rig.record(6)[66], 'X');
  EXPECT_EQ(t.undo.entries.size(), 1u);
  EXPECT_TRUE(undo_change(t));
  EXPECT_EQ(register_bytes(rig), loaded);
  EXPECT_FALSE(undo_change(t));
}

// --- F4, undo ----------------------------------------------------------------

TEST_F(Views, UndoTakesBackEachKindOfChange) {
  struct Case {
    const char* what;
    std::vector<pc::ScriptedKey> keys;
    int current;  // record current before the keys
  };
  const std::vector<Case> cases = {
      {"edit left with ESCAPE",
       {{pc::key_value_for('e'), 0}, {pc::key_value_for('9'), 0}, {pc::kKeyEscape, 0}},
       2},
      {"edit left with ENTER through every field",
       {{pc::key_value_for('e'), 0},
        {pc::key_value_for('7'), 0},
        {pc::kKeyEnter, 0},
        {pc::kKeyEnter, 0},
        {pc::kKeyEnter, 0},
        {pc::key_value_for('x'), 0},
        {pc::kKeyEscape, 0}},
       2},
      {"insert", {{pc::kKeyInsert, 0}, {pc::key_value_for('5'), 0}, {pc::kKeyEscape, 0}}, 2},
      {"insert on the last",
       {{pc::kKeyInsert, 0}, {pc::key_value_for('7'), 0}, {pc::kKeyEscape, 0}},
       4},
      {"delete", {{pc::kKeyDelete, 0}, {pc::key_value_for('y'), 0}}, 3},
      {"delete the last", {{pc::kKeyDelete, 0}, {pc::key_value_for('y'), 0}}, 4},
      {"shift-m", {{kShiftM, S}}, 4},
      {"shift-m help entry", {{0xF2FF, 0}}, 3},
      {"shift-w", {{kShiftW, S}}, 4},
      {"shift-p printing", {{kShiftP, S}}, 4},
      {"shift-h batch", {{kShiftH, S}}, 1},
      {"reconcile",
       {{pc::kKeyF3, 0},
        {pc::key_value_for('5'), 0},
        {pc::kKeyEnter, 0},
        {pc::kKeySpace, 0},
        {pc::kKeyEnd, 0},
        {pc::kKeySpace, 0},
        {pc::kKeyEnter, 0}},
       1},
  };
  const std::vector<std::string> records = {
      rec("DEP", "1", "2", "Salary", "", "100.00", "", "X"),
      rec("101", "1", "3", "Grocer", "", "30.25", "", "P"),
      rec("102", "1", "4", "Rent", "", "50.00"),
      rec("103", "1", "5", "Gas", "", "9.75"),
  };
  // Each change alone, then taken back with F4, then taken back and
  // forward again with F5: the register and the current record as after
  // the change.
  const std::vector<std::vector<uint16_t>> afterwards = {
      {}, {pc::kKeyF4}, {pc::kKeyF4, pc::kKeyF5}};
  for (const Case& c : cases) {
    std::string changed;
    uint16_t changed_current = 0;
    for (size_t mode = 0; mode < afterwards.size(); ++mode) {
      Rig r;
      select_screen(*r.t);
      draw_form_box(*r.t);
      r.load(records);
      r.go_to(c.current);
      const std::string before = register_bytes(r);
      for (auto k : c.keys) r.m.key(k.value, k.shift);
      run_menu_then(r, afterwards[mode]);
      EXPECT_EQ(error_tones(r), 0) << c.what << ", mode " << mode;
      if (mode == 0) {
        EXPECT_NE(register_bytes(r), before) << c.what << ": nothing changed";
        EXPECT_TRUE(can_undo(r.t->undo)) << c.what;
        EXPECT_FALSE(can_redo(r.t->undo)) << c.what;
        changed = register_bytes(r);
        changed_current = r.t->store.current;
      } else if (mode == 1) {
        EXPECT_EQ(register_bytes(r), before) << c.what;
        EXPECT_EQ(r.t->store.current, c.current * kRecordSize) << c.what;
        EXPECT_FALSE(can_undo(r.t->undo)) << c.what;
        EXPECT_TRUE(can_redo(r.t->undo)) << c.what;
      } else {
        EXPECT_EQ(register_bytes(r), changed) << c.what;
        EXPECT_EQ(r.t->store.current, changed_current) << c.what;
        EXPECT_TRUE(can_undo(r.t->undo)) << c.what;
        EXPECT_FALSE(can_redo(r.t->undo)) << c.what;
      }
    }
  }
}

// --- F5, redo ------------------------------------------------------------

// F5 takes forward one step at a time what F4 took back, showing the record
// concerned; with nothing to take forward, and after a new change, it is
// refused with the error tone.
TEST_F(Views, RedoStepsForwardOneChangeAtATimeAndShowsTheRecord) {
  rig.load(kStatement);
  rig.go_to(2);
  rig.m.key(pc::kKeyF5);  // nothing taken back yet: refused
  rig.m.key(pc::kKeyDelete);
  rig.m.type("y");        // 101 deleted, 102 is current now
  rig.m.key(kShiftM, S);  // 102 cleared
  rig.m.key(pc::kKeyF4);
  rig.m.key(pc::kKeyF4);  // both taken back: 101 current
  rig.m.key(pc::kKeyHome);
  std::vector<pc::ScreenBuffer> seen;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
  rig.m.key(pc::kKeyF5);  // 101 deleted again: 102 shown
  rig.m.key(pc::kKeyF5);  // 102 cleared again
  rig.m.key(pc::kKeyF5);  // nothing left: refused
  run_menu(rig);
  // A wait before each key and before the Q: the screens after the F5s.
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(text(seen[8], 14, 21, 3), "102");
  EXPECT_EQ(text(seen[8], 18, 64, 1), "W");
  EXPECT_EQ(text(seen[9], 14, 21, 3), "102");
  EXPECT_EQ(text(seen[9], 18, 64, 1), "X");
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
  EXPECT_EQ(record_count(t.store), static_cast<int>(kStatement.size()) - 1);
  EXPECT_EQ(error_tones(rig), 2);

  // A new change ends the steps waiting for redo.
  Rig again;
  select_screen(*again.t);
  draw_form_box(*again.t);
  again.load(kStatement);
  again.go_to(2);
  again.m.key(kShiftM, S);
  again.m.key(pc::kKeyF4);
  again.m.key(pc::kKeyDown);
  again.m.key(kShiftM, S);
  again.m.key(pc::kKeyF5);  // refused
  run_menu(again);
  EXPECT_EQ(again.record(2).substr(kMark.offset, 1), "P");
  EXPECT_EQ(again.record(3).substr(kMark.offset, 1), "X");
  EXPECT_EQ(error_tones(again), 1);
  EXPECT_FALSE(can_redo(again.t->undo));
}

TEST_F(Views, UndoStepsBackOneChangeAtATimeAndShowsTheRecord) {
  rig.load(kStatement);
  const std::string loaded = register_bytes(rig);
  rig.go_to(2);
  rig.m.key(pc::kKeyDelete);
  rig.m.type("y");        // 102 is current now
  rig.m.key(kShiftM, S);  // 102 cleared
  rig.m.key(pc::kKeyF4);  // 102 back to W
  std::vector<pc::ScreenBuffer> seen;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
  rig.m.key(pc::kKeyF4);  // 101 back, current again
  rig.m.key(pc::kKeyF4);  // nothing left: refused
  run_menu(rig);
  EXPECT_EQ(register_bytes(rig), loaded);
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
  ASSERT_GE(seen.size(), 3u);
  // After the first F4 the form shows 102 with its W; after the second, 101.
  ASSERT_EQ(seen.size(), 7u);  // the deletion prompt reads a key too
  EXPECT_EQ(text(seen[4], 14, 21, 3), "102");
  EXPECT_EQ(text(seen[4], 18, 64, 1), "W");
  EXPECT_EQ(text(seen[5], 14, 21, 3), "101");
  EXPECT_EQ(error_tones(rig), 1);
}

// --- F1, the key list ----------------------------------------------------

// The colour keys work in the list and reconcile screens as in the main
// menu: no refusal, the screen recoloured, and the main screen comes back
// in the new colours too.
TEST_F(Views, ColourKeysWorkInTheListAndReconcileScreens) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // up to the colour key
  };
  const std::vector<Case> cases = {
      {"register list", {pc::kKeyF2}},
      {"closing balance asked", {pc::kKeyF3, pc::key_value_for('5')}},
      {"reconcile list", {pc::kKeyF3, pc::key_value_for('5'), pc::kKeyEnter}},
  };
  for (const Case& c : cases) {
    Rig r;
    select_screen(*r.t);
    draw_form_box(*r.t);
    r.load(kStatement);
    const uint8_t normal = r.t->screen.normal;
    const uint8_t highlight = r.t->screen.highlight;
    for (uint16_t k : c.keys) r.m.key(k);
    r.m.key(pc::alt_key_for('3'));
    r.m.key(pc::kKeyEscape);
    std::vector<pc::ScreenBuffer> seen;
    r.m.on_key_wait = [&](pc::HeadlessMachine& m) { seen.push_back(m.shown()); };
    run_menu(r);
    EXPECT_EQ(error_tones(r), 0) << c.what;
    const uint8_t new_normal = r.t->screen.normal;
    const uint8_t new_highlight = r.t->screen.highlight;
    ASSERT_NE(new_normal, normal) << c.what;
    ASSERT_NE(new_highlight, highlight) << c.what;
    // The wait for the colour key, the one after it, and the main menu's Q.
    const size_t at = c.keys.size();
    ASSERT_EQ(seen.size(), at + 3) << c.what;
    for (size_t cell = 0; cell < seen[at].size(); ++cell) {
      const pc::Cell before = seen[at][cell];
      const uint8_t want = before.attr == normal      ? new_normal
                           : before.attr == highlight ? new_highlight
                                                      : before.attr;
      EXPECT_EQ(seen[at + 1][cell].ch, before.ch) << c.what << " " << cell;
      ASSERT_EQ(seen[at + 1][cell].attr, want) << c.what << " " << cell;
    }
    // Back in the main menu no cell keeps the colours of before.
    const pc::ScreenBuffer& main = seen.back();
    EXPECT_EQ(main[12 * 80 + 10].attr, new_normal) << c.what;  // the form box
    for (const pc::Cell& cell : main) {
      ASSERT_NE(cell.attr, normal) << c.what;
      ASSERT_NE(cell.attr, highlight) << c.what;
    }
  }
}

TEST_F(Views, KeyListShowsBothPagesAndAnyOtherKeyReturns) {
  rig.load(kStatement);
  rig.m.key(pc::kKeyPageDown);  // a help entry on the menu line
  rig.m.key(pc::kKeyF1);
  rig.m.key(pc::kKeyPageUp);  // already the first page: returns
  rig.m.key(pc::kKeyF1);
  rig.m.key(pc::kKeyPageDown);  // the second page
  rig.m.key(pc::kKeyPageDown);  // already the last page: returns
  rig.m.key(pc::kKeyF1);
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyPageUp);          // back to the first page
  rig.m.key(pc::key_value_for('z'));  // any other key, not carried out
  watch();
  run_menu(rig);
  ASSERT_EQ(screens.size(), 11u);
  const std::vector<std::vector<std::string>> pages = key_list_pages();
  auto expect_page = [&](const pc::ScreenBuffer& screen, size_t page) {
    for (int row = 0; row < pc::kRows; ++row) {
      std::string want = row < kKeyPageRows ? pages[page][row] : "";
      want.resize(80, ' ');
      EXPECT_EQ(text(screen, row), want) << page << " " << row;
    }
    EXPECT_EQ(screen[0].attr, t.screen.highlight);
  };
  expect_page(screens[2], 0);
  EXPECT_EQ(screens[3], screens[1]);
  expect_page(screens[4], 0);
  expect_page(screens[5], 1);
  EXPECT_EQ(screens[6], screens[1]);
  expect_page(screens[7], 0);
  expect_page(screens[8], 1);
  expect_page(screens[9], 0);
  EXPECT_EQ(screens[10], screens[1]);  // the help entry still shown
  EXPECT_EQ(error_tones(rig), 0);
}

TEST(KeyList, TheReadmeShowsTheSameRows) {
  std::ifstream in(std::string(TAL_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  const std::string readme = s.str();
  for (const auto& page : key_list_pages()) {
    for (std::string_view row : page) {
      std::string line = "    " + std::string(row);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      EXPECT_NE(readme.find(line + "\n"), std::string::npos) << row;
    }
  }
}

// --- The main menu around them ---------------------------------------------

TEST_F(Views, HelpPagingAndRefusalsAreUnchangedButTheFunctionKeys) {
  // Every help entry shows, in its order, and no other.
  rig.load({rec("101"), rec("102"), rec("103")});
  rig.go_to(2);
  t.browser.search_flag = true;
  for (int i = 0; i < 21; ++i) rig.m.key(pc::kKeyPageDown);
  std::vector<std::string> lines;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { lines.push_back(m.row_text(9, 12, 56)); };
  run_menu(rig);
  ASSERT_EQ(kMainMenuHelp.size(), 20u);
  ASSERT_GE(lines.size(), 22u);
  for (size_t i = 0; i < 20; ++i)
    EXPECT_EQ(lines[i + 1], std::string(kMainMenuHelp[(i + 1) % 20].text)) << i;
  EXPECT_EQ(lines[21], std::string(kMainMenuHelp[1].text));
  EXPECT_EQ(lines[1], "               UP─ARROW to previous record              "_cp);

  // The other function keys, F5 with nothing to redo, and F1 to F4 with
  // Shift, Ctrl or Alt, stay refused (F10 asks its question).
  for (uint16_t k : {0x3F00, 0x4300, 0x8500, 0x8600, 0x5400, 0x5500, 0x5E00, 0x6800, 0x6B00}) {
    Rig r;
    select_screen(*r.t);
    r.load({rec("101")});
    const std::string before = register_bytes(r);
    r.m.key(k);
    run_menu(r);
    EXPECT_EQ(error_tones(r), 1) << std::hex << k;
    EXPECT_EQ(register_bytes(r), before);
  }
  // On an empty register F2, F3, F4 and F5 are refused, F1 is not.
  for (uint16_t k : {pc::kKeyF1, pc::kKeyF2, pc::kKeyF3, pc::kKeyF4, pc::kKeyF5}) {
    Rig r;
    select_screen(*r.t);
    r.m.key(k);
    if (k == pc::kKeyF1) r.m.key(pc::kKeyEnter);
    run_menu(r);
    EXPECT_EQ(error_tones(r), k == pc::kKeyF1 ? 0 : 1) << std::hex << k;
  }
}

// Row 23 names the keys of the mode from column 11, the rest of it empty
// as the start-up screen leaves it; row 24 stays empty throughout.
TEST_F(Views, RowTwentyThreeNamesTheKeysOfTheMode) {
  rig.load(kStatement);
  draw_startup_screen(t);
  const std::string startup23 = rig.m.row_text(23, 0, 80);
  const std::string startup24 = rig.m.row_text(24, 0, 80);
  rig.m.key(pc::key_value_for('e'));
  rig.m.key(pc::kKeyEscape);
  rig.m.type("s");
  rig.m.key(pc::kKeyEscape);
  std::vector<std::pair<std::string, std::string>> rows;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    rows.emplace_back(m.row_text(23, 0, 80), m.row_text(24, 0, 80));
  };
  run_menu(rig);
  auto row23 = [](std::string_view s) {
    std::string r(11, '\0');
    r += s;
    r.resize(80, '\0');
    return r;
  };
  ASSERT_EQ(startup24, std::string(80, '\0'));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].first, startup23);
  EXPECT_EQ(rows[0].first, row23(kStartupNotice));
  EXPECT_EQ(rows[0].first,
            row23("F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit"));
  EXPECT_EQ(rows[1].first, row23("ENTER next field  ESCAPE ends  PAGE UP and PAGE DOWN show help"));
  EXPECT_EQ(rows[2], rows[0]);
  EXPECT_EQ(rows[3].first,
            row23("ENTER next field  ESCAPE searches  PAGE UP and PAGE DOWN show help"));
  EXPECT_EQ(rows[4], rows[0]);
  for (const auto& r : rows) EXPECT_EQ(r.second, startup24);
}

// Row 24 of the screen is never drawn on, by any screen in any mode, so
// that an 80 x 24 terminal shows every screen whole: the whole program is
// walked through each screen and mode, in colour, in monochrome and with
// the large print driver, and at every key wait row 24 is as the start-up
// screen's clearing left it.
struct RowTwentyFour : test::MemoryDiskTest {};

TEST_F(RowTwentyFour, NoScreenDrawsOnIt) {
  using pc::key_value_for;
  const std::vector<pc::ScriptedKey> walk = [] {
    std::vector<pc::ScriptedKey> k;
    auto add = [&k](uint16_t v, int times = 1, uint8_t shift = 0) {
      for (int i = 0; i < times; ++i) k.push_back({v, shift});
    };
    add(pc::kKeyPageDown, 21);  // the main menu's help
    add(pc::kKeyPageUp, 2);
    add(key_value_for('e'));  // the editor, its help in each field
    for (int field = 0; field < 8; ++field) {
      add(pc::kKeyPageDown, 6);
      add(pc::kKeyEnter);
    }
    add(pc::kKeyEscape);
    add(key_value_for('s'));  // the search template
    add(pc::kKeyPageDown, 4);
    add(pc::kKeyEscape);
    add(0x1F53, 1, S);                                               // continued
    for (char c : std::string("dcbftttttl")) add(key_value_for(c));  // displays, listing
    add(pc::kKeyEnd);
    add(kShiftP, 1, S);  // a check printed, one written by hand, a batch
    add(kShiftW, 1, S);
    add(kShiftH, 1, S);
    add(pc::kKeyF1);  // the key list, both pages
    add(pc::kKeyPageDown);
    add(pc::kKeyPageUp);
    add(pc::kKeyEscape);
    add(pc::kKeyF2);  // the register list, its find and its sort question
    add(pc::kKeyDown);
    add(pc::kKeyEnd);
    add(key_value_for('/'));
    for (char c : std::string("zz")) add(key_value_for(c));
    add(pc::kKeyEnter);
    add(key_value_for('n'));
    add(key_value_for('s'));
    add(key_value_for('n'));
    add(pc::kKeyEscape);
    add(pc::kKeyF6);  // the year report, a month, scrolled
    add(pc::kKeyLeft);
    add(pc::kKeyDown);
    add(pc::kKeyPageDown);
    add(pc::kKeyEscape);
    add(pc::kKeyF7);  // a record repeated, in the editor
    add(pc::kKeyEscape);
    add(pc::kKeyF3);  // reconcile: the closing balance, the list
    add(key_value_for('5'));
    add(pc::kKeyEnter);
    add(pc::kKeySpace);
    add(pc::kKeyPageDown);
    add(pc::kKeyEnter);
    add(pc::kKeyF4);  // undo, redo
    add(pc::kKeyF5);
    add(pc::kKeyDelete);  // the deletion question, declined
    add(key_value_for('n'));
    add(pc::kKeyF10);  // the quit question, declined
    add(key_value_for('n'));
    add(pc::kKeyInsert);  // a new record
    add(pc::kKeyEscape);
    return k;
  }();
  struct Mode {
    const char* what;
    std::vector<std::string> args;
    bool monochrome;
  };
  const Mode modes[] = {{"colour", {"CHECKS.26"}, false},
                        {"monochrome", {"CHECKS.26"}, true},
                        {"large print", {"CHECKS.26", "/LP:1"}, false}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.what);
    write("CHECKS.26", kStatement[0] + kStatement[1] + kStatement[2] + kStatement[3]);
    Rig rig{disk_};
    if (mode.monochrome) rig.m.equipment = pc::kEquipmentMonochrome;
    for (const auto& k : walk) rig.m.key(k.value, k.shift);
    std::optional<std::string> cleared;
    int waits = 0;
    bool quit = false;
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
      std::string row;
      for (int col = 0; col < pc::kCols; ++col) {
        const pc::Cell c = m.shown()[24 * pc::kCols + col];
        row.push_back(static_cast<char>(c.ch));
        row.push_back(static_cast<char>(c.attr));
      }
      if (!cleared) cleared = row;
      ++waits;
      if (row != *cleared) {
        std::string chars;
        for (size_t i = 0; i < row.size(); i += 2) chars += row[i] ? row[i] : '.';
        ADD_FAILURE() << "row 24 drawn on at key wait " << waits << ": \"" << chars
                      << "\" in attribute " << int(uint8_t(row[1]));
      }
      if (m.keys.empty() && !quit) {
        m.key(pc::kKeyEscape);
        m.type("Q");
        quit = true;
      }
    };
    EXPECT_EQ(program_entry(*rig.t, mode.args), 0);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->substr(0, 1), std::string(1, '\0'));
    EXPECT_GT(waits, static_cast<int>(walk.size()) / 2);
  }
}

// --- Marks and file bytes through the whole program --------------------------

struct ViewsFile : test::MemoryDiskTest {
  std::string file_after(const std::vector<pc::ScriptedKey>& keys, const std::string& typed = "") {
    write("CHECKS.26", kStatement[0] + kStatement[1] + kStatement[2] + kStatement[3]);
    Rig rig{disk_};
    for (auto k : keys) {
      if (k.value == 0) {
        rig.m.type(typed);
      } else {
        rig.m.key(k.value, k.shift);
      }
    }
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0);
    return read("CHECKS.26").value_or("");
  }
};

TEST_F(ViewsFile, ReconcileAndUndoReachTheFile) {
  const std::string unchanged = file_after({});
  const std::vector<pc::ScriptedKey> reconcile_two = {{pc::kKeyF3, 0},    {0, 0},
                                                      {pc::kKeyEnter, 0}, {pc::kKeySpace, 0},
                                                      {pc::kKeyDown, 0},  {pc::kKeySpace, 0}};
  auto with = [](std::vector<pc::ScriptedKey> keys, std::initializer_list<pc::ScriptedKey> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  std::string kept = file_after(with(reconcile_two, {{pc::kKeyEnter, 0}}), "19.75");
  std::string want = unchanged;
  want[1 * kRecordSize + 66] = 'X';
  want[2 * kRecordSize + 66] = 'X';
  EXPECT_EQ(kept, want);
  EXPECT_EQ(file_after(with(reconcile_two, {{pc::kKeyEscape, 0}}), "19.75"), unchanged);
  EXPECT_EQ(file_after(with(reconcile_two, {{pc::kKeyEnter, 0}, {pc::kKeyF4, 0}}), "19.75"),
            unchanged);
}

}  // namespace
}  // namespace tal
