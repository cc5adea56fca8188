/*
 * Checks how keys are read and how the menu line offers help. show_title_bar sets the title and
 * the help table and starts paging afresh; read_key then deals with the paging and colour keys
 * itself and goes on waiting, until a key comes that it returns. The status word decides which
 * help entries are passed over. The tests queue their keys on a headless machine before calling
 * read_key, and a hook notes the menu line at each wait, so one call yields the whole run of lines
 * shown.
 */
#include "screen/keys.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "pc/keymap.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::operator""_cp;
using test::rec;
using test::Rig;

// Members are set up in the order written, so rig has to stand before the reference taken from it.
struct Keys : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  std::vector<std::string> menu_lines;  // the menu line at each wait for a key

  Keys() {
    select_screen(t);
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) {
      // 56 is the width of the titles and help texts, so a comparison covers the padding too.
      menu_lines.push_back(m.row_text(kMenuRow, kMenuCol, 56));
    };
  }
  void main_title() { show_title_bar(t, kMainMenuTitle, kMainMenuHelp); }
  // Presses the keys, then 'x'; returns the menu line seen before each key
  // after the first.
  std::vector<std::string> page(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) rig.m.key(k);
    rig.m.key('x');
    menu_lines.clear();
    // If one of the queued keys were returned instead of handled, this would fail at that key and
    // not at the 'x'.
    EXPECT_EQ(read_key(t), 'x');
    // The first line was seen before any key was taken and is the title or an earlier entry, so it
    // is dropped; n keys give n lines.
    return {menu_lines.begin() + 1, menu_lines.end()};
  }
};

// The texts are written in UTF-8 and converted to code page 437, where a guillemet or a line
// character is one byte. That makes each text 56 bytes, one for each cell.
constexpr std::string_view kQ = "             «Q» to quit and return to DOS              "_cp;
constexpr std::string_view kUp = "               UP─ARROW to previous record              "_cp;
constexpr std::string_view kDown = "                DOWN─ARROW to next record               "_cp;
constexpr std::string_view kEnd = "                   END to last record                   "_cp;
constexpr std::string_view kE = "             «E» to edit the current record             "_cp;
constexpr std::string_view kD = "            «D» to display the current record           "_cp;
constexpr std::string_view kShiftPText =
    "           SHIFT─P to print the current check           "_cp;
constexpr std::string_view kShiftHText =
    "      SHIFT─H to batch print all unprinted checks       "_cp;
constexpr std::string_view kS = "            «S» to search from the beginning            "_cp;
constexpr std::string_view kShiftSText =
    "              SHIFT─S to continue a search              "_cp;
constexpr std::string_view kShiftMText =
    "          SHIFT─M to mark a record as cleared           "_cp;
constexpr std::string_view kT = "                 «T» for category totals                "_cp;
constexpr std::string_view kF = "              «F» for file capacity status              "_cp;
constexpr std::string_view kInsert = "  INSERT to insert a blank record following the current "_cp;
constexpr std::string_view kDelete = "           DELETE to delete the current record          "_cp;

std::vector<std::string> texts(std::initializer_list<std::string_view> l) {
  return {l.begin(), l.end()};
}

TEST(MainMenuHelp, TableAndTitles) {
  ASSERT_EQ(kMainMenuHelp.size(), 20u);
  // The condition holds status bits that rule an entry out: INSERT carries 0x0080 and is passed
  // over when the register is full. The top bits mark the ends of the table.
  EXPECT_EQ(kMainMenuHelp.front().condition, 0x4000);
  EXPECT_EQ(kMainMenuHelp.back().condition, 0x8001);
  EXPECT_EQ(kMainMenuHelp[7].condition, 0x0049);
  EXPECT_EQ(kMainMenuHelp[7].key, 0xF3);
  EXPECT_EQ(kMainMenuHelp[11].condition, 0x0401);
  EXPECT_EQ(kMainMenuHelp[18].condition, 0x0080);
  EXPECT_EQ(kMainMenuHelp[18].text, kInsert);
  EXPECT_EQ(kMainMenuTitle, "  MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp);
  EXPECT_EQ(kEditingTitle, "   EDITING ── Use PAGE UP and PAGE DOWN keys for HELP   "_cp);
  EXPECT_EQ(kSearchingTitle, "  SEARCHING ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp);
}

// The high byte is the scan code and the low byte the character. The character stays and the scan
// code changes: keypad 1, 0x4F31, becomes 0x0231, as if typed in the main row.
TEST_F(Keys, KeypadKeysWithCharactersBecomeMainRowKeys) {
  const std::pair<uint16_t, uint16_t> pairs[] = {
      {0x4E2B, 0x0D2B},
      {0x4A2D, 0x0C2D},
      {0x5230, 0x0B30},
      {0x4F31, 0x0231},
      {0x5032, 0x0332},
      {0x5133, 0x0433},
      {0x4B34, 0x0534},
      {0x4C35, 0x0635},
      {0x4D36, 0x0736},
      {0x4737, 0x0837},
      {0x4838, 0x0938},
      {0x4939, 0x0A39},
      {0x532E, 0x342E},
      // Without a character (Num Lock off) they stay cursor and editing keys.
      {0x4800, 0x4800},
      {0x5200, 0x5200},
      {0x5300, 0x5300},
      {0x4F00, 0x4F00}};
  for (auto [in, out] : pairs) {
    rig.m.key(in);
    EXPECT_EQ(read_key(t), out) << std::hex << in;
  }
}

TEST_F(Keys, KeypadThreeWithoutNumLockPagesDown) {
  main_title();
  EXPECT_EQ(page({0x5100}), texts({kF}));  // empty register: after «Q» comes «F»
}

TEST_F(Keys, EmptyRegisterPagesOnlyQuitCapacityAndInsert) {
  main_title();
  auto down = std::initializer_list<uint16_t>{pc::kKeyPageDown, pc::kKeyPageDown, pc::kKeyPageDown,
                                              pc::kKeyPageDown};
  // Paging starts from the first entry, «Q», which is why it is not the first one shown. After
  // INSERT the table starts over and «Q» appears.
  EXPECT_EQ(page(down), texts({kF, kInsert, kQ, kF}));
  main_title();
  // Going up from the start leads to the end of the table, where DELETE does not apply to an empty
  // register.
  EXPECT_EQ(page({pc::kKeyPageUp, pc::kKeyPageUp, pc::kKeyPageUp}), texts({kInsert, kF, kQ}));
}

TEST_F(Keys, PagingLeavesCursorAndFormAlone) {
  main_title();
  // A mark inside the form, with a cursor place and shape of their own, so that any drawing
  // outside the menu line or a cursor left behind would show.
  cell_at(t, {16, 20}) = {'Z', 0x17};
  set_cursor(t, {18, 21});
  rig.m.shape = 0x0206;
  page({pc::kKeyPageDown});
  EXPECT_EQ(rig.m.cursor_row, 18);
  EXPECT_EQ(rig.m.cursor_col, 21);
  EXPECT_EQ(rig.m.shape, 0x0206);
  EXPECT_EQ(rig.cell(16, 20).ch, 'Z');
}

TEST_F(Keys, EnterCarriesOutTheShownEntryOnce) {
  main_title();
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyEnter);
  // The entry's key becomes the high byte, with 0xFF below it where a typed key has its character:
  // 0x21 gives 0x21FF.
  EXPECT_EQ(read_key(t), 0x21FF);  // «F»
  EXPECT_EQ(t.keys.shown_entry_key, 0);
  // Carrying out an entry clears the shown key, so a second ENTER is a plain one.
  rig.m.key(pc::kKeyEnter);
  EXPECT_EQ(read_key(t), pc::kKeyEnter);
}

TEST_F(Keys, EnterOnAnEntryWithoutKeyIsEnter) {
  // The middle entry has no condition, so it is shown, but its key is 0 and ENTER has nothing to
  // carry out. The outer entries bear the marks for the ends that paging relies on.
  static constexpr HelpEntry table[] = {
      {kHelpFirst, 0x01, "first"},
      {0x0000, 0x00, "no key"},
      {kHelpLast, 0x0F, "last"},
  };
  show_title_bar(t, "TITLE", table);
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyEnter);
  EXPECT_EQ(read_key(t), pc::kKeyEnter);
}

TEST_F(Keys, TitleBarRestartsPaging) {
  main_title();
  set_cursor(t, {3, 3});
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyPageDown);
  rig.m.key('x');
  read_key(t);
  // Set by hand, so that the zero expected below must come from the title bar.
  t.keys.shown_entry_key = kScanT;
  main_title();
  EXPECT_EQ(rig.row(kMenuRow, kMenuCol, 56), std::string(kMainMenuTitle));
  EXPECT_EQ(t.keys.help_position, 0);
  EXPECT_EQ(t.keys.shown_entry_key, 0);
  EXPECT_EQ(get_cursor(t), (Pos{3, 3}));
}

TEST_F(Keys, LastAndPreviousKeysAreReturnedScanCodes) {
  main_title();
  rig.m.type("t");
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyEnter);
  read_key(t);
  // The first call returns the t. This one takes both PAGE DOWN and ENTER, and PAGE DOWN leaves no
  // trace among the remembered keys.
  read_key(t);
  EXPECT_EQ(t.keys.last_key, kScanF);  // ENTER on the «F» entry
  EXPECT_EQ(t.keys.previous_key, kScanT);
}

TEST_F(Keys, ColourPresetsRecolourAndWaitOn) {
  // The two cells carry the normal and the highlighted attribute of the colours in force, 7 on 1,
  // so that recolouring finds both.
  cell_at(t, {0, 0}) = {'n', 0x17};
  cell_at(t, {0, 1}) = {'h', 0x71};
  rig.m.key(pc::alt_key_for('3'));
  rig.m.key('x');
  EXPECT_EQ(read_key(t), 'x');
  EXPECT_EQ(param(t, kParamForeground), 13);
  EXPECT_EQ(param(t, kParamBackground), 1);
  EXPECT_EQ(rig.cell(0, 0).attr, 0x1D);
  // Highlighting swaps the colours, and a background has room for three bits: 13 loses its
  // intensity and becomes 5, with 1 in front, so 0x51.
  EXPECT_EQ(rig.cell(0, 1).attr, 0x51);
  // Runs through the ten presets in one wait; the last one pressed, Alt+0, is what remains.
  for (char d : std::string_view("1234567890")) rig.m.key(pc::alt_key_for(d));
  rig.m.key('x');
  read_key(t);
  EXPECT_EQ(param(t, kParamForeground), 7);  // Alt+0
  EXPECT_EQ(param(t, kParamBackground), 0);
  EXPECT_EQ(t.screen.normal, 0x07);
  EXPECT_EQ(t.screen.highlight, 0x70);
}

TEST_F(Keys, ColourStepsPassOverInvisibleColours) {
  struct Case {
    char key;
    uint8_t fg, bg, want_fg, want_bg;
  };
  // A background equal to the foreground without its intensity is passed over: under 9 the step
  // from 0 skips 1 and gives 2. Backgrounds go round from 7 to 0. A foreground step from 14 comes
  // round to 1, or to 2 when the background is 1.
  for (Case c : {Case{'b', 9, 0, 9, 2}, Case{'b', 7, 7, 7, 0}, Case{'b', 7, 6, 7, 0},
                 Case{'f', 14, 1, 2, 1}, Case{'f', 14, 0, 1, 0}, Case{'f', 6, 7, 8, 7}}) {
    Rig r;
    select_screen(*r.t);
    r.t->params.working[kParamForeground] = c.fg;
    r.t->params.working[kParamBackground] = c.bg;
    // The parameters were written directly, so the screen's attributes have to be derived again to
    // match them.
    derive_attributes(r.t->screen, c.fg, c.bg);
    r.m.key(pc::alt_key_for(c.key));
    r.m.key('x');
    EXPECT_EQ(read_key(*r.t), 'x');
    EXPECT_EQ(param(*r.t, kParamForeground), c.want_fg) << c.key << int(c.fg) << "/" << int(c.bg);
    EXPECT_EQ(param(*r.t, kParamBackground), c.want_bg) << c.key << int(c.fg) << "/" << int(c.bg);
    // An attribute is background times 16 plus foreground: 2 and 9 give 0x29.
    EXPECT_EQ(r.t->screen.normal, c.want_bg * 16 + c.want_fg);
  }
}

TEST_F(Keys, MonochromeReturnsColourKeysUnchanged) {
  Rig r;
  // Has to be set before select_screen, which chooses the screen by it.
  r.m.equipment = pc::kEquipmentMonochrome;
  select_screen(*r.t);
  for (uint16_t k : {pc::alt_key_for('b'), pc::alt_key_for('f'), pc::alt_key_for('1')}) {
    r.m.key(k);
    EXPECT_EQ(read_key(*r.t), k);
  }
  EXPECT_EQ(param(*r.t, kParamForeground), 7);
  EXPECT_EQ(param(*r.t, kParamBackground), 1);
  // The stored colours are still 7 on 1, but the monochrome screen uses 0x07 whatever they say.
  EXPECT_EQ(r.t->screen.normal, 0x07);
}

TEST_F(Keys, DriverBufferKeepsTheColourKeys) {
  Rig r;
  r.m.equipment = pc::kEquipmentMonochrome;
  select_screen(*r.t);
  // The equipment still says monochrome. Pointing the screen at the driver's buffer is enough to
  // bring the colour keys back, and it must follow select_screen, which sets up the screen.
  r.t->screen.segment = &r.m.driver_buffer;
  r.m.key(pc::alt_key_for('2'));
  r.m.key('x');
  EXPECT_EQ(read_key(*r.t), 'x');
  EXPECT_EQ(param(*r.t, kParamForeground), 11);
}

// With records in the register the entries follow the record status word.
struct KeysWithRecords : Keys {
  // The same fixture: its tests load records of their own.
};

TEST_F(KeysWithRecords, FirstRecordSkipsUpAndHome) {
  rig.load({rec("101"), rec("102"), rec("103")});
  main_title();
  // UP and HOME lead nowhere from the first record, so paging down from «Q» goes past them.
  EXPECT_EQ(page({pc::kKeyPageDown, pc::kKeyPageDown, pc::kKeyPageDown}), texts({kDown, kEnd, kE}));
  main_title();
  EXPECT_EQ(page({pc::kKeyPageUp}), texts({kDelete}));
}

TEST_F(KeysWithRecords, LastRecordSkipsDownAndEnd) {
  rig.load({rec("101"), rec("102"), rec("103")});
  // Now DOWN and END are the ones that do not apply, while UP and HOME do.
  rig.go_to(3);
  main_title();
  EXPECT_EQ(page({pc::kKeyPageDown, pc::kKeyPageDown, pc::kKeyPageDown}),
            texts({kUp, "                  HOME to first record                  "_cp, kE}));
}

TEST_F(KeysWithRecords, DepositsAndMarkedChecksSkipCheckEntriesAndNoSearchSkipsShiftS) {
  // DEP and the empty number are not checks, and the P marks the third as printed already. Each
  // stands alone in its register, first and last at once, so the four movement entries drop out
  // and «E» comes first.
  for (auto r : {rec("DEP"), rec(""), rec("101", "", "", "", "", "", "", "P")}) {
    Rig fresh;
    fresh.load({r});
    Tal& ft = *fresh.t;
    select_screen(ft);
    std::vector<std::string> seen;
    // The fixture's hook listens to its own machine, so this Rig needs one too.
    fresh.m.on_key_wait = [&](pc::HeadlessMachine& m) {
      seen.push_back(m.row_text(kMenuRow, kMenuCol, 56));
    };
    show_title_bar(ft, kMainMenuTitle, kMainMenuHelp);
    for (int i = 0; i < 6; ++i) fresh.m.key(pc::kKeyPageDown);
    fresh.m.key('x');
    read_key(ft);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()),
              texts({kE, kD, kShiftHText, kS, kShiftMText,
                     "                 «L» to print a listing                 "_cp}))
        << r;
  }
}

TEST_F(KeysWithRecords, EnterOnShiftPGivesTheShiftedCommandCode) {
  rig.load({rec("101"), rec("102")});
  t.browser.search_flag = true;
  main_title();
  for (int i = 0; i < 5; ++i) rig.m.key(pc::kKeyPageDown);  // DOWN, END, E, D, SHIFT-P
  rig.m.key(pc::kKeyEnter);
  // The entry's key 0xF3 stands for the shifted command and comes back over 0xFF, in the same form
  // as an unshifted command.
  EXPECT_EQ(read_key(t), 0xF3FF);
  EXPECT_EQ(menu_lines.back(), std::string(kShiftPText));
}

TEST_F(KeysWithRecords, SearchFlagAndFullRegister) {
  rig.load({rec("DEP"), rec("DEP")});
  t.browser.search_flag = true;
  main_title();
  // Nine steps back from the end of the table, far enough to reach SHIFT-S, which appears here
  // because the search flag is set.
  std::vector<std::string> with_search =
      page({pc::kKeyPageUp, pc::kKeyPageUp, pc::kKeyPageUp, pc::kKeyPageUp, pc::kKeyPageUp,
            pc::kKeyPageUp, pc::kKeyPageUp, pc::kKeyPageUp, pc::kKeyPageUp});
  EXPECT_EQ(with_search[7], std::string(kShiftMText));
  EXPECT_EQ(with_search[8], std::string(kShiftSText));

  Rig full;
  std::vector<std::string> many(kRecordCapacity, rec("DEP"));
  full.load(many);
  select_screen(*full.t);
  std::vector<std::string> seen;
  full.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    seen.push_back(m.row_text(kMenuRow, kMenuCol, 56));
  };
  show_title_bar(*full.t, kMainMenuTitle, kMainMenuHelp);
  full.m.key(pc::kKeyPageUp);
  full.m.key(pc::kKeyPageUp);
  full.m.key(pc::kKeyPageUp);
  full.m.key('x');
  read_key(*full.t);
  // At full capacity INSERT is passed over, so «F» follows straight after DELETE.
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()), texts({kDelete, kF, kT}));
}

}  // namespace
}  // namespace tal
