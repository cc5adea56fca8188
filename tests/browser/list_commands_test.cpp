// The register list's find ("/", "N") and sort by date ("S"), and F7, the
// repeat of a record a month later, through the main menu.
#include <gtest/gtest.h>

#include <algorithm>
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

// Each refused key of the list says why on row 23 until the next key; with
// the sound off the screen flashes too, the tones asked the same.
TEST_F(ListCommands, ARefusedKeyIsSaidUntilTheNextKey) {
  using namespace pc;
  const std::string notice =
      " UP DOWN PAGE UP PAGE DOWN HOME END move  ENTER or F2 go to record  ESCAPE back";
  const std::string prompt = " FIND (ENTER finds, ESCAPE back): ";
  // Within the find the words stand in the prompt's place, the text kept.
  auto in_prompt = [&](std::string words, const std::string& text) {
    words.resize(prompt.size(), ' ');
    return words + text;
  };
  const std::string forty(40, 'a');
  const struct Case {
    const char* what;
    std::string typed;           // after F2
    std::vector<uint16_t> keys;  // after the typing, the last one refused
    std::string said;            // row 23 after the refused key
    uint16_t next;               // a key that is carried out
    std::string after;           // row 23 after it
    int error_tones = 1;         // else the not-found tone
  } cases[] = {
      {"UP on the first row", "", {kKeyUp}, " THIS IS THE FIRST ROW", kKeyDown, notice},
      {"PAGE UP on the first row", "", {kKeyPageUp}, " THIS IS THE FIRST ROW", kKeyDown, notice},
      {"HOME on the first row", "", {kKeyHome}, " THIS IS THE FIRST ROW", kKeyDown, notice},
      {"DOWN on the last row", "", {kKeyEnd, kKeyDown}, " THIS IS THE LAST ROW", kKeyUp, notice},
      {"END on the last row", "", {kKeyEnd, kKeyEnd}, " THIS IS THE LAST ROW", kKeyUp, notice},
      {"N before any find", "n", {}, " NOTHING TO FIND AGAIN: / FINDS", kKeyDown, notice},
      {"a key of no command", "x", {}, " NOT A KEY OF THE LIST", kKeyDown, notice},
      {"a text found nowhere", "/zzz\r", {}, " NOT FOUND: zzz", kKeyDown, notice, 0},
      {"BACKSPACE on an empty find",
       "/",
       {kKeyBackspace},
       in_prompt(" NOTHING TO ERASE", ""),
       'b',
       prompt + "b"},
      {"TAB in the find",
       "/a",
       {kKeyTab},
       in_prompt(" NOT A CHARACTER OF A TEXT", "a"),
       'b',
       prompt + "ab"},
      {"a 41st character",
       "/" + forty + "b",
       {},
       in_prompt(" THE TEXT IS FULL", forty),
       kKeyBackspace,
       prompt + forty.substr(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> heard;
    for (bool sound_on : {true, false}) {
      rig.load(kRegister);
      t.browser.list_find.clear();
      rig.m.sound_on = sound_on;
      rig.m.flashes = 0;
      rig.m.sleeps.clear();
      row23.clear();
      rig.m.key(kKeyF2);
      rig.m.type(c.typed);
      for (uint16_t k : c.keys) rig.m.key(k);
      if (c.next < 0x80)
        rig.m.type(std::string(1, static_cast<char>(c.next)));
      else
        rig.m.key(c.next);
      if (c.after.starts_with(prompt)) rig.m.key(kKeyEscape);
      rig.m.key(kKeyEscape);
      run();
      // The waits: the menu's, the list's, then one after each key.
      const size_t at = 1 + c.typed.size() + c.keys.size();
      ASSERT_GT(row23.size(), at + 1);
      EXPECT_EQ(row23[at], padded(c.said));
      EXPECT_EQ(row23[at + 1], padded(c.after));
      EXPECT_EQ(rig.m.flashes, sound_on ? 0 : 1);
      EXPECT_EQ(std::count(rig.m.sleeps.begin(), rig.m.sleeps.end(), 50u), c.error_tones);
      if (sound_on) heard = rig.m.sleeps;
      EXPECT_EQ(rig.m.sleeps, heard);
    }
  }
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

// Row 23 after a find names the record it landed on, and says when the
// find went round past the last record.
TEST_F(ListCommands, FindSaysWhereItLandedAndWhenItWentRound) {
  const struct Case {
    const char* what;
    const char* typed;
    std::string said;
  } cases[] = {
      {"forward", "/r\r", " FOUND IN RECORD 2 OF 4"},
      {"N", "/r\rn", " FOUND IN RECORD 3 OF 4"},
      {"round", "/r\rnn", " FOUND IN RECORD 1 OF 4, FROM THE FIRST RECORD AGAIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load(kRegister);
    row23.clear();
    rig.m.key(pc::kKeyF2);
    rig.m.type(c.typed);
    rig.m.key(pc::kKeyEscape);
    run();
    ASSERT_GE(row23.size(), 2u);
    EXPECT_EQ(row23[row23.size() - 2], padded(c.said));
  }
}

// The record that opens the year stays first whatever its date, so that
// the balances run from it.
TEST_F(ListCommands, SortKeepsTheOpeningRecordFirst) {
  const std::vector<std::string> opening_late = {
      rec("DEP", "9", "30", "Balance forward", "", "500.00", "From 2025", "X"),
      rec("102", "9", "28", "Power Co", "UTL", "40.00"),
      rec("101", "9", "27", "Gas Co", "UTL", "85.00"),
  };
  auto sort_in_the_list = [this](const std::vector<std::string>& records) {
    rig.load(records);
    rig.m.key(pc::kKeyF2);
    rig.m.type("sy");
    rig.m.key(pc::kKeyEscape);
    run();
  };
  sort_in_the_list(opening_late);
  EXPECT_EQ(rig.record(1), opening_late[0]);
  EXPECT_EQ(rig.record(2), opening_late[2]);
  EXPECT_EQ(rig.record(3), opening_late[1]);
  // Without one, the earliest date comes first as before.
  const std::vector<std::string> no_opening = {opening_late[1], opening_late[2]};
  sort_in_the_list(no_opening);
  EXPECT_EQ(rig.record(1), no_opening[1]);
}

// F7 where next month already holds the copy (the same Payee/Note and
// Amount) asks first; a December record is refused in words.
TEST_F(ListCommands, F7AsksBeforeASecondCopyAndSaysWhyDecemberIsRefused) {
  const std::vector<std::string> copied = {
      rec("101", "1", "3", "Rent Co", "RNT", "900.00"),
      rec("102", "2", "3", "Rent Co", "RNT", "900.00"),
  };
  const struct Case {
    const char* what;
    std::vector<std::string> records;
    std::string answer;  // to the question; empty when none is asked
    int count;
  } cases[] = {
      {"asked, N", copied, "n", 2},
      {"asked, Y", copied, "y", 3},
      {"another amount next month: not asked",
       {copied[0], rec("102", "2", "3", "Rent Co", "RNT", "950.00")},
       "",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load(c.records);
    row23.clear();
    std::vector<std::string> status;
    rig.m.key(kKeyF7);
    rig.m.type(c.answer);
    if (c.count > static_cast<int>(c.records.size())) rig.m.key(pc::kKeyEscape);
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { status.push_back(m.row_text(kStatusRow)); };
    run_menu(rig);
    rig.m.on_key_wait = nullptr;
    EXPECT_EQ(record_count(t.store), c.count);
    const bool asked = std::any_of(status.begin(), status.end(), [](const std::string& row) {
      return row.find("NEXT MONTH HAS THIS ONE. COPY AGAIN (Y/N)?") != std::string::npos;
    });
    EXPECT_EQ(asked, !c.answer.empty());
  }
  rig.load({rec("DM", "12", "5", "Fee", "BNK", "1.00")});
  row23.clear();
  rig.m.key(kKeyF7);
  run();
  ASSERT_GE(row23.size(), 2u);
  std::string said(80, '\0');
  said.replace(11, 46, "DECEMBER: F7 REPEATS INTO NEXT YEAR'S REGISTER");
  EXPECT_EQ(row23[1], said);
}

// F7's copy is filled by the program: what is typed into a field of it
// replaces the field.
TEST_F(ListCommands, TypingIntoF7sCopyReplacesItsFields) {
  rig.go_to(3);
  rig.m.key(kKeyF7);
  rig.m.type("\r\r\rRiver Bank\r\r812.5\x1b");
  run();
  EXPECT_EQ(rig.record(5), rec("103", "2", "28", "River Bank", "MTG", "812.50"));
}

}  // namespace
}  // namespace tal
