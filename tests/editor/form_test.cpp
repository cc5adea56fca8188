/*
 * Drives the entry form on the test rig and reads back screen cells, attributes, the cursor and
 * record text. The fixture draws the box once, and the tests redraw it or show records over it.
 * The field tests follow one path: the cursor is set to a field's first column, show_field takes
 * start, end and insertion point from there, field_put and field_erase move that point, and
 * field_store copies the cells back to the record. That state lives in t.form.field, so show_field
 * has to come first.
 */
#include "editor/form.h"

#include <gtest/gtest.h>

#include "support/pos_print.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

struct Form : ::testing::Test {
  Rig rig;
  // Members are built in declaration order, so rig has to stand above t, which refers to what
  // rig.t points at.
  Tal& t = *rig.t;
  Form() {
    select_screen(t);  // normal 17h, highlight 71h
    draw_form_box(t);
  }
  // The characters of a form row, FFh and 00h shown as "_" and ".".
  std::string cells(int row, int col, int len) {
    std::string s = rig.row(row, col, len);
    // A real point also reads as ".", so the one in "45.20" is text while the dots of a redrawn
    // field are 00h cells.
    for (char& c : s) {
      if (c == '\xFF') c = '_';
      if (c == '\0') c = '.';
    }
    return s;
  }
};

// Columns 10 to 69 of a form row: blanks with the given texts at their columns.
std::string row_of(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string s(60, ' ');
  // Column 10 is index 0 and column 69 is index 59. A text replaces as many blanks as it is long,
  // so the row keeps its 60 characters if no text runs past column 69.
  for (auto [col, text] : parts) s.replace(static_cast<size_t>(col - 10), text.size(), text);
  return s;
}

TEST_F(Form, RedrawWritesLabelsAndBlankHighlightedFields) {
  redraw_form(t);
  EXPECT_EQ(
      cells(14, 10, 60),
      row_of({{10, "\xBA"}, {14, "Number ....."}, {50, "Month .."}, {59, "Day .."}, {69, "\xBA"}}));
  EXPECT_EQ(cells(16, 10, 60),
            row_of({{10, "\xBA"}, {21, std::string(27, '.')}, {53, "Category ..."}, {69, "\xBA"}}));
  EXPECT_EQ(cells(18, 10, 60), row_of({{10, "\xBA"},
                                       {14, "Amount .........."},
                                       {34, "Memo ................."},
                                       {59, "Mark ."},
                                       {69, "\xBA"}}));
  // These are the first and last columns of number (21 to 25), month (56, 57) and day (63, 64);
  // the next line checks the columns just outside them.
  for (int c : {21, 25, 56, 57, 63, 64}) EXPECT_EQ(rig.cell(14, c).attr, 0x71) << c;
  for (int c : {20, 26, 55, 58, 62, 65}) EXPECT_EQ(rig.cell(14, c).attr, 0x17) << c;
  for (int c : {21, 47, 62, 64}) EXPECT_EQ(rig.cell(16, c).attr, 0x71) << c;
  for (int c : {21, 30, 39, 55, 64}) EXPECT_EQ(rig.cell(18, c).attr, 0x71) << c;
  EXPECT_EQ(rig.cell(18, 65).attr, 0x17);
}

TEST_F(Form, RedrawFlagDrawsTheBoxAgain) {
  // The eleven characters fill columns 50 to 60, and no label covers 50 to 52, so those come back
  // blank if the box itself is drawn again.
  put_text(t, "STATUS TEXT", {16, 50});
  t.form.redraw_flag = true;
  redraw_form(t);
  EXPECT_FALSE(t.form.redraw_flag);
  EXPECT_EQ(cells(16, 62, 5), "...  ");
  EXPECT_EQ(cells(16, 50, 3), "   ");
  // Without the flag the box is not drawn: text outside the labels stays.
  put_text(t, "Z", {17, 40});
  redraw_form(t);
  EXPECT_EQ(cells(17, 40, 1), "Z");
}

TEST_F(Form, ShowRecordWritesLabelsAndFields) {
  rig.load({rec("101", "4", "9", "ELECTRIC CO", "UTL", "45.20", "APRIL", "X")});
  show_record(t);
  // Unlike after a bare redraw, FFh fills the unused rest of a field: "101" in five positions
  // gives "101__".
  EXPECT_EQ(
      cells(14, 10, 60),
      row_of(
          {{10, "\xBA"}, {13, " Number 101__"}, {49, " Month 4_"}, {58, " Day 9_"}, {69, "\xBA"}}));
  EXPECT_EQ(cells(16, 10, 60), row_of({{10, "\xBA"},
                                       {13, " Payee  ELECTRIC CO________________"},
                                       {52, " Category UTL"},
                                       {69, "\xBA"}}));
  EXPECT_EQ(cells(18, 10, 60), row_of({{10, "\xBA"},
                                       {13, " Amount 45.20_____"},
                                       {33, " Memo APRIL____________"},
                                       {58, " Mark X"},
                                       {69, "\xBA"}}));
  EXPECT_EQ(rig.cell(18, 64).attr, 0x71);
  EXPECT_EQ(rig.cell(18, 63).attr, 0x17);
  EXPECT_EQ(rig.cell(16, 13).attr, 0x17);
}

TEST_F(Form, PayeeOrNoteByRecordKind) {
  struct Case {
    const char* number;
    const char* label;
  };
  // The first character decides: a digit, even a lone "0", gives Payee; an empty number gives
  // Note, and so does "A12", whose digits come later.
  for (Case c : {Case{"123", " Payee  "}, Case{"0", " Payee  "}, Case{"DEP", " Note   "},
                 Case{"DM", " Note   "}, Case{"CM", " Note   "}, Case{"", " Note   "},
                 Case{"A12", " Note   "}}) {
    rig.load({rec(c.number)});
    show_record(t);
    EXPECT_EQ(rig.row(16, 13, 8), c.label) << c.number;
  }
}

TEST_F(Form, EmptyMarkKeepsTheRedrawnCell) {
  for (const char* mark : {"", "X", "W", "P"}) {
    rig.load({rec("101", "", "", "", "", "", "", mark)});
    t.form.redraw_flag = true;
    show_record(t);
    // An empty mark leaves the 00h of the redraw in column 64, read as ".", where other fields
    // show FFh for an empty position.
    std::string want = *mark ? std::string(" Mark ") + mark : std::string("Mark .");
    EXPECT_EQ(cells(18, 58, 7), (*mark ? want : " " + want)) << mark;
  }
}

TEST_F(Form, LargePrintCursorRestsInFrontOfPayee) {
  rig.load({rec("101")});
  show_record(t);
  EXPECT_NE(get_cursor(t), (Pos{16, 20}));
  t.params.working[kParamLargePrint] = 1;
  show_record(t);
  // Payee starts at column 21, so this is the blank between label and field.
  EXPECT_EQ(get_cursor(t), (Pos{16, 20}));
}

TEST_F(Form, SetMarkStoresAndShowsIt) {
  rig.load({rec("101")});
  show_record(t);
  set_mark(t, 'W');
  EXPECT_EQ(rig.record(1)[66], 'W');
  EXPECT_EQ(rig.row(18, 58, 7), " Mark W");
}

TEST_F(Form, ShowFieldCountsDecimalsAndPlacesTheInsertionPoint) {
  struct Case {
    const char* amount;
    uint8_t decimals;
    int insertion_col;
  };
  // The count includes the point: "123.45" gives 3, "123." gives 1, "123" gives 0. The insertion
  // column is 21 plus the text length, so "1234567.89" fills all ten positions and lands on 31,
  // one past the last cell and equal to end.
  for (Case c : {Case{"123.45", 3, 27}, Case{"123.", 1, 25}, Case{"123", 0, 24}, Case{"", 0, 21},
                 Case{"1234567.89", 3, 31}}) {
    rig.load({rec("101", "", "", "", "", c.amount)});
    redraw_form(t);
    set_cursor(t, {18, 21});
    EXPECT_EQ(show_field(t, kAmount.offset, kAmount.width), c.decimals) << c.amount;
    EXPECT_EQ(t.form.field.insertion, (Pos{18, c.insertion_col})) << c.amount;
    EXPECT_EQ(get_cursor(t), (Pos{18, c.insertion_col})) << c.amount;
    EXPECT_EQ(t.form.field.start, (Pos{18, 21}));
    EXPECT_EQ(t.form.field.end, (Pos{18, 31}));
  }
}

TEST_F(Form, StoreAfterShowLeavesTheRecordUnchanged) {
  std::string r = rec("101", "4", "9", "X", "", "12.50");
  rig.load({r});
  show_record(t);
  set_cursor(t, {18, 21});
  show_field(t, kAmount.offset, kAmount.width);
  // The FFh cells after "12.50" have to return as empty positions for the texts to be equal.
  field_store(t);
  EXPECT_EQ(rig.record(1), r);
}

TEST_F(Form, PutEraseAndPeek) {
  rig.load({rec("101", "", "", "", "", "", "", "")});
  redraw_form(t);
  set_cursor(t, {14, 56});
  show_field(t, kMonth.offset, kMonth.width);
  // The peek looks at the character before the insertion point, so an empty field has none to show
  // and none to erase.
  EXPECT_TRUE(field_peek(t).at_start);
  EXPECT_FALSE(field_erase(t));
  EXPECT_TRUE(field_put(t, '1'));
  Peek p = field_peek(t);
  EXPECT_FALSE(p.at_start);
  EXPECT_EQ(p.ch, '1');
  EXPECT_TRUE(p.digit);
  EXPECT_EQ(get_cursor(t), (Pos{14, 57}));
  // A letter is taken even in the month field; the digit flag of the peek tells the two kinds
  // apart.
  EXPECT_TRUE(field_put(t, 'a'));
  EXPECT_FALSE(field_peek(t).digit);
  // Full: nothing changes.
  EXPECT_FALSE(field_put(t, '2'));
  EXPECT_EQ(cells(14, 55, 4), " 1a ");
  EXPECT_EQ(t.form.field.insertion, (Pos{14, 58}));
  EXPECT_TRUE(field_erase(t));
  EXPECT_EQ(get_cursor(t), (Pos{14, 57}));
  EXPECT_EQ(cells(14, 56, 2), "1_");
  field_store(t);
  // Month begins at byte 5, after the five number positions, and the erased cell is stored as "~".
  EXPECT_EQ(rig.record(1).substr(5, 2), "1~");
  EXPECT_EQ(rig.cell(14, 57).attr, 0x71);
}

}  // namespace
}  // namespace tal
