// What the main menu says and leaves behind: a refused command's words on
// row 23, void checks, and an inserted record left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tal.h"
#include "pc/keymap.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;
using test::run_menu;

constexpr uint16_t kKeyF4 = 0x3E00;

struct MenuWords : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  std::vector<std::string> said;  // row 23 from column 11 at each key wait

  MenuWords() {
    select_screen(t);
    draw_form_box(t);
    t.file.year_text = "2026";
  }
  void run() {
    said.clear();
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) { said.push_back(test::said_on_row23(m)); };
    run_menu(rig);
    rig.m.on_key_wait = nullptr;
  }
  int errors() const {
    return static_cast<int>(std::count(rig.m.sleeps.begin(), rig.m.sleeps.end(), 50u));
  }
};

TEST_F(MenuWords, ARefusedCommandSaysWhy) {
  const std::string check = rec("101", "1", "2", "Gas", "UTL", "5.00");
  const struct Case {
    const char* what;
    std::vector<std::string> records;
    uint16_t key;
    uint8_t shift;
    std::string words;
  } cases[] = {
      {"END on the last", {check}, pc::kKeyEnd, 0, "THIS IS THE LAST RECORD"},
      {"UP on the first", {check}, pc::kKeyUp, 0, "THIS IS THE FIRST RECORD"},
      {"DELETE with none", {}, pc::kKeyDelete, 0, "THE REGISTER HAS NO RECORDS"},
      {"SHIFT-P on a deposit",
       {rec("DEP", "1", "2", "Pay", "", "9.00")},
       pc::key_value_for('P'),
       pc::kShiftLeft,
       "THIS RECORD IS NOT A CHECK"},
      {"SHIFT-S before a search",
       {check},
       pc::key_value_for('S'),
       pc::kShiftLeft,
       "NO SEARCH YET: S STARTS ONE"},
      {"F4 with nothing done", {check}, kKeyF4, 0, "NOTHING TO TAKE BACK"},
      {"a key of no command",
       {check},
       pc::key_value_for('k'),
       0,
       "NOT A KEY OF THE MAIN MENU: F1 LISTS THE KEYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load(c.records);
    rig.m.sleeps.clear();
    rig.m.key(c.key, c.shift);
    run();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[1], c.words);
    EXPECT_EQ(errors(), 1);
    EXPECT_NE(said[0], c.words);
  }
}

// Refusals inside a command: a search that finds nothing (the not-found
// tone), and a key other than Y or N at the deletion question, whose words
// stand until the next key.
TEST_F(MenuWords, ARefusalInsideACommandSaysWhy) {
  const std::string check = rec("101", "1", "2", "Gas", "UTL", "5.00");
  rig.load({check});
  rig.m.type("s\r\r\rzzz\x1b");
  run();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "NO RECORD MATCHES THE SEARCH");
  EXPECT_EQ(std::count(rig.m.sleeps.begin(), rig.m.sleeps.end(), 90u), 3);  // not found

  rig.m.sleeps.clear();
  rig.m.key(pc::kKeyDelete);
  rig.m.type("xn");
  run();
  ASSERT_GE(said.size(), 4u);
  EXPECT_EQ(said[2], "Y DELETES THE RECORD, N KEEPS IT");
  EXPECT_NE(said[3], said[2]);  // N: the question is answered, the words gone
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(record_count(t.store), 1);
}

// A check without an amount is void: SHIFT-P and SHIFT-H print none and
// say so; the list shows it as VOID.
TEST_F(MenuWords, AVoidCheckIsNeverPrinted) {
  const std::string blank_check = rec("1380", "12", "21", "Oak Grove Day School", "SCH");
  const std::string check = rec("1381", "12", "22", "Power Co", "UTL", "40.00");
  const struct Case {
    const char* what;
    std::vector<std::string> records;
    int current;
    uint16_t key;
    std::string words;
    bool printed;
    int errors;
  } cases[] = {
      {"SHIFT-P",
       {blank_check},
       1,
       pc::key_value_for('P'),
       "A CHECK WITHOUT AN AMOUNT IS VOID: NOT PRINTED",
       false,
       1},
      {"SHIFT-H with only a void one",
       {blank_check},
       1,
       pc::key_value_for('H'),
       "VOID CHECKS NOT PRINTED: 1",
       false,
       1},
      {"SHIFT-H with another",
       {blank_check, check},
       1,
       pc::key_value_for('H'),
       "VOID CHECKS NOT PRINTED: 1",
       true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load(c.records);
    rig.go_to(c.current);
    rig.m.printed.clear();
    rig.m.sleeps.clear();
    rig.m.key(c.key, pc::kShiftLeft);
    run();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[1], c.words);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(rig.record(1)[kMark.offset], '~');  // the void check is not marked printed
    EXPECT_EQ(rig.m.printed.find("Oak Grove"), std::string::npos);
    EXPECT_EQ(!rig.m.printed.empty(), c.printed);
  }
  const std::array<uint8_t, pc::kCols> row = record_row(t, kFirstPosition, false);
  EXPECT_EQ(std::string(row.begin() + 52, row.begin() + 56), "VOID");
}

// INSERT, then ESCAPE with nothing typed, leaves the register as it was.
TEST_F(MenuWords, AnInsertedRecordLeftEmptyIsTakenOut) {
  const std::vector<std::string> two = {rec("101", "1", "2", "A", "", "1.00"),
                                        rec("102", "1", "3", "B", "", "2.00")};
  const struct Case {
    const char* what;
    std::vector<std::string> records;
    std::string typed;
    int count;
    int current;  // after
  } cases[] = {
      {"into an empty register", {}, "", 0, 1},
      {"after the first", two, "", 2, 1},
      {"a digit typed stays", two, "7", 3, 2},
      {"typed and erased again", two, "7\b", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load(c.records);
    t.undo = UndoState{};
    rig.m.key(pc::kKeyInsert);
    rig.m.type(c.typed + "\x1b");
    run();
    EXPECT_EQ(record_count(t.store), c.count);
    if (c.count > 0) {
      EXPECT_EQ((t.store.current - t.store.first) / kRecordSize + 1, c.current);
    }
    EXPECT_EQ(can_undo(t.undo), c.count != static_cast<int>(c.records.size()));
  }
}

}  // namespace
}  // namespace tal
