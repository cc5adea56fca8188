// The register list's find ("/", "N") and sort by date ("S"), and F7, the
// repeat of a record a month later, through the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tal.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;
using test::run_menu;

constexpr uint16_t kKeyF7 = 0x4100;

const std::vector<std::string> kRegister = {
    rec("DEP", "2", "1", "Salary", "SAL", "100.00"),
    rec("101", "1", "3", "Grocer", "FOD", "30.25", "weekly shop", "P"),
    rec("102", "1", "31", "Riverside Mortgage", "MTG", "800.00", "", "X"),
    rec("DM", "1", "9", "Bank fee", "BNK", "1.50"),
};

struct ListCommands : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  std::vector<std::string> row23;  // at each key wait
  ListCommands() {
    select_screen(t);
    draw_form_box(t);
    t.file.year_text = "2026";
    rig.load(kRegister);
  }
  void run() {
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) { row23.push_back(m.row_text(23, 0, 80)); };
    run_menu(rig);
  }
  int current() const { return (t.store.current - t.store.first) / kRecordSize + 1; }
  std::string padded(std::string s) const {
    s.resize(80, ' ');
    return s;
  }
};

TEST_F(ListCommands, FindMovesToTheNextRecordHoldingTheText) {
  struct Case {
    const char* what;
    const char* typed;  // after F2
    int current;        // after ENTER
  };
  const Case cases[] = {
      {"a Payee/Note", "/mort\r", 3},
      {"a Memo, in either case", "/SHOP\r", 2},
      {"N: the next one", "/r\rn", 3},  // Grocer, then Riverside Mortgage
      {"N goes round to the first", "/r\rnn", 1},
      {"an Amount", "/1.5\r", 4},
      {"ESCAPE asks nothing", "/mort\x1b", 1},
      {"BACKSPACE takes back a character", "/bx\bank\r", 4},
  };
  for (const Case& c : cases) {
    rig.load(kRegister);
    rig.m.key(pc::kKeyF2);
    rig.m.type(c.typed);
    rig.m.key(pc::kKeyEnter);
    run();
    EXPECT_EQ(current(), c.current) << c.what;
  }
  EXPECT_EQ(t.browser.list_find, "bank");
}

TEST_F(ListCommands, ATextFoundNowhereIsSaidOnRow23) {
  rig.m.key(pc::kKeyF2);
  rig.m.type("/zzz\r");
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeyEscape);
  run();
  // Waits: menu, list, the prompt and its four keys, the message, after DOWN.
  ASSERT_EQ(row23.size(), 9u);
  EXPECT_EQ(row23[2], padded(" FIND (ENTER finds, ESCAPE back): "));
  EXPECT_EQ(row23[5], padded(" FIND (ENTER finds, ESCAPE back): zzz"));
  EXPECT_EQ(row23[6], padded(" NOT FOUND: zzz"));
  EXPECT_EQ(row23[7], row23[1]);  // the list's notice again
  EXPECT_EQ(current(), 1);
  // N before any text is refused.
  row23.clear();
  rig.m.key(pc::kKeyF2);
  rig.m.type("n");
  rig.m.key(pc::kKeyEscape);
  t.browser.list_find.clear();
  rig.m.sleeps.clear();
  run();
  EXPECT_EQ(std::count(rig.m.sleeps.begin(), rig.m.sleeps.end(), 50u), 1);
}

TEST_F(ListCommands, SortByDateAfterYAsOneUndoStep) {
  const std::vector<std::string> sorted = {kRegister[1], kRegister[3], kRegister[2], kRegister[0]};
  rig.go_to(3);  // Riverside Mortgage current
  rig.m.key(pc::kKeyF2);
  rig.m.type("sn");  // not sorted
  rig.m.type("sy");
  rig.m.key(pc::kKeyEnter);
  run();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.record(k), sorted[k - 1]) << k;
  // The record highlighted before the sort is highlighted after it.
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(row23[2], padded(" SORT THE REGISTER BY DATE? (Y sorts, any other key back)"));
  EXPECT_EQ(row23[5], padded(" SORTED BY DATE; F4 in the main menu takes it back"));
  // F4 puts the order back.
  rig.m.key(pc::kKeyF4);
  run();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.record(k), kRegister[k - 1]) << k;
}

TEST_F(ListCommands, F7RepeatsTheRecordAMonthLaterAtTheEnd) {
  struct Case {
    const char* what;
    int record;
    std::string repeat;  // nothing when refused
  };
  const Case cases[] = {
      {"a check: the next number, the day cut to February's end, no Mark", 3,
       rec("103", "2", "28", "Riverside Mortgage", "MTG", "800.00")},
      {"a deposit keeps its Number", 1, rec("DEP", "3", "1", "Salary", "SAL", "100.00")},
      {"a debit memo", 4, rec("DM", "2", "9", "Bank fee", "BNK", "1.50")},
  };
  for (const Case& c : cases) {
    rig.load(kRegister);
    rig.go_to(c.record);
    rig.m.key(kKeyF7);
    rig.m.key(pc::kKeyEscape);  // the editor opens on the copy
    run();
    ASSERT_EQ(record_count(t.store), 5) << c.what;
    EXPECT_EQ(rig.record(5), c.repeat) << c.what;
    EXPECT_EQ(current(), 5) << c.what;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.record(k), kRegister[k - 1]) << c.what;
    // One undo step takes it back.
    rig.m.key(pc::kKeyF4);
    run();
    EXPECT_EQ(record_count(t.store), 4) << c.what;
  }
  // Typed into the editor as it opens.
  rig.load(kRegister);
  rig.go_to(3);
  rig.m.key(kKeyF7);
  rig.m.type("\r\r\r\r\r\r10\r\x1b");
  run();
  EXPECT_EQ(rig.record(5), rec("103", "2", "28", "Riverside Mortgage", "MTG", "800.00", "10"));
}

TEST_F(ListCommands, F7IsRefusedOnDecemberInAFullAndAnEmptyRegister) {
  const std::string december = rec("DM", "12", "5", "Fee", "BNK", "1.00");
  struct Case {
    const char* what;
    std::vector<std::string> records;
    uint16_t capacity;
  };
  const Case cases[] = {
      {"December", {december}, 900},
      {"full", {kRegister[0], kRegister[1]}, 2},
      {"empty", {}, 900},
  };
  for (const Case& c : cases) {
    rig.load(c.records);
    t.store.capacity = c.capacity;
    rig.m.sleeps.clear();
    rig.m.key(kKeyF7);
    run();
    EXPECT_EQ(record_count(t.store), static_cast<int>(c.records.size())) << c.what;
    EXPECT_EQ(std::count(rig.m.sleeps.begin(), rig.m.sleeps.end(), 50u), 1) << c.what;
    EXPECT_FALSE(can_undo(t.undo)) << c.what;
  }
}

}  // namespace
}  // namespace tal
