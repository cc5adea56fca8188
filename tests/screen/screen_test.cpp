/*
 * Checks how text, frames, attributes and the cursor reach the screen, against a machine held in
 * memory. The fixture's Rig supplies that machine and the Tal object working on it. A test sets
 * equipment, parameters or attributes first, calls the screen functions, and then reads cells,
 * cursor position and cursor shape back through the Rig. Cells are often filled beforehand with a
 * known character and attribute, so that a write outside the intended range shows.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "support/pos_print.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::operator""_cp;
using test::Rig;

// Members are initialised in declaration order, so t has to stay below rig, whose object it refers
// to.
struct Screen : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  void large_print(bool on) { t.params.working[kParamLargePrint] = on ? 1 : 0; }
};

TEST_F(Screen, MonochromeEquipmentIgnoresTheColourValues) {
  rig.m.equipment = pc::kEquipmentMonochrome;
  rig.m.shape = 0x0B0C;
  // Taken as colours, 9 on 0 would give 0x09 and 0x10; the 0x07 and 0x70 expected below show that
  // both values were ignored.
  t.params.working[kParamForeground] = 9;
  t.params.working[kParamBackground] = 0;
  select_screen(t);
  EXPECT_EQ(t.screen.segment, &rig.m.adapter);
  EXPECT_TRUE(monochrome_segment(t));
  EXPECT_EQ(t.screen.normal, 0x07);
  EXPECT_EQ(t.screen.highlight, 0x70);
  EXPECT_EQ(t.screen.editing_shape, 0x030A);
  EXPECT_EQ(t.screen.startup_shape, 0x0B0C);
}

TEST_F(Screen, ColourAttributesComeFromTheColourValues) {
  struct Case {
    uint16_t equipment;
    uint8_t fg, bg, normal, highlight;
  };
  // Any equipment setting but both video bits set is a colour adapter.
  for (Case c : {Case{pc::kEquipmentColour, 7, 1, 0x17, 0x71}, Case{0x0010, 9, 0, 0x09, 0x10},
                 Case{0x0000, 14, 3, 0x3E, 0x63}}) {
    Rig r;
    r.m.equipment = c.equipment;
    r.t->params.working[kParamForeground] = c.fg;
    r.t->params.working[kParamBackground] = c.bg;
    select_screen(*r.t);
    EXPECT_FALSE(monochrome_segment(*r.t));
    // The normal attribute is the background times 16 plus the foreground. The highlight swaps the
    // two and keeps only the low three bits of the foreground: 14 on 3 gives 0x3E, then 14 & 7 = 6
    // gives 0x63.
    EXPECT_EQ(r.t->screen.normal, c.normal) << int(c.fg) << " on " << int(c.bg);
    EXPECT_EQ(r.t->screen.highlight, c.highlight) << int(c.fg) << " on " << int(c.bg);
    EXPECT_EQ(r.t->screen.editing_shape, 0x0206);
  }
}

TEST_F(Screen, DriverBufferOnAMonochromeAdapterIsNotTheMonochromeSegment) {
  rig.m.equipment = pc::kEquipmentMonochrome;
  select_screen(t);
  // The equipment still says monochrome here, so the answer has to depend on where the segment
  // points.
  t.screen.segment = &rig.m.driver_buffer;
  EXPECT_FALSE(monochrome_segment(t));
}

TEST_F(Screen, PutTextWritesFieldRunsAndKeepsAttributes) {
  t.screen.highlight = 0x71;
  for (int c = 0; c < 30; ++c) cell_at(t, {14, c}) = {'x', 0x17};
  // The byte 0x0A is the length of a field run, not a character. Seven characters fill columns 2
  // to 8, then ten cells of 0x00 in the highlight fill 9 to 18, which leaves the position at 19.
  Pos after = put_text(t, "Amount \x0A", {14, 2});
  EXPECT_EQ(after, (Pos{14, 19}));
  EXPECT_EQ(rig.row(14, 2, 7), "Amount ");
  for (int c = 2; c < 9; ++c) EXPECT_EQ(rig.cell(14, c).attr, 0x17);
  for (int c = 9; c < 19; ++c) EXPECT_EQ(rig.cell(14, c), (pc::Cell{0x00, 0x71})) << c;
  EXPECT_EQ(rig.cell(14, 19), (pc::Cell{'x', 0x17}));
}

TEST_F(Screen, PutTextTranslatesTildeAndBraceAndStopsAtTheEndMark) {
  Pos after = put_text(t, "a~b{c$def", {3, 0});
  EXPECT_EQ(after, (Pos{3, 5}));
  EXPECT_EQ(rig.row(3, 0, 6),
            "a\x07"
            "b\x11"
            "c ");
  // The explicit length of 5 keeps the zero byte and "ij" in the view; the zero byte then ends the
  // text just as "$" does.
  after = put_text(t, std::string_view("gh\0ij", 5), {4, 0});
  EXPECT_EQ(after, (Pos{4, 2}));
  EXPECT_EQ(rig.row(4, 0, 3), "gh ");
}

TEST_F(Screen, PutTextWrapsToTheNextRow) {
  Pos after = put_text(t, "ABCD", {5, 78});
  EXPECT_EQ(after, (Pos{6, 2}));
  EXPECT_EQ(rig.row(5, 78, 2), "AB");
  EXPECT_EQ(rig.row(6, 0, 2), "CD");
  // Past the last cell nothing is written.
  after = put_text(t, "XYZ", {24, 79});
  // The position still counts the characters that were not written: 79 + 3 = 82, which is column 2
  // of the row after 24.
  EXPECT_EQ(after, (Pos{25, 2}));
  EXPECT_EQ(rig.cell(24, 79).ch, 'X');
}

TEST_F(Screen, CentringDropsTheFraction) {
  // On 80 columns, (80 - 34) / 2 is 23, and (80 - 35) / 2 is 22.5, cut to 22.
  for (auto [len, col] : {std::pair{34, 23}, std::pair{35, 22}}) {
    std::string text(static_cast<size_t>(len), 'M');
    text += "$";
    // Centring takes only the row from the cursor; column 3 has no influence on where the text
    // starts.
    set_cursor(t, {7, 3});
    show_message(t, text, true, 0, false);
    EXPECT_EQ(rig.cell(7, col).ch, 'M') << len;
    EXPECT_EQ(rig.cell(7, col - 1).ch, ' ') << len;
    EXPECT_EQ(rig.m.cursor_row, 7);
    EXPECT_EQ(rig.m.cursor_col, col + len);
  }
}

TEST_F(Screen, MessagesAreNotTranslatedAndKeepTheAttribute) {
  cell_at(t, {2, 1}) = {' ', 0x4E};
  set_cursor(t, {2, 0});
  show_message(t, "~{ a$", false, 0, false);
  EXPECT_EQ(rig.row(2, 0, 4), "~{ a");
  EXPECT_EQ(rig.cell(2, 1).attr, 0x4E);
}

TEST_F(Screen, WithoutLargePrintPlacementAndWaitHaveNoEffect) {
  large_print(false);
  set_cursor(t, {16, 14});
  // No key is queued: a wait would end the script.
  show_message(t, " Your closing checkbook balance is 69.75$", true, 3, true);
  // The text has 40 characters, so it starts at column 20 and the cursor ends just behind it at
  // 60, in spite of placement 3.
  EXPECT_EQ(rig.m.cursor_row, 16);
  EXPECT_EQ(rig.m.cursor_col, 60);
  EXPECT_EQ(rig.row(16, 20, 40), " Your closing checkbook balance is 69.75");
}

TEST_F(Screen, WithLargePrintTheCursorRestsOnAMarkAndTheKeyStays) {
  large_print(true);
  rig.m.key('x');
  set_cursor(t, {16, 14});
  show_message(t, " Your closing checkbook balance is 69.75$", true, 3, true);
  EXPECT_EQ(rig.row(16, 20, 40), " Your closing checkbook balance is 69.75");
  EXPECT_EQ(rig.m.cursor_row, 16);
  EXPECT_EQ(rig.m.cursor_col, 54);  // the blank before "69.75"
  // The wait only needs a key to be there; it does not take it from the queue, so the next read
  // still gets it.
  EXPECT_EQ(rig.m.keys.size(), 1u);
  EXPECT_EQ(t.screen.marks[0], (Pos{16, 20}));
  EXPECT_EQ(t.screen.marks[1], (Pos{16, 25}));  // after "Your"
  EXPECT_EQ(t.screen.marks[2], (Pos{16, 54}));
  EXPECT_EQ(t.screen.marks[3], (Pos{16, 59}));
}

TEST_F(Screen, LargePrintPlacements) {
  large_print(true);
  struct Case {
    int placement;
    Pos cursor;
  };
  // The text covers columns 12 to 30.
  for (Case c :
       {Case{0, {9, 31}}, Case{1, {9, 12}}, Case{2, {9, 18}}, Case{3, {9, 25}}, Case{4, {9, 30}}}) {
    set_cursor(t, {9, 12});
    // Blanks at both ends of the text are passed over when the marks are found. Placement 2 is the
    // blank after "MAIN", 12 + 6 = 18, and placement 3 the blank before "ABC", 12 + 13 = 25.
    // Placement 0 leaves the cursor behind the text.
    show_message(t, "  MAIN MENU X ABC  $", false, c.placement, false);
    EXPECT_EQ(get_cursor(t), c.cursor) << c.placement;
  }
}

TEST_F(Screen, LargePrintWaitBlocksUntilAKeyArrives) {
  large_print(true);
  set_cursor(t, {9, 12});
  EXPECT_THROW(show_message(t, " A B $", false, 2, true), pc::ScriptEnded);
  // Without a placement there is no wait.
  set_cursor(t, {9, 12});
  show_message(t, " A B $", false, 0, true);
}

TEST_F(Screen, RecolourLeavesOtherAttributesAlone) {
  t.screen.normal = 0x17;
  t.screen.highlight = 0x71;
  cell_at(t, {0, 0}) = {'a', 0x17};
  cell_at(t, {0, 1}) = {'b', 0x71};
  cell_at(t, {0, 2}) = {'c', 0x0F};
  t.params.working[kParamForeground] = 13;
  t.params.working[kParamBackground] = 3;
  // The new attributes must be in place before the recolouring, which gets the old pair as
  // arguments and replaces it with the pair now in t.screen. 13 on 3 gives 0x3D and, with 13 & 7 =
  // 5, 0x53.
  derive_attributes(t.screen, param(t, kParamForeground), param(t, kParamBackground));
  recolour_screen(t, 0x17, 0x71);
  EXPECT_EQ(rig.cell(0, 0), (pc::Cell{'a', 0x3D}));
  EXPECT_EQ(rig.cell(0, 1), (pc::Cell{'b', 0x53}));
  EXPECT_EQ(rig.cell(0, 2), (pc::Cell{'c', 0x0F}));
}

TEST_F(Screen, FramesAndTheFormBox) {
  t.screen.normal = 0x17;
  // The 0x00 cells in 0x0F make the cells just outside the frame and the box tell whether drawing
  // went too far.
  clear_screen(t, 0x00, 0x0F);
  draw_frame(t, {8, 10}, 60, 3);
  auto line = [](std::string_view l, std::string_view m, std::string_view r) {
    std::string s(l);
    for (int i = 0; i < 58; ++i) s += m;
    return s + std::string(r);
  };
  EXPECT_EQ(rig.row(8, 10, 60), line("╔"_cp, "═"_cp, "╗"_cp));
  EXPECT_EQ(rig.row(9, 10, 60), line("║"_cp, " ", "║"_cp));
  EXPECT_EQ(rig.row(10, 10, 60), line("╚"_cp, "═"_cp, "╝"_cp));
  for (int c = 10; c < 70; ++c) EXPECT_EQ(rig.cell(9, c).attr, 0x17);
  EXPECT_EQ(rig.cell(9, 9), (pc::Cell{0x00, 0x0F}));
  EXPECT_EQ(rig.cell(9, 70), (pc::Cell{0x00, 0x0F}));

  // A leftover inside the box area shows that drawing the box also blanks its interior and resets
  // the attribute there.
  cell_at(t, {16, 30}) = {'Z', 0x71};
  draw_form_box(t);
  EXPECT_EQ(rig.cell(12, 10).ch, 0xC9);
  EXPECT_EQ(rig.cell(12, 69).ch, 0xBB);
  EXPECT_EQ(rig.cell(20, 10).ch, 0xC8);
  EXPECT_EQ(rig.cell(20, 69).ch, 0xBC);
  EXPECT_EQ(rig.cell(16, 10).ch, 0xBA);
  EXPECT_EQ(rig.cell(16, 30), (pc::Cell{' ', 0x17}));
  EXPECT_EQ(rig.cell(21, 10), (pc::Cell{0x00, 0x0F}));
}

TEST_F(Screen, CellUnderTheCursor) {
  for (bool lp : {false, true}) {
    large_print(lp);
    cell_at(t, {18, 64}) = {0x00, 0x71};
    set_cursor(t, {18, 64});
    put_char(t, 'X');
    EXPECT_EQ(read_cell(t), (pc::Cell{'X', 0x71}));
    EXPECT_EQ(get_cursor(t), (Pos{18, 64}));
  }
}

TEST_F(Screen, CursorShapesAndTheSavedSlot) {
  t.screen.menu_shape = pc::kShapeHidden;
  t.screen.editing_shape = 0x0206;
  set_cursor(t, {3, 4});
  cursor_editing(t);
  // The slot holds position and shape together, so it is filled before both are changed.
  save_cursor(t);
  set_cursor(t, {9, 12});
  cursor_menu(t);
  EXPECT_EQ(rig.m.shape, 0x2000);
  restore_cursor(t);
  EXPECT_EQ(get_cursor(t), (Pos{3, 4}));
  EXPECT_EQ(rig.m.shape, 0x0206);
}

}  // namespace
}  // namespace tal
