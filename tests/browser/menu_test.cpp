/*
 * Drives the main menu with scripted keys on a headless machine and checks what a user would see
 * and hear. Keys are queued first, the menu then runs until the final Q, and a hook at each key
 * wait copies the rows of interest, so the checks afterwards can look at the screen as it stood
 * between two keys. Sounds are not heard but read back from the list of delays the program asked
 * for, which is turned into names such as "ack" or "error". Tests either share the fixture's rig
 * or, in tables of cases, build a fresh rig per case so that no state carries over.
 */
#include <gtest/gtest.h>

#include "app/tal.h"
#include "pc/cp437.h"
#include "pc/keymap.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::operator""_cp;
using test::rec;
using test::Rig;
using test::run_menu;

// Exactly 56 cells wide, the width of the menu line snapshots, so the two can be compared whole.
// The _cp suffix matters: the two line characters must be one screen byte each, not several bytes
// of UTF-8.
constexpr std::string_view kTitle = "  MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp;

// The sounds and pauses, in order, read back from the delay units slept.
std::vector<std::string> sounds_of(const std::vector<uint32_t>& s, size_t from) {
  // For example, the delays 50, 35, 25, 35, 200 read from 0 give "error", "ack", "pause". Read
  // from 4 they give "pause" alone, so a wrong start can cut a tone pattern in two.
  std::vector<std::string> out;
  // Tells whether the whole pattern stands at position i. The bound is tested before the element
  // is read, so a pattern cut off by the end of the list is no match.
  auto at = [&](size_t i, std::initializer_list<uint32_t> seq) {
    size_t k = 0;
    for (uint32_t u : seq)
      if (i + k >= s.size() || s[i + k++] != u) return false;
    return true;
  };
  // Each branch moves i past what it consumed, at least one delay, so the loop ends.
  for (size_t i = from; i < s.size();) {
    if (at(i, {35, 25, 35})) {
      out.push_back("ack");
      i += 3;
    } else if (at(i, {90, 30, 90, 30, 90})) {
      out.push_back("not found");
      i += 5;
    } else if (s[i] == 50) {
      out.push_back("error"), ++i;
    } else if (s[i] == 9) {
      out.push_back("click"), ++i;
    } else if (s[i] == 200) {
      out.push_back("pause"), ++i;
    } else {
      // A delay that fits no known sound is kept as its number, so an unexpected one shows up in
      // the failed comparison instead of vanishing.
      out.push_back(std::to_string(s[i++]));
    }
  }
  return out;
}
using Sounds = std::vector<std::string>;

// Holds one rig and the snapshots taken at its key waits. Entry 0 is the screen before the first
// key and entry n is what the nth key left, so five queued keys give six entries; the last is the
// screen on which Q is pressed.
struct Menu : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  // How many delays had been asked for when the menu first waited for a key. It separates the
  // sounds of the opening from those of the keys.
  size_t first_wait_sleeps = 0;
  bool waited = false;
  std::vector<std::string> menu_lines;   // row 9, columns 12 to 67, at each key wait
  // Starts at column 11, so a screen column c is found at index c - 11. That is why the tests
  // write offsets as 54 - 11.
  std::vector<std::string> status_rows;  // row 16 inside the form box, at each key wait

  Menu() {
    select_screen(t);
    draw_form_box(t);
    // A test that installs its own hook must call this one too, or first_wait_sleeps stays 0 and
    // run() also returns the opening sounds.
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) {
      if (!waited) first_wait_sleeps = m.sleeps.size();
      waited = true;
      menu_lines.push_back(m.row_text(kMenuRow, kMenuCol, 56));
      status_rows.push_back(m.row_text(kStatusRow, 11, 58));
    };
  }
  void keys(std::string_view typed) { rig.m.type(typed); }
  void key(uint16_t k, uint8_t shift = 0) { rig.m.key(k, shift); }
  // Ends the editor session the command opened.
  void end_editing() { key(pc::kKeyEscape); }
  // Runs the main menu on the queued keys and a final Q; returns what
  // sounded after the opening capacity status.
  Sounds run() {
    // Once the menu has returned, both checks must hold: it left because of Q, and it had taken
    // every queued key. A command that swallows too few keys or ends the menu early is caught
    // here, in whichever test it happens.
    run_menu(rig);
    EXPECT_TRUE(t.app.quit);
    EXPECT_TRUE(rig.m.keys.empty());
    return sounds_of(rig.m.sleeps, first_wait_sleeps);
  }
  std::string status_text(int col, int len) { return rig.m.row_text(kStatusRow, col, len); }
};

TEST_F(Menu, StartShowsTheCapacityStatusBeforeTheFirstKey) {
  // Index 6 below is column 17, where the text starts when the register has records.
  rig.load({rec("101"), rec("102")});
  run();
  EXPECT_EQ(sounds_of(rig.m.sleeps, 0), (Sounds{"ack"}));
  EXPECT_EQ(status_rows.front().substr(6, 31), "2 of 900 records have been used");
  EXPECT_EQ(menu_lines.front(), std::string(kTitle));
}

TEST_F(Menu, WithLargePrintTheStartLeavesTheFormEmpty) {
  // The setting has to be in place before the run, because the capacity status is shown before the
  // first key. The empty delay list also shows that Q itself makes no sound.
  t.params.working[kParamLargePrint] = 1;
  rig.load({rec("101")});
  run();
  EXPECT_TRUE(rig.m.sleeps.empty());
  EXPECT_EQ(status_rows.front(), std::string(58, ' '));
  EXPECT_EQ(menu_lines.front(), std::string(kTitle));
}

TEST_F(Menu, EmptyRegisterRefusesEverythingButQuitCapacityAndInsert) {
  // Commands that need Shift are sent with a shift state, so that the refusal comes from the empty
  // register and not from the missing Shift.
  const std::vector<pc::ScriptedKey> refused = {{pc::kKeyDelete, 0},
                                                {pc::key_value_for('e'), 0},
                                                {pc::kKeyUp, 0},
                                                {pc::kKeyDown, 0},
                                                {pc::kKeyHome, 0},
                                                {pc::kKeyEnd, 0},
                                                {0x1950, 2},
                                                {0x324D, 2},
                                                {pc::key_value_for('d'), 0},
                                                {pc::key_value_for('s'), 0},
                                                {0x1F53, 2},
                                                {0x1157, 2},
                                                {pc::key_value_for('t'), 0},
                                                {pc::key_value_for('c'), 0},
                                                {pc::key_value_for('b'), 0},
                                                {pc::key_value_for('l'), 0},
                                                {pc::kKeyEnter, 0},
                                                {pc::kKeyEscape, 0},
                                                {pc::key_value_for('1'), 0},
                                                {pc::key_value_for('z'), 0}};
  for (pc::ScriptedKey k : refused) {
    // A fresh rig per key keeps one refusal from affecting the next. The 3 passed to sounds_of
    // skips the three delays of the opening acknowledgement: 35, 25, 35.
    Rig r;
    select_screen(*r.t);
    r.m.key(k.value, k.shift);
    run_menu(r);
    EXPECT_EQ(sounds_of(r.m.sleeps, 3), (Sounds{"error"})) << std::hex << k.value;
    // An empty register ends where its first record would begin, so an unchanged end means that
    // nothing was added.
    EXPECT_EQ(r.t->store.end, kFirstPosition);
  }
  keys("f");
  EXPECT_EQ(run(), (Sounds{"ack"}));
}

TEST_F(Menu, EmptyRegisterInsertsTheFirstRecord) {
  key(pc::kKeyInsert);
  end_editing();
  Sounds s = run();
  // Just the first and last sounds are fixed here; whatever the editor sounds in between is left
  // open.
  EXPECT_EQ(s.front(), "click");
  EXPECT_EQ(s.back(), "ack");
}

TEST_F(Menu, BatchPrintOnAnEmptyRegisterPrintsNothing) {
  // The key value is Shift-H, the same one the refusal table uses.
  key(0x2348, pc::kShiftLeft);
  run();
  EXPECT_TRUE(rig.m.printed.empty());
}

TEST_F(Menu, QuitTurnsEmptyPositionsIntoTildes) {
  rig.load({rec("101", "4"), rec("DEP")});
  run();
  EXPECT_EQ(rig.record(1), rec("101", "4"));
  // Checks the raw bytes of both records up to the end of the register, not the text form that the
  // comparison above uses.
  for (int i = kFirstPosition; i < t.store.end; ++i) EXPECT_NE(t.store.area[i], kEmpty) << i;
  EXPECT_EQ(t.store.area[kFirstPosition + 3], '~');
  // The search template is no register record.
  EXPECT_EQ(t.store.area[0], kEmpty);
}

TEST_F(Menu, CapacityStatusAtExactColumns) {
  std::vector<std::string> many(57, rec("101"));
  rig.load(many);
  rig.go_to(12);
  keys("f");
  EXPECT_EQ(run(), (Sounds{"ack"}));
  std::string row = status_rows.back();  // columns 11 to 68
  // With 57 records the text fills columns 17 to 48, columns 49 to 53 stay blank and the record
  // number starts at 54.
  EXPECT_EQ(row.substr(54 - 11, 9), "(Rec #12)");
  EXPECT_EQ(row.substr(17 - 11, 32), "57 of 900 records have been used");
  EXPECT_EQ(row.substr(11 - 11, 6), std::string(6, ' '));
  EXPECT_EQ(row.substr(49 - 11, 5), std::string(5, ' '));
  // The message has overwritten part of the form, so the flag stays set until a later command
  // draws the form again.
  EXPECT_TRUE(t.form.redraw_flag);
  EXPECT_EQ(t.store.current, 12 * kRecordSize);
}

TEST_F(Menu, CapacityStatusOfAnEmptyRegisterIsCentred) {
  run();
  std::string row = status_rows.front();
  // The text is 31 cells wide in a box of 58, which leaves 13 blanks on the left: 11 + 13 = 24.
  // The blanks checked at 23 and 55 show that nothing longer was written.
  EXPECT_EQ(row.substr(24 - 11, 31), "0 of 900 records have been used");
  EXPECT_EQ(row.substr(23 - 11, 1), " ");
  EXPECT_EQ(row.substr(55 - 11, 1), " ");
}

TEST_F(Menu, HelpPagingLeavesTheStatusInTheForm) {
  // Empty register: after «Q» the «F» entry; ENTER carries it out.
  key(pc::kKeyPageDown);
  // Carrying out the entry also ends the paging: the next PAGE DOWN shows the «F» entry again and
  // the one after it INSERT.
  key(pc::kKeyEnter);
  key(pc::kKeyPageDown);
  key(pc::kKeyPageDown);
  keys("z");
  // Paging is silent, so five keys leave two sounds: one for ENTER and one for the refused z.
  EXPECT_EQ(run(), (Sounds{"ack", "error"}));
  constexpr std::string_view kF = "              «F» for file capacity status              "_cp;
  constexpr std::string_view kInsert =
      "  INSERT to insert a blank record following the current "_cp;
  ASSERT_EQ(menu_lines.size(), 6u);
  EXPECT_EQ(menu_lines[1], std::string(kF));
  EXPECT_EQ(menu_lines[2], std::string(kTitle));  // F wrote the title again
  EXPECT_EQ(menu_lines[3], std::string(kF));
  EXPECT_EQ(menu_lines[4], std::string(kInsert));
  EXPECT_EQ(menu_lines[5], std::string(kTitle));  // the refused key restores it
  for (const std::string& row : status_rows)
    EXPECT_EQ(row.substr(24 - 11, 31), "0 of 900 records have been used");
}

TEST_F(Menu, MonochromeTakesAltFAsF) {
  rig.m.equipment = pc::kEquipmentMonochrome;
  // The fixture has already selected a screen, so this is done again with the changed equipment in
  // place.
  select_screen(t);
  key(pc::alt_key_for('f'));
  EXPECT_EQ(run(), (Sounds{"ack"}));
  // The key ran the capacity status and was not taken as a change of colour.
  EXPECT_EQ(param(t, kParamForeground), 7);
}

struct MenuWithRecords : Menu {
  // The same fixture: its tests load records of their own.
};

// Runs one key per case against a small register. The cases cover both sides of each condition:
// position in the register, kind of record, its Mark, the Shift state and whether a search has
// been made.
TEST_F(MenuWithRecords, RefusalsFollowTheRecordStatus) {
  const std::string check = rec("101", "", "", "", "", "5.00"), dep = rec("DEP"), blank = rec(""),
                    printed = rec("102", "", "", "", "", "", "", "P"),
                    cleared = rec("103", "", "", "", "", "", "", "X");
  struct Case {
    const char* what;
    std::vector<std::string> records;
    // Counted from 1. Times kRecordSize it gives the position of the record, so 3 stands for 207.
    int current;
    bool searched;
    // The values labelled as help entries come without Shift and are still accepted, where the
    // letter keys need Shift held: capital P from caps lock is refused. The conditions on the
    // record are the same for both.
    uint16_t key;
    uint8_t shift;
    bool refused;
  };
  const uint8_t S = pc::kShiftLeft;
  const std::vector<Case> cases = {
      {"up on the only record", {check}, 1, false, pc::kKeyUp, 0, true},
      {"down on the only record", {check}, 1, false, pc::kKeyDown, 0, true},
      {"home on the only record", {check}, 1, false, pc::kKeyHome, 0, true},
      {"end on the only record", {check}, 1, false, pc::kKeyEnd, 0, true},
      {"up on the first", {check, dep, check}, 1, false, pc::kKeyUp, 0, true},
      {"home on the first", {check, dep, check}, 1, false, pc::kKeyHome, 0, true},
      {"down on the first", {check, dep, check}, 1, false, pc::kKeyDown, 0, false},
      {"end on the first", {check, dep, check}, 1, false, pc::kKeyEnd, 0, false},
      {"down on the last", {check, dep, check}, 3, false, pc::kKeyDown, 0, true},
      {"end on the last", {check, dep, check}, 3, false, pc::kKeyEnd, 0, true},
      {"up on the last", {check, dep, check}, 3, false, pc::kKeyUp, 0, false},
      {"home on the last", {check, dep, check}, 3, false, pc::kKeyHome, 0, false},
      {"shift-p on a check", {check}, 1, false, 0x1950, S, false},
      {"shift-p help entry", {check}, 1, false, 0xF3FF, 0, false},
      {"shift-p on a deposit", {dep}, 1, false, 0x1950, S, true},
      {"shift-p on an empty number", {blank}, 1, false, 0x1950, S, true},
      {"shift-p on a printed check", {printed}, 1, false, 0x1950, S, true},
      {"shift-p on a cleared check", {cleared}, 1, false, 0xF3FF, 0, true},
      {"p without shift", {check}, 1, false, 0x1970, 0, true},
      {"P with caps lock", {check}, 1, false, 0x1950, 0, true},
      {"shift-w on a check", {check}, 1, false, 0x1157, S, false},
      {"shift-w help entry on a deposit", {dep}, 1, false, 0xF4FF, 0, true},
      {"shift-w on a printed check", {printed}, 1, false, 0x1157, S, true},
      {"w without shift", {check}, 1, false, 0x1177, 0, true},
      {"shift-m on a deposit", {dep}, 1, false, 0x324D, S, false},
      {"shift-m help entry", {printed}, 1, false, 0xF2FF, 0, false},
      {"m without shift", {dep}, 1, false, 0x326D, 0, true},
      {"shift-s before a search", {check}, 1, false, 0x1F53, S, true},
      {"shift-s help entry before a search", {check}, 1, false, 0xF1FF, 0, true},
      {"shift-s after a search", {check}, 1, true, 0x1F53, S, false},
      {"shift-h with an unprinted check", {dep, check}, 1, false, 0x2348, S, false},
      {"h without shift", {check}, 1, false, 0x2368, 0, true},
      {"display", {dep}, 1, false, pc::key_value_for('d'), 0, false},
      {"totals", {dep}, 1, false, pc::key_value_for('t'), 0, false},
      {"checkbook balance", {dep}, 1, false, pc::key_value_for('c'), 0, false},
      {"statement balance", {dep}, 1, false, pc::key_value_for('b'), 0, false},
      {"capacity", {dep}, 1, false, pc::key_value_for('f'), 0, false},
      {"listing", {dep}, 1, false, pc::key_value_for('l'), 0, false},
      {"enter with no entry shown", {check}, 1, false, pc::kKeyEnter, 0, true},
      {"escape", {check}, 1, false, pc::kKeyEscape, 0, true},
      {"a digit", {check}, 1, false, pc::key_value_for('5'), 0, true},
      {"another letter", {check}, 1, false, pc::key_value_for('k'), 0, true},
  };
  for (const Case& c : cases) {
    Rig r;
    r.load(c.records);
    r.go_to(c.current);
    r.t->browser.search_flag = c.searched;
    select_screen(*r.t);
    r.m.key(c.key, c.shift);
    ASSERT_NO_THROW(run_menu(r)) << c.what;
    Sounds s = sounds_of(r.m.sleeps, 3);
    // A refusal must sound one error tone and leave everything else alone: the same record stays
    // current and nothing is printed.
    if (c.refused) {
      EXPECT_EQ(s, (Sounds{"error"})) << c.what;
      EXPECT_EQ(r.t->store.current, c.current * kRecordSize) << c.what;
      EXPECT_TRUE(r.m.printed.empty()) << c.what;
    } else {
      // An accepted key is held just to not being a lone error tone, since the commands differ in
      // what they sound; their exact tones are checked in a table of their own.
      EXPECT_NE(s, (Sounds{"error"})) << c.what;
    }
  }
}

TEST_F(MenuWithRecords, InsertIsRefusedOnAFullRegister) {
  // The register is filled to its last place, so INSERT must be refused before the editor opens.
  // No ESCAPE is queued for that reason; it would be a second refused key.
  std::vector<std::string> many(kRecordCapacity, rec("DEP"));
  rig.load(many);
  key(pc::kKeyInsert);
  EXPECT_EQ(run(), (Sounds{"error"}));
  EXPECT_EQ(record_count(t.store), kRecordCapacity);
}

TEST_F(MenuWithRecords, MovingThroughTheRegister) {
  rig.load({rec("101"), rec("102"), rec("103"), rec("104")});
  key(pc::kKeyDown);
  key(pc::kKeyEnd);
  key(pc::kKeyUp);
  key(pc::kKeyHome);
  std::vector<uint16_t> seen;
  // Copied before the hook is replaced, so that the new one can still call the fixture's, on which
  // run() depends.
  auto hook = rig.m.on_key_wait;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    hook(m);
    // The first wait follows the opening capacity status.
    if (!seen.empty()) {
      // The Number shown in the form must be that of the current record: at position 138 it is
      // record 138 / 69 = 2, "102".
      EXPECT_EQ(m.row_text(14, 21, 3), rig.record(t.store.current / kRecordSize).substr(0, 3));
    }
    seen.push_back(t.store.current);
  };
  EXPECT_EQ(run(), (Sounds{"ack", "ack", "ack", "ack"}));
  // Records 1, 2, 4, 3 and 1, at 69 bytes each. Record 1 starts at 69 and not at 0, because the
  // search template takes the first place.
  EXPECT_EQ(seen, (std::vector<uint16_t>{69, 138, 276, 207, 69}));
}

// A key's screen is drawn, and the next key asked for, while its tone is
// still playing on the speaker's time: the program waits for no tone, and
// each key's tone starts when the key is handled, taking over.
TEST_F(MenuWithRecords, AKeysCellsAreDrawnBeforeItsToneEnds) {
  rig.load({rec("101"), rec("102"), rec("103")});
  key(pc::kKeyDown);
  key(pc::kKeyDown);
  int waits = 0;
  auto hook = rig.m.on_key_wait;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    hook(m);
    // After this line waits is also the number of the current record: it is 2 at the wait after
    // the first DOWN, which shows record 2.
    if (waits++ == 0) return;  // the opening capacity status
    EXPECT_EQ(m.row_text(14, 21, 3), rig.record(waits).substr(0, 3));
    ASSERT_GE(m.tones.size(), 2u);
    const pc::Tone& last = m.tones.back();
    // Tone lengths are in delay units and the machine's clock is in microseconds, hence the
    // conversion.
    const double end_us = last.start_us + last.units * pc::kDelayUnitSeconds * 1e6;
    EXPECT_LT(static_cast<double>(m.now_us), end_us) << "key " << waits - 1;
    // An acknowledgement is two tones with a rest between, so the last but one is its first.
    // Starting at the present time means it did not queue up behind the tone of the key before.
    EXPECT_EQ(m.tones[m.tones.size() - 2].start_us, m.now_us);
  };
  EXPECT_EQ(run(), (Sounds{"ack", "ack"}));
  EXPECT_EQ(waits, 3);
  // The clock has not moved although delays were recorded, so the program never stopped to wait
  // for a tone.
  EXPECT_EQ(rig.m.now_us, 0u);
  EXPECT_TRUE(rig.m.waits.empty());
  for (const pc::Tone& tone : rig.m.tones) EXPECT_EQ(tone.units, 35u);
}

TEST_F(MenuWithRecords, TonesOfTheCommands) {
  struct Case {
    const char* what;
    std::vector<pc::ScriptedKey> keys;
    uint8_t tone_setting;
    Sounds want;
  };
  const uint8_t S = pc::kShiftLeft;
  // In the tone setting, 1 enables acknowledgements and 2 errors; 3 is both. The click is heard
  // with either of them, and the pause is kept even at 0, since it is no sound.
  const std::vector<Case> cases = {
      {"down", {{pc::kKeyDown, 0}}, 3, {"ack"}},
      {"mark cleared", {{0x324D, S}}, 3, {"click", "pause", "ack"}},
      {"mark cleared, acknowledgements only", {{0x324D, S}}, 1, {"click", "pause", "ack"}},
      {"mark cleared, errors only", {{0x324D, S}}, 2, {"click", "pause"}},
      {"mark cleared, silent", {{0x324D, S}}, 0, {"pause"}},
      {"refused, acknowledgements only", {{pc::kKeyUp, 0}}, 1, {}},
      {"display", {{pc::key_value_for('d'), 0}}, 3, {"ack"}},
      {"checkbook balance", {{pc::key_value_for('c'), 0}}, 3, {"ack"}},
      {"statement balance", {{pc::key_value_for('b'), 0}}, 3, {"ack"}},
      {"capacity", {{pc::key_value_for('f'), 0}}, 3, {"ack"}},
      {"delete declined", {{pc::kKeyDelete, 0}, {pc::key_value_for('n'), 0}}, 3, {"click", "ack"}},
      {"delete confirmed",
       {{pc::kKeyDelete, 0}, {pc::key_value_for('Y'), S}},
       3,
       {"click", "click", "pause", "ack"}},
      {"delete, wrong answers first",
       {{pc::kKeyDelete, 0},
        {pc::key_value_for('x'), 0},
        {pc::kKeyEscape, 0},
        {pc::key_value_for('N'), S}},
       3,
       {"click", "error", "error", "ack"}},
      {"totals without categories",
       {{pc::key_value_for('t'), 0}, {pc::kKeyEnter, 0}},
       3,
       {"ack", "error"}},
  };
  for (const Case& c : cases) {
    Rig r;
    r.load({rec("101"), rec("DEP", "", "", "", "", "5.00")});
    r.t->params.working[kParamTone] = c.tone_setting;
    select_screen(*r.t);
    for (auto k : c.keys) r.m.key(k.value, k.shift);
    run_menu(r);
    // The opening capacity status sounds the acknowledgement when enabled.
    size_t opening = c.tone_setting & 1 ? 3 : 0;
    EXPECT_EQ(sounds_of(r.m.sleeps, opening), c.want) << c.what;
  }
}

TEST_F(MenuWithRecords, MarkCleared) {
  rig.load({rec("101", "", "", "", "", "", "", "P")});
  key(0x324D, pc::kShiftLeft);
  run();
  // Offset 66 holds the Mark. The record was loaded with P there, so this also shows that a
  // printed check can be marked cleared.
  EXPECT_EQ(rig.record(1)[66], 'X');
}

TEST_F(MenuWithRecords, DeletionPrompt) {
  rig.load({rec("101"), rec("102"), rec("103")});
  rig.go_to(2);
  key(pc::kKeyDelete);
  key(pc::kKeyPageDown);      // no paging at the prompt
  key(pc::alt_key_for('b'));  // nor colour keys
  keys("y");
  EXPECT_EQ(run(), (Sounds{"click", "error", "error", "click", "pause", "ack"}));
  // Alt-B was refused at the prompt, so the background setting is untouched.
  EXPECT_EQ(param(t, kParamBackground), 1);
  ASSERT_GE(menu_lines.size(), 4u);
  std::string prompt =
      std::string(11, ' ') + " CONFIRM DELETION OF RECORD (Y/N) " + std::string(11, ' ');
  // The prompt is still there after DELETE and after both wrong keys, so a wrong answer neither
  // deletes nor cancels.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(menu_lines[i], prompt) << i;
  EXPECT_EQ(record_count(t.store), 2);
  // The record after the deleted one moves up into its place and becomes the current one: 103 is
  // now record 2, and the form shows it.
  EXPECT_EQ(rig.record(2).substr(0, 3), "103");
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
  EXPECT_EQ(rig.row(14, 21, 3), "103");
}

TEST_F(MenuWithRecords, DeclinedDeletionKeepsTheRecord) {
  rig.load({rec("101"), rec("102")});
  key(pc::kKeyDelete);
  keys("N");
  run();
  EXPECT_EQ(record_count(t.store), 2);
  EXPECT_EQ(rig.row(14, 21, 3), "101");
}

TEST_F(MenuWithRecords, DisplayModes) {
  for (uint8_t mode : {1, 2}) {
    Rig r;
    r.load({rec("101", "4", "9", "ELECTRIC CO"), rec("102", "5", "1", "GAS CO")});
    r.t->params.working[kParamDisplayMode] = mode;
    select_screen(*r.t);
    draw_form_box(*r.t);
    std::vector<std::string> payees;
    r.m.on_key_wait = [&](pc::HeadlessMachine& m) { payees.push_back(m.row_text(16, 21, 6)); };
    r.m.key(pc::kKeyDown);
    r.m.type("d");
    run_menu(r);
    ASSERT_EQ(payees.size(), 3u);
    // In mode 1 moving to a record fills in its fields. In mode 2 the move leaves them empty, as
    // cells of value 0 and not spaces, until D shows them.
    EXPECT_EQ(payees[1], mode == 1 ? "GAS CO" : std::string(6, '\0')) << int(mode);
    EXPECT_EQ(payees[2], "GAS CO") << int(mode);
  }
}

TEST_F(MenuWithRecords, LettersActAloneWhateverCaseOrModifier) {
  rig.load({rec("101")});
  keys("dD");
  key(pc::ctrl_key_for('d'));
  key(pc::alt_key_for('d'));
  EXPECT_EQ(run(), (Sounds{"ack", "ack", "ack", "ack"}));
}

TEST_F(MenuWithRecords, StatusMessagesStayUntilTheFormIsRedrawn) {
  rig.load({rec("101"), rec("102")});
  keys("c");
  key(pc::kKeyPageDown);
  key(pc::kKeyDown);
  run();
  // The four entries are the opening, then the screen after C, after PAGE DOWN and after DOWN.
  ASSERT_EQ(status_rows.size(), 4u);
  EXPECT_NE(status_rows[1].find("checkbook balance at this record is"), std::string::npos);
  EXPECT_EQ(status_rows[2], status_rows[1]);  // paging does not touch the form
  EXPECT_FALSE(t.form.redraw_flag);
  // The form box was drawn again before the labels: no trace of the message.
  EXPECT_EQ(status_rows[3].find("balance"), std::string::npos);
  EXPECT_EQ(rig.row(16, 13, 8), " Payee  ");
}

TEST_F(MenuWithRecords, EnterRepeatsCategoryTotalsUntilTheLast) {
  rig.load({rec("101", "", "", "", "GAS", "5.00"), rec("102", "", "", "", "FUD", "7.00")});
  keys("t");
  key(pc::kKeyEnter);
  key(pc::kKeyEnter);
  key(pc::kKeyEnter);
  EXPECT_EQ(run(), (Sounds{"ack", "ack", "ack", "error"}));
  ASSERT_EQ(menu_lines.size(), 5u);
  // The title bar stays while the totals go on; ENTER is T until the end.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(menu_lines[i], std::string(kTitle)) << i;
  // FUD comes before GAS although the GAS record was entered first, so the totals do not follow
  // the order of the records.
  EXPECT_EQ(status_rows[1].substr(34 - 11, 3), "FUD");
  EXPECT_EQ(status_rows[2].substr(34 - 11, 3), "GAS");
  // The ENTER after the last total is still accepted and shows this message. The one after that is
  // an ordinary ENTER again and is refused.
  EXPECT_NE(status_rows[3].find("LAST CATEGORY TOTAL LISTED"), std::string::npos);
  EXPECT_TRUE(t.form.redraw_flag);
}

TEST_F(MenuWithRecords, SearchWithoutAMatchReturnsToTheRecord) {
  const std::string cleared = rec("101", "", "", "", "", "", "", "X");
  // The template is left empty and so matches records not marked cleared; with three cleared ones
  // there is nothing to find.
  rig.load({cleared, cleared, cleared});
  rig.go_to(2);
  keys("s");
  end_editing();
  EXPECT_EQ(run(), (Sounds{"click", "not found", "pause", "ack"}));
  // Set even though nothing was found, so Shift-S is allowed from here on.
  EXPECT_TRUE(t.browser.search_flag);
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
  EXPECT_EQ(rig.record(0), std::string(67, '~') + "~~");
}

TEST_F(MenuWithRecords, ContinuedSearchOnTheLastRecordFindsNothing) {
  rig.load({rec("101"), rec("102")});
  rig.go_to(2);
  // Set by hand in place of a first search, since Shift-S is refused without it.
  t.browser.search_flag = true;
  key(0x1F53, pc::kShiftLeft);
  EXPECT_EQ(run(), (Sounds{"not found", "pause", "ack"}));
  // The continued search does not go round: it reports nothing found and stays on record 2,
  // without trying record 1 before it.
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
}

TEST_F(MenuWithRecords, SearchMovesToTheMatch) {
  rig.load({rec("101", "", "", "", "", "", "", "X"), rec("102"), rec("103")});
  rig.go_to(3);
  keys("s");
  end_editing();
  key(0x1F53, pc::kShiftLeft);
  std::vector<uint16_t> seen;
  auto hook = rig.m.on_key_wait;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    hook(m);
    seen.push_back(t.store.current);
  };
  EXPECT_EQ(run(), (Sounds{"click", "ack", "ack"}));
  // The empty template finds the records not marked cleared.
  EXPECT_EQ(seen.back(), 3 * kRecordSize);
  // S was pressed on record 3 and still found record 2, which lies before it; record 1 is passed
  // over because it is cleared. Shift-S then goes on from 2 to 3.
  EXPECT_EQ(seen[seen.size() - 2], 2 * kRecordSize);
}

TEST_F(MenuWithRecords, BalancesAtExactColumns) {
  struct Case {
    int current;
    char key;
    int col;
    std::string text;
  };
  // The closing balance is 100.00 - 30.25 = 69.75; on record 1 just the deposit counts. Neither
  // record is marked cleared, so the statement balance is 0.00. The columns centre the text in the
  // 58 cells: 40 characters leave 9 blanks on the left, 11 + 9 = 20, and 47 leave 5, giving 16.
  for (Case c : {Case{2, 'c', 20, " Your closing checkbook balance is 69.75"},
                 Case{1, 'c', 16, " Your checkbook balance at this record is 100.00"},
                 Case{2, 'b', 16, " The last bank statement balance should be 0.00"}}) {
    // The cases share the fixture's rig, so what the last run left is cleared. Without resetting
    // quit, the check in run() could pass on the old value.
    status_rows.clear();
    rig.m.sleeps.clear();
    waited = false;
    t.app.quit = false;
    // Q wrote "~" into the records: load them afresh.
    rig.load({rec("DEP", "", "", "", "", "100.00"), rec("101", "", "", "", "", "30.25")});
    rig.go_to(c.current);
    rig.m.type(std::string(1, c.key));
    run();
    std::string row = status_rows.back();
    EXPECT_EQ(row.substr(static_cast<size_t>(c.col - 11), c.text.size()), c.text) << c.text;
    EXPECT_EQ(row.substr(static_cast<size_t>(c.col - 12), 1), " ") << c.text;
    EXPECT_EQ(t.store.current, c.current * kRecordSize);
  }
}

}  // namespace
}  // namespace tal
