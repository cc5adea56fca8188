#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::operator""_cp;
using test::rec;
using test::Rig;

// The error tone: divisor 2415 (494 Hz) for 50 delay units.
constexpr pc::Tone kErrorTone{.divisor = 2415, .frequency = 494, .units = 50};

struct Editor : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  // The menu line and row 23 at each key wait, in order.
  std::vector<std::string> menu_lines;
  std::vector<std::string> said;

  Editor() {
    select_screen(t);
    draw_form_box(t);
  }

  // Edits record k (0: the search template) with the given keys.
  void edit(int k, std::string_view keys) {
    rig.go_to(k);
    rig.m.type(keys);
    run();
  }
  void run() {
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) {
      menu_lines.push_back(m.row_text(kMenuRow, kMenuCol, 56));
      said.push_back(test::said_on_row23(m));
    };
    edit_record(t);
    rig.m.on_key_wait = nullptr;
    EXPECT_TRUE(rig.m.keys.empty()) << "keys left over";
    rig.m.keys.clear();
  }
  int error_tones() const {
    int n = 0;
    for (const pc::Tone& tone : rig.m.tones) n += tone == kErrorTone;
    return n;
  }
};

// Record k's field in file form.
std::string field(const Rig& rig, int k, Field f) {
  return rig.record(k).substr(f.offset, f.width);
}

TEST_F(Editor, NewCheckFilledInFromStartToEscape) {
  rig.load({rec("")});
  std::vector<std::string> labels;
  uint16_t shape_while_editing = 0;
  rig.m.type("123\r4\r15\rElectric Co\rutl\r45.2\rApril bill\x1b");
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    shape_while_editing = m.shape;
    labels.push_back(m.row_text(16, 13, 8));
  };
  edit_record(t);
  EXPECT_EQ(rig.record(1), rec("123", "4", "15", "Electric Co", "utl", "45.20", "April bill"));
  EXPECT_EQ(error_tones(), 0);
  EXPECT_EQ(shape_while_editing, t.screen.editing_shape);
  EXPECT_EQ(rig.m.shape, t.screen.menu_shape);
  // The Payee/Note label follows the Number once it is left.
  EXPECT_EQ(labels.front(), std::string(8, ' '));
  EXPECT_EQ(labels.back(), " Payee  ");
  // The editor leaves the form with labels and blank fields.
  EXPECT_EQ(rig.row(14, 14, 12), std::string("Number ") + std::string(5, '\0'));
  EXPECT_EQ(rig.row(18, 14, 17), std::string("Amount ") + std::string(10, '\0'));
}

TEST_F(Editor, TitleBarsAndLabelsByMode) {
  rig.load({rec("101", "1", "2", "A")});
  edit(1, "\x1b");
  ASSERT_EQ(menu_lines.size(), 1u);
  EXPECT_EQ(menu_lines[0], "   EDITING ── Use PAGE UP and PAGE DOWN keys for HELP   "_cp);

  menu_lines.clear();
  std::vector<std::string> number_rows;
  rig.go_to(0);
  rig.m.type("\r\x1b");
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    menu_lines.push_back(m.row_text(kMenuRow, kMenuCol, 56));
    number_rows.push_back(m.row_text(14, 13, 13));
  };
  edit_record(t);
  EXPECT_EQ(menu_lines[0], "  SEARCHING ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp);
  EXPECT_EQ(number_rows[0], " Number \xFF\xFF\xFF\xFF\xFF");
}

TEST_F(Editor, AmountRules) {
  struct Case {
    const char* keys;  // typed in the Amount field
    const char* before;
    const char* stored;
    int refused;
  } cases[] = {
      {"12\r", "", "12.00", 0},
      {"12.5\r", "", "12.50", 0},
      {".5\x1b", "", ".50", 0},
      {"0.5\r", "", ".50", 1},     // a leading 0 is refused
      {"1.234\r", "", "1.23", 1},  // a third decimal
      {"1..2\r", "", "1.20", 1},   // a second point
      {"1234567\r", "", "1234567.00", 0},
      {"12345678\r", "", "9999999.99", 0},     // no room for the decimals
      {"12345678901\r", "", "9999999.99", 1},  // the eleventh digit does not fit
      {"\r", "", "", 0},                       // empty stays empty
      {"\b\r", "", "", 1},                     // nothing to erase
      {"1.\b.5\r", "", "1.50", 0},             // BACKSPACE over the point
      {"1.5\b\b7\r", "", "17.00", 0},
      {"1\r", "12.50", "12.50", 1},  // shown full: no third decimal
      {"\b\b7\r", "12.50", "12.70", 0},
      {"\r", "12.5", "12.50", 0},
      {"\x1b", "7.", "7.00", 0},
      {"\r", "1234567890", "9999999.99", 0},  // a file amount without room
  };
  for (const auto& c : cases) {
    rig.m.tones.clear();
    rig.load({rec("101", "", "", "", "", c.before)});
    std::string keys = std::string("\r\r\r\r\r") + c.keys;
    if (keys.back() == '\r') keys += "\x1b";  // in Memo
    edit(1, keys);
    EXPECT_EQ(field(rig, 1, kAmount), (std::string(c.stored) + "~~~~~~~~~~").substr(0, 10))
        << c.keys;
    EXPECT_EQ(error_tones(), c.refused) << c.keys;
  }
}

TEST_F(Editor, NumberKindsAndDigits) {
  struct Case {
    const char* before;
    std::vector<uint16_t> keys;
    const char* stored;
    const char* label;  // Payee/Note label after leaving the Number
    int refused;
  } cases[] = {
      {"DEP", {0x0E08, 0x0635, 0x1C0D}, "5~~~~", " Payee  ", 1},  // BACKSPACE refused
      {"123", {0x2064}, "DEP~~", " Note   ", 0},                  // d
      {"123", {0x2044}, "DEP~~", " Note   ", 0},                  // D
      {"123", {0x0C2D}, "DM~~~", " Note   ", 0},                  // -
      {"123", {0x0C5F}, "DM~~~", " Note   ", 0},                  // _
      {"123", {0x4A2D}, "DM~~~", " Note   ", 0},                  // keypad minus
      {"", {0x0D3D}, "CM~~~", " Note   ", 0},                     // =
      {"", {0x0D2B}, "CM~~~", " Note   ", 0},                     // +
      {"DM", {0x0337, 0x1C0D}, "7~~~~", " Payee  ", 0},
      {"123", {0x0E08, 0x0E08, 0x0E08, 0x0E08, 0x1C0D}, "~~~~~", " Note   ", 1},
      {"12345", {0x0231, 0x1C0D}, "12345", " Payee  ", 1},  // full
      {"1", {0x1E61, 0x1C0D}, "1~~~~", " Payee  ", 1},      // a letter
  };
  for (const auto& c : cases) {
    rig.m.tones.clear();
    rig.load({rec(c.before)});
    std::string label;
    for (uint16_t k : c.keys) rig.m.key(k);
    rig.m.key(pc::kKeyEscape);  // in Month
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { label = m.row_text(16, 13, 8); };
    edit_record(t);
    EXPECT_EQ(field(rig, 1, kNumber), c.stored) << c.before << " " << c.keys[0];
    EXPECT_EQ(label, c.label) << c.before << " " << c.keys[0];
    EXPECT_EQ(error_tones(), c.refused) << c.before << " " << c.keys[0];
  }
}

TEST_F(Editor, NextSequentialNumber) {
  struct Case {
    std::vector<std::string> earlier;
    const char* number;
  } cases[] = {
      {{rec("205"), rec("DEP")}, "206~~"},
      {{rec("DEP"), rec("099")}, "100~~"},
      {{rec("99999")}, "00000"},
      {{rec("9")}, "10~~~"},
      {{rec("0")}, "1~~~~"},
      {{rec("123"), rec("CM"), rec("")}, "124~~"},
      {{rec("DEP"), rec("DM")}, "1~~~~"},
      {{}, "1~~~~"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> records = c.earlier;
    records.push_back(rec("DEP", "3"));
    rig.load(records);
    int k = static_cast<int>(records.size());
    edit(k, "\t\x1b");  // TAB goes on to Month, ESCAPE there
    EXPECT_EQ(field(rig, k, kNumber), c.number) << c.number;
    EXPECT_EQ(field(rig, k, kMonth), "3~") << c.number;
  }
}

// An impossible date is refused where it is typed: Month and Day are left
// (ENTER, ESCAPE, TAB) only empty or with a date of the register's year;
// the error tone sounds and the field stays for the date to be put right.
// The search template takes any Month and Day.
TEST_F(Editor, ImpossibleDatesAreRefusedAsTheFieldIsLeft) {
  struct Case {
    const char* year;
    const char* before_month;  // the record's Month and Day before
    const char* before_day;
    const char* keys;  // from the Month on; "\b" is BACKSPACE
    const char* month;
    const char* day;
    int refused;
  };
  const Case cases[] = {
      {"2026", "", "", "1\r31\x1b", "1~", "31", 0},
      {"2026", "", "", "\r\x1b", "~~", "~~", 0},    // empty stays allowed
      {"2026", "", "", "\r31\x1b", "~~", "31", 0},  // no month: any of 1 to 31
      {"2026", "", "", "\r32\x1b\b\x1b", "~~", "3~", 1},
      {"2026", "", "", "13\r\b\r5\x1b", "1~", "5~", 1},  // month 13
      {"2026", "", "", "13\x1b\b\x1b", "1~", "~~", 1},   // ESCAPE in Month too
      {"2026", "", "", "0\r\b12\r\x1b", "12", "~~", 1},  // month 0
      {"2026", "", "", "00\r\b\b7\r\x1b", "7~", "~~", 1},
      {"2026", "", "", "2\r29\r\b8\x1b", "2~", "28", 1},  // 29 February, not a leap year
      {"2028", "", "", "2\r29\x1b", "2~", "29", 0},       // a leap year
      {"2000", "", "", "2\r29\x1b", "2~", "29", 0},
      {"2100", "", "", "2\r29\x1b\b\b1\x1b", "2~", "1~", 1},
      {"2026", "", "", "4\r31\x1b\b0\x1b", "4~", "30", 1},
      {"2026", "", "", "4\r0\r\b\x1b", "4~", "~~", 1},  // day 0
      {"2026", "12", "31", "\r\x1b", "12", "31", 0},    // passed through unchanged
      // A date the register held already is refused once its field is left.
      {"2026", "13", "5", "\r\b\b1\r\x1b", "1~", "5~", 1},
      // TAB takes the previous record's date, refused when it is impossible.
      {"2026", "", "", "\t\t\b\b6\x1b", "2~", "6~", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + " " + c.keys);
    rig.m.tones.clear();
    // The record before it holds 2/31 for TAB to take.
    rig.load({rec("100", "2", "31"), rec("101", c.before_month, c.before_day)});
    t.file.year_text = c.year;
    rig.go_to(2);
    rig.m.key(pc::kKeyEnter);  // Number to Month
    for (const char* k = c.keys; *k != 0; ++k) {
      if (*k == '\b') {
        rig.m.key(0x0E08);
      } else {
        rig.m.type(std::string(1, *k));
      }
    }
    run();
    EXPECT_EQ(field(rig, 2, kMonth), c.month);
    EXPECT_EQ(field(rig, 2, kDay), c.day);
    EXPECT_EQ(error_tones(), c.refused);
  }
  // The search template: month 13 and day 40 are searched for as typed.
  rig.m.tones.clear();
  rig.load({rec("101")});
  edit(0, "\r13\r40\x1b");
  EXPECT_EQ(field(rig, 0, kMonth), "13");
  EXPECT_EQ(field(rig, 0, kDay), "40");
  EXPECT_EQ(error_tones(), 0);
}

TEST_F(Editor, MonthAndDayTab) {
  rig.load({rec("101", "1", "31"), rec("102", "12", "5"), rec("103")});
  t.store.area[kMonth.offset] = '7';  // a template left by a search is not a previous record
  edit(1, "\r\t\t\x1b");              // first record: both fields left empty, on to Payee/Note
  EXPECT_EQ(rig.record(1).substr(0, 9), "101~~~~~~");
  edit(3, "\r\t\t\x1b");
  EXPECT_EQ(rig.record(3).substr(0, 9), "103~~125~");
  EXPECT_EQ(error_tones(), 0);
}

TEST_F(Editor, TakeTheDateFromTheComputer) {
  struct Case {
    int month, day;
    const char* stored;
  } cases[] = {
      {3, 7, "3~7~"},
      {12, 25, "1225"},
      {10, 10, "1010"},
  };
  for (const auto& c : cases) {
    rig.m.date = {2026, c.month, c.day};
    rig.load({rec("101", "99", "99")});
    edit(1, "\rcC\x1b");
    EXPECT_EQ(rig.record(1).substr(5, 4), c.stored);
  }
}

TEST_F(Editor, KeyCaseOption) {
  const std::string results[] = {
      rec("1", "", "", "ab Z", "cd", "", "ef"),
      rec("1", "", "", "AB Z", "cd", "", "EF"),
      rec("1", "", "", "ab Z", "CD", "", "ef"),
      rec("1", "", "", "AB Z", "CD", "", "EF"),
  };
  for (uint8_t kc = 0; kc <= 3; ++kc) {
    t.params.working[kParamKeyCase] = kc;
    rig.load({rec("1")});
    edit(1, "\r\r\rab Z\rcd\r\ref\x1b");
    EXPECT_EQ(rig.record(1), results[kc]) << int(kc);
  }
}

TEST_F(Editor, TextFieldsTakeBlankToLowerZ) {
  rig.load({rec("1")});
  rig.go_to(1);
  rig.m.type("\r\r\r");
  for (uint16_t k :
       {0x1A7B /* { */, 0x2B7C /* | */, 0x1B7D /* } */, 0x297E /* ~ */, 0x2004, 0x2000, 0x0F09})
    rig.m.key(k);
  rig.m.type(" z`@\x1b");
  run();
  EXPECT_EQ(field(rig, 1, kPayee).substr(0, 5), " z`@~");
  EXPECT_EQ(error_tones(), 7);
}

TEST_F(Editor, CategoryTab) {
  rig.load({rec("1", "", "", "", "xy")});
  edit(1, "\r\r\r\r\t\x1b");  // refused: no category listed
  EXPECT_EQ(field(rig, 1, kCategory), "xy~");
  EXPECT_EQ(error_tones(), 1);

  t.categories.last_listed = {'A', 'B', ' '};
  edit(1, "\r\r\r\r\t12\x1b");  // TAB, then the Amount
  EXPECT_EQ(field(rig, 1, kCategory), "AB ");
  EXPECT_EQ(field(rig, 1, kAmount), "12.00~~~~~");
}

TEST_F(Editor, MarkReachedOnlyWhenEditingAMarkedRecord) {
  rig.load({rec("101", "", "", "", "", "", "", "X"), rec("102")});
  edit(1, "\r\r\r\r\r\r\r\b5\r\x1b");  // Mark: BACKSPACE and 5 refused
  EXPECT_EQ(field(rig, 1, kMark), "X");
  EXPECT_EQ(error_tones(), 2);

  edit(1, "\r\r\r\r\r\r\re4\x1b");  // «E» erases it and goes to Number
  EXPECT_EQ(field(rig, 1, kMark), "~");
  EXPECT_EQ(field(rig, 1, kNumber), "1014~");

  edit(2, "\r\r\r\r\r\r\r9\x1b");  // no Mark: Memo leads back to Number
  EXPECT_EQ(field(rig, 2, kNumber), "1029~");

  // The template's Mark is never reached.
  rig.t->store.area[kMark.offset] = 'X';
  edit(0, "\r\r\r\r\r\r\r9\x1b");
  EXPECT_EQ(field(rig, 0, kNumber), "9~~~~");
  EXPECT_EQ(field(rig, 0, kMark), "X");
}

TEST_F(Editor, SearchTemplateRefusesTabButTakesTheOtherKeys) {
  rig.load({rec("101", "5", "6")});
  std::memset(t.store.area.data(), 0xFF, kRecordSize);
  edit(0, "\t1\r\tc\t\x1b");  // TAB refused in Number, Month, Day; «C» works in Month
  EXPECT_EQ(error_tones(), 3);
  EXPECT_EQ(rig.record(0).substr(0, 9), "1~~~~9~~~");  // date 1989-09-25 by default
  edit(0, "d\t\x1b");
  EXPECT_EQ(field(rig, 0, kNumber), "DEP~~");
  EXPECT_EQ(error_tones(), 4);
}

// The help entries shown by paging down through a field's table.
struct HelpCase {
  const char* what;
  int record;  // 1 check, 2 deposit, 0 template
  int enters;  // ENTERs to reach the field
  std::vector<std::string_view> shown;
};

TEST_F(Editor, HelpEntriesShownByRecordKindAndMode) {
  const std::string_view esc_record = "       ESCAPE when record is complete and correct       ";
  const std::string_view esc_search = "   ESCAPE when search fields are complete and correct   ";
  const std::string_view enter = "           ENTER to next field of this record           ";
  const std::vector<HelpCase> cases = {
      {"check, Number",
       1,
       0,
       {enter, "             DIGITS to enter a check number             ",
        "  TAB to enter the next sequential number and continue  ",
        "   «D» to enter \"DEP\" and continue onto the next field  "_cp,
        "   «-» to enter \"DM\" and continue onto the next field   "_cp,
        "   «+» to enter \"CM\" and continue onto the next field   "_cp, esc_record, enter}},
      {"template, Number",
       0,
       0,
       {esc_search, enter, "             DIGITS to enter a check number             ",
        "   «D» to enter \"DEP\" and continue onto the next field  "_cp,
        "   «-» to enter \"DM\" and continue onto the next field   "_cp,
        "   «+» to enter \"CM\" and continue onto the next field   "_cp, esc_search}},
      {"template, Month",
       0,
       1,
       {esc_search, enter, "             «C» to take month from computer            "_cp,
        "               DIGITS to specify the month              ", esc_search}},
      {"check, Day",
       1,
       2,
       {enter, "      TAB to copy the day from the previous record      ",
        "             «C» to take day from computer              "_cp,
        "                DIGITS to specify the day               ", esc_record}},
      {"check, Payee",
       1,
       3,
       {enter, "               ANY─TEXT to describe payee               "_cp, esc_record}},
      {"deposit, Note",
       2,
       3,
       {enter, "               ANY─TEXT to describe record              "_cp, esc_record}},
      {"check, Category, no category listed",
       1,
       4,
       {enter, "                  ANY─TEXT for category                 "_cp, esc_record}},
      {"check, Amount",
       1,
       5,
       {enter, "      DIGITS─and─POINT to specify the check amount      "_cp, esc_record}},
      {"deposit, Amount",
       2,
       5,
       {enter, "      DIGITS─and─POINT to specify the record amount     "_cp, esc_record}},
      {"template, Memo",
       0,
       6,
       {esc_search, enter, "                    ANY─TEXT for memo                   "_cp,
        esc_search}},
      {"marked check, Mark",
       3,
       7,
       {"           ENTER to next field of this record           ",
        "                   «E» to erase mark                    "_cp, esc_record, enter}},
  };
  for (const auto& c : cases) {
    rig.load({rec("101"), rec("DEP"), rec("102", "", "", "", "", "", "", "W")});
    std::memset(t.store.area.data(), 0xFF, kRecordSize);
    rig.go_to(c.record);
    for (int i = 0; i < c.enters; ++i) rig.m.key(pc::kKeyEnter);
    for (size_t i = 0; i < c.shown.size(); ++i) rig.m.key(pc::kKeyPageDown);
    rig.m.key(pc::kKeyEscape);
    menu_lines.clear();
    run();
    std::vector<std::string> shown(menu_lines.end() - static_cast<long>(c.shown.size()),
                                   menu_lines.end());
    EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end())) << c.what;
  }
}

TEST_F(Editor, CategoryHelpShowsTheLastListedCategory) {
  rig.load({rec("101")});
  t.categories.last_listed = {'U', 'T', 'L'};
  rig.go_to(1);
  rig.m.type("\r\r\r\r");
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyEnter);  // carries out the TAB entry
  rig.m.type("5\x1b");
  run();
  EXPECT_EQ(menu_lines[menu_lines.size() - 3],
            "                      TAB for \"UTL\"                     ");
  EXPECT_EQ(field(rig, 1, kCategory), "UTL");
  EXPECT_EQ(field(rig, 1, kAmount), "5.00~~~~~~");
}

TEST_F(Editor, EnterOnAShownEntryCarriesOutItsKey) {
  rig.load({rec("123", "", "", "", "", "", "", "P")});
  rig.go_to(1);
  // Number: PAGE UP to the «+» entry, ENTER gives "CM" and Month follows.
  rig.m.key(pc::kKeyPageUp);
  rig.m.key(pc::kKeyEnter);
  // Month: PAGE DOWN past "ENTER to next field" (00h) to TAB: the first record, so empty.
  rig.m.type("7");
  rig.m.key(pc::kKeyPageDown);
  rig.m.key(pc::kKeyEnter);  // key code 00h: the ENTER key itself
  rig.m.type("\r\r\r\r\r");  // Day .. Memo, on to Mark
  rig.m.key(pc::kKeyPageUp);
  rig.m.key(pc::kKeyEnter);                               // «E»: erase mark, to Number
  rig.m.type("9");                                        // a digit replaces "CM"
  for (int i = 0; i < 7; ++i) rig.m.key(pc::kKeyPageUp);  // back round to the ESCAPE entry
  rig.m.key(pc::kKeyEnter);
  run();
  EXPECT_EQ(field(rig, 1, kNumber), "9~~~~");
  EXPECT_EQ(field(rig, 1, kMonth), "7~");
  EXPECT_EQ(field(rig, 1, kMark), "~");
  EXPECT_EQ(error_tones(), 0);
}

}  // namespace
}  // namespace tal

namespace tal {
namespace {

// TAB in Payee/Note completes what is typed to a payee of the register.
TEST_F(Editor, TabCompletesThePayeeAndFillsEmptyFields) {
  const std::vector<std::string> kRegister = {
      rec("101", "1", "2", "Scouts", "CHR", "15.00"),
      rec("102", "1", "4", "Safeway", "FUD", "40.00"),
      rec("DM", "1", "6", "Starbucks", "COF", "4.50"),
      rec("103", "1", "9", "scouts troop 4", "CHR", "20.00"),
  };
  struct Case {
    const char* what;
    std::string record;  // the record edited, at the end
    const char* keys;    // from the Payee/Note field on
    std::string stored;
    int refused;
  };
  const Case cases[] = {
      {"the most recent that begins with it", rec("104", "1", "10"), "sc\t\x1b",
       rec("104", "1", "10", "scouts troop 4", "CHR", "20.00"), 0},
      {"TAB again: the next one", rec("104", "1", "10"), "sc\t\t\x1b",
       rec("104", "1", "10", "Scouts", "CHR", "15.00"), 0},
      {"then back to what was typed, Category and Amount empty again", rec("104", "1", "10"),
       "sc\t\t\t\x1b", rec("104", "1", "10", "sc"), 0},
      {"case ignored, filled fields kept", rec("104", "1", "10", "", "GFT", "25.00"), "ST\t\x1b",
       rec("104", "1", "10", "Starbucks", "GFT", "25.00"), 0},
      {"only Category empty", rec("104", "1", "10", "", "", "9.00"), "sa\t\x1b",
       rec("104", "1", "10", "Safeway", "FUD", "9.00"), 0},
      {"no payee begins with it", rec("104", "1", "10"), "x\t\x1b", rec("104", "1", "10", "x"), 1},
      {"typing after TAB starts again from the text, the fields now filled", rec("104", "1", "10"),
       "sa\t\b\b\b\b\b\b\t\x1b", rec("104", "1", "10", "scouts troop 4", "FUD", "40.00"), 0},
      {"the fields filled go on to be edited", rec("104", "1", "10"), "saf\t\r\b\bUT\x1b",
       rec("104", "1", "10", "Safeway", "FUT", "40.00"), 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records = kRegister;
    records.push_back(c.record);
    rig.load(records);
    rig.m.tones.clear();
    edit(5, std::string("\r\r\r") + c.keys);
    EXPECT_EQ(rig.record(5), c.stored) << c.what;
    EXPECT_EQ(error_tones(), c.refused) << c.what;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.record(k), kRegister[k - 1]) << c.what;
  }
}

TEST_F(Editor, TabInPayeeShowsTheFillsAndRow23NamesIt) {
  rig.load({rec("101", "1", "2", "Scouts", "CHR", "15.00"), rec("102", "1", "3")});
  std::vector<std::string> notices, category_cells;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    notices.push_back(m.row_text(23, 11, 69));
    category_cells.push_back(m.row_text(16, 62, 3));
  };
  rig.go_to(2);
  rig.m.type("\r\r\rs\t\r\x1b");
  edit_record(t);
  ASSERT_EQ(notices.size(), 7u);
  auto padded = [](std::string s) {
    s.resize(69, '\0');
    return s;
  };
  EXPECT_EQ(notices[0], padded("ENTER next field  ESCAPE ends  PAGE UP and PAGE DOWN show help"));
  EXPECT_EQ(notices[3],
            padded("TAB a payee used before  ENTER next  ESCAPE ends  PAGE UP/DOWN help"));
  EXPECT_EQ(category_cells[5], "CHR");  // shown as TAB filled it
  EXPECT_EQ(notices[6], notices[0]);
  // In the search template TAB in Payee/Note is refused.
  rig.m.tones.clear();
  edit(0, "\r\r\rs\t\x1b");
  EXPECT_EQ(error_tones(), 1);
  EXPECT_EQ(field(rig, 0, kPayee), "s" + std::string(26, '~'));
}

// Refusals in words, fields the program filled, Ctrl-U, TAB across the
// year.
constexpr int kRow23 = 23;
constexpr uint16_t kCtrlU = 0x1615;

// Each refused key of each field: its words stand on row 23 at the next key
// wait, one error tone sounds, and the key after it puts the notice back.
TEST_F(Editor, EveryRefusedKeySaysWhyOnRow23UntilTheNextKey) {
  const struct Case {
    const char* what;
    std::string record;
    std::string keys;  // the last one is refused
    std::string words;
    std::string then = "\x1b";
  } cases[] = {
      {"number: a letter", rec(""), "x", "ONLY DIGITS, TAB, D, - OR +"},
      {"number: a sixth digit", rec(""), "123456", "NUMBER IS FULL"},
      {"number: backspace on nothing", rec(""), "\b", "NOTHING TO ERASE"},
      {"number: backspace in DEP", rec("DEP"), "\b", "DEP, DM AND CM ARE ERASED WHOLE: CTRL-U"},
      {"month: a letter", rec("1"), "\rx", "ONLY DIGITS, TAB OR C"},
      {"month: a third digit", rec("1"), "\r123", "MONTH IS FULL"},
      {"month: no such month", rec("1"), "\r13\r", "NO SUCH MONTH", "\b\b\x1b"},
      {"day: no such day", rec("1", "2"), "\r\r30\r", "NO SUCH DAY IN THAT MONTH", "\b\b\x1b"},
      {"payee: a brace", rec("1"), "\r\r\r{", "NOT A CHARACTER THIS FIELD TAKES"},
      {"payee full", rec("1"), "\r\r\r" + std::string(28, 'a'), "PAYEE IS FULL"},
      {"note full", rec("DEP"), "\r\r\r" + std::string(28, 'a'), "NOTE IS FULL"},
      {"payee: TAB finds none", rec("1"), "\r\r\rPug\t", "NO PAYEE BEGINS WITH PUG"},
      {"category: TAB before T", rec("1"), "\r\r\r\r\t", "NO CATEGORY LISTED YET: T LISTS THEM"},
      {"amount: a letter", rec("1"), "\r\r\r\r\rx", "ONLY DIGITS AND ONE POINT"},
      {"amount: a second point", rec("1"), "\r\r\r\r\r1..", "ONLY DIGITS AND ONE POINT"},
      {"amount: a third decimal", rec("1"), "\r\r\r\r\r1.005", "ONLY TWO DIGITS AFTER THE POINT"},
      {"amount: a leading zero", rec("1"), "\r\r\r\r\r0", "BELOW ONE BEGINS WITH THE POINT"},
      {"amount full", rec("1"), "\r\r\r\r\r12345678901", "AMOUNT IS FULL"},
      {"amount: minus", rec("1"), "\r\r\r\r\r-",
       "NO MINUS: MONEY IN IS A DEP OR CM, MONEY OUT A CHECK OR DM"},
      {"memo full", rec("1"), "\r\r\r\r\r\r" + std::string(18, 'm'), "MEMO IS FULL"},
      {"mark: a letter", rec("1", "", "", "", "", "", "", "P"), "\r\r\r\r\r\r\rx",
       "ONLY ENTER, ESCAPE OR E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.tones.clear();
    said.clear();
    rig.load({c.record});
    edit(1, c.keys + c.then);
    const size_t after = c.keys.size();  // the wait after the refused key
    ASSERT_GT(said.size(), after);
    EXPECT_EQ(said[after], c.words);
    EXPECT_EQ(error_tones(), 1);
    EXPECT_EQ(rig.m.flashes, 0);  // the tone is heard
    // Before the refused key row 23 held the editor's notice; the next key put it back.
    EXPECT_NE(said[after - 1], c.words);
    EXPECT_EQ(rig.row(kRow23).find(c.words), std::string::npos);
    EXPECT_NE(rig.row(kRow23).find("ESCAPE"), std::string::npos);
  }
}

// With the sound off the screen flashes for each refused key; the tones
// asked of the speaker are the same as with the sound on.
TEST_F(Editor, WithTheSoundOffARefusalAlsoFlashes) {
  const struct Case {
    const char* what;
    bool sound_on;
    uint8_t tone_setting;
    int flashes;
  } cases[] = {
      {"sound on", true, 3, 0},
      {"sound off", false, 3, 2},
      {"error tones off (/TC:1)", true, 1, 2},
  };
  std::vector<pc::Tone> heard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.tones.clear();
    rig.m.flashes = 0;
    rig.m.sound_on = c.sound_on;
    t.params.working[kParamTone] = c.tone_setting;
    rig.load({rec("")});
    edit(1, "xy1\x1b");
    EXPECT_EQ(rig.m.flashes, c.flashes);
    EXPECT_EQ(field(rig, 1, kNumber), "1~~~~");
    if (c.tone_setting == 3) {
      if (heard.empty()) heard = rig.m.tones;
      EXPECT_EQ(rig.m.tones, heard);
      EXPECT_EQ(error_tones(), 2);
    }
  }
}

// A field TAB filled from the payee's record: the first character typed
// replaces it whole, ENTER keeps it, BACKSPACE edits it, a refused key
// leaves it filled; a field the user typed is typed on.
TEST_F(Editor, AFieldTheProgramFilledIsReplacedByTyping) {
  const struct Case {
    const char* what;
    std::string keys;  // from the Payee field of the new check
    std::string category, amount;
  } cases[] = {
      {"a new amount", "El\t\r\r156.02\x1b", "UTL", "156.02~~~~"},
      {"ENTER keeps both", "El\t\r\r\x1b", "UTL", "142.37~~~~"},
      {"BACKSPACE edits", "El\t\r\r\b\b99\x1b", "UTL", "142.99~~~~"},
      {"a new category", "El\t\rhse\r\x1b", "hse", "142.37~~~~"},
      {"a refused minus, then digits", "El\t\r\r-5\x1b", "UTL", "5.00~~~~~~"},
      {"a point first", "El\t\r\r.5\x1b", "UTL", ".50~~~~~~~"},
      {"Ctrl-U empties it", "El\t\r\r\x15\x1b", "UTL", "~~~~~~~~~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load({rec("100", "1", "5", "Electric Co", "UTL", "142.37"), rec("101", "2", "5")});
    rig.go_to(2);
    rig.m.type("\r\r\r");
    for (char k : c.keys) {
      if (k == '\x15')
        rig.m.key(kCtrlU);
      else
        rig.m.type(std::string(1, k));
    }
    run();
    EXPECT_EQ(field(rig, 2, kPayee).substr(0, 11), "Electric Co");
    EXPECT_EQ(field(rig, 2, kCategory), c.category);
    EXPECT_EQ(field(rig, 2, kAmount), c.amount);
  }
}

TEST_F(Editor, WhatTheUserTypedIsTypedOn) {
  rig.load({rec("")});
  // Around every field back to the Payee, then one more letter.
  edit(1, "7\r\r\rAbc\r\r12\r\r\r\r\rd\x1b");
  EXPECT_EQ(field(rig, 1, kPayee).substr(0, 5), "Abcd~");
  EXPECT_EQ(field(rig, 1, kAmount), "12.00~~~~~");
}

// Ctrl-U empties the field the cursor is in, whatever it holds.
TEST_F(Editor, CtrlUEmptiesTheField) {
  const struct Case {
    const char* what;
    std::string record;
    std::string before;  // the keys to the field
    std::string after;   // typed after Ctrl-U
    Field f;
    std::string saved;
  } cases[] = {
      {"a bank's payee", rec("DM", "3", "1", "POS PURCHASE 0442 SUPERMKT"), "\r\r\r", "Grocer",
       kPayee, "Grocer~~~~~~~~~~~~~~~~~~~~~"},
      {"DEP in Number", rec("DEP"), "", "12", kNumber, "12~~~"},
      {"an amount", rec("1", "", "", "", "", "45.20"), "\r\r\r\r\r", "1.5", kAmount, "1.50~~~~~~"},
      {"the memo", rec("1", "", "", "", "", "", "Old memo"), "\r\r\r\r\r\r", "", kMemo,
       std::string(17, '~')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.tones.clear();
    rig.load({c.record});
    rig.go_to(1);
    rig.m.type(c.before);
    rig.m.key(kCtrlU);
    rig.m.type(c.after + "\x1b");
    run();
    EXPECT_EQ(field(rig, 1, c.f), c.saved);
    EXPECT_EQ(error_tones(), 0);
  }
}

// TAB in Payee/Note: this register's payees, then last year's beside it
// that this one does not have, then what was typed.
TEST_F(Editor, TabCompletesFromLastYearsRegisterToo) {
  t.file.file_name = "CHECKS.26";
  t.file.year_text = "2026";
  rig.m.disk->put("/work/CHECKS.25", rec("1201", "12", "1", "Rent Co", "RNT", "900.00") +
                                         rec("1202", "12", "3", "Renfrew Farm", "FOD", "31.50") +
                                         rec("1203", "12", "9", "Water Dept", "UTL", "20.00"));
  const struct Case {
    const char* what;
    std::vector<std::string> records;  // the new check is the last
    std::string keys;
    std::string payee, category, amount;
  } cases[] = {
      {"January's first check",
       {rec("1204", "1", "2")},
       "Wat\t\x1b",
       "Water Dept",
       "UTL",
       "20.00~~~~~"},
      {"this year's first",
       {rec("1204", "1", "2", "Rent Co", "RNT", "950.00"), rec("1205", "2")},
       "ren\t\x1b",
       "Rent Co",
       "RNT",
       "950.00~~~~"},
      {"then last year's",
       {rec("1204", "1", "2", "Rent Co", "RNT", "950.00"), rec("1205", "2")},
       "ren\t\t\x1b",
       "Renfrew Farm",
       "FOD",
       "31.50~~~~~"},
      {"then what was typed",
       {rec("1204", "1", "2", "Rent Co", "RNT", "950.00"), rec("1205", "2")},
       "ren\t\t\t\x1b",
       "ren",
       "~~~",
       "~~~~~~~~~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.editor.last_year.reset();
    rig.load(c.records);
    edit(static_cast<int>(c.records.size()), "\r\r\r" + c.keys);
    const int k = static_cast<int>(c.records.size());
    std::string payee = c.payee;
    payee.resize(kPayee.width, '~');
    EXPECT_EQ(field(rig, k, kPayee), payee);
    EXPECT_EQ(field(rig, k, kCategory), c.category);
    EXPECT_EQ(field(rig, k, kAmount), c.amount);
  }
}

}  // namespace
}  // namespace tal
