/*
 * Writes characters and attributes straight into the cell buffer that ScreenState points to, and
 * moves the cursor through the machine layer. That pointer starts null, so select_screen has to
 * run before anything draws; it also sets the attributes and cursor shapes used later. With large
 * print off, show_message, read_cell and put_char work on the adapter's own buffer instead. A
 * message on row 23 is a pair of calls: say_until_key saves the covered characters and clear_said
 * puts them back.
 */
#include "screen/screen.h"

#include <algorithm>

#include "app/tal.h"
#include "pc/cp437.h"

namespace tal {

using pc::operator""_cp;

namespace {

constexpr uint8_t kMonoNormal = 0x07;
constexpr uint8_t kMonoHighlight = 0x70;
constexpr uint16_t kMonoEditingShape = 0x030A;
constexpr uint16_t kColourEditingShape = 0x0206;

// The box covers rows 12 to 20 and columns 10 to 69.
constexpr Pos kFormBoxCorner{12, 10};
constexpr int kFormBoxWidth = 60;
constexpr int kFormBoxHeight = 9;

// Cells are addressed by their index 80 * row + column, so that a text
// running past column 79 goes on at column 0 of the next row.
int offset_of(Pos p) {
  return p.row * pc::kCols + p.col;
}
// Offset 165 gives row 2, column 5. Offset 2000, just past the last cell, gives row 25, column 0;
// nothing here clamps it.
Pos pos_of(int offset) {
  return {offset / pc::kCols, offset % pc::kCols};
}
bool on_screen(int offset) {
  return offset >= 0 && offset < pc::kCells;
}

pc::ScreenBuffer& segment(Tal& t) {
  return *t.screen.segment;
}

// Writes the character byte only; the cell keeps its attribute. Cells
// beyond the last row are not there and are not written.
void put_char_at(pc::ScreenBuffer& b, int offset, uint8_t ch) {
  if (on_screen(offset)) b[offset].ch = ch;
}

// Cells off the screen read as blanks, so a scan that starts beyond the last row steps back onto
// the screen.
uint8_t char_at(pc::ScreenBuffer& b, int offset) {
  return on_screen(offset) ? b[offset].ch : uint8_t{' '};
}

bool large_print(const Tal& t) {
  return param(t, kParamLargePrint) != 0;
}

// The message marks, scanned on the screen itself. The scans stop at the
// edges of the screen, so a message without blanks cannot run them away.
void find_marks(Tal& t, int first, int last) {
  pc::ScreenBuffer& b = segment(t);
  // For "PRESS ANY KEY" written at offset 0, last is 12 and this scan stops at 9, the blank before
  // KEY; the forward scan below stops at 5, the blank after PRESS.
  int before_last = last;
  while (before_last > 0 && char_at(b, before_last) == ' ') --before_last;
  while (before_last > 0 && char_at(b, before_last) != ' ') --before_last;
  int after_first = first;
  while (after_first < pc::kCells - 1 && char_at(b, after_first) == ' ') ++after_first;
  while (after_first < pc::kCells - 1 && char_at(b, after_first) != ' ') ++after_first;
  t.screen.marks[0] = pos_of(first);
  t.screen.marks[1] = pos_of(after_first);
  t.screen.marks[2] = pos_of(before_last);
  t.screen.marks[3] = pos_of(last);
}

// Waits for a key without taking it; the next key read returns it.
void wait_for_key(Tal& t) {
  while (!t.m.key_available()) t.m.wait_key(1000);
}

}  // namespace

bool monochrome_segment(const Tal& t) {
  return t.screen.monochrome && t.screen.segment == &t.m.video();
}

void select_screen(Tal& t) {
  // A different buffer chosen earlier is dropped here, so one must be set after this call.
  t.screen.segment = &t.m.video();
  uint16_t equipment = t.m.equipment_list();
  // The whole mask must match; a nonzero test would also pass when just some of its bits are set.
  if ((equipment & pc::kEquipmentMonochrome) == pc::kEquipmentMonochrome) {
    t.screen.monochrome = true;
    t.screen.normal = kMonoNormal;
    t.screen.highlight = kMonoHighlight;
    t.screen.editing_shape = kMonoEditingShape;
  } else {
    t.screen.monochrome = false;
    derive_attributes(t.screen, param(t, kParamForeground), param(t, kParamBackground));
    t.screen.editing_shape = kColourEditingShape;
  }
  // Has to be read before cursor_menu or cursor_editing changes the shape.
  t.screen.startup_shape = t.m.cursor_shape();
}

void derive_attributes(ScreenState& s, uint8_t fg, uint8_t bg) {
  s.normal = static_cast<uint8_t>(bg * 16 + fg);
  // Foreground 7 on background 1 gives normal 17h and highlight 71h. Foreground 14 is cut to 6,
  // giving 61h, because a background of 8 or more would set the attribute's top bit.
  s.highlight = static_cast<uint8_t>((fg % 8) * 16 + bg);
}

// The new attributes must already be in ScreenState; cells in neither old attribute keep their
// colour.
void recolour_screen(Tal& t, uint8_t previous_normal, uint8_t previous_highlight) {
  display_off(t);
  auto recolour = [&](pc::Cell& c) {
    // One either-or test per cell keeps a cell just given the new normal from being changed again
    // when that value equals the old highlight.
    if (c.attr == previous_normal) {
      c.attr = t.screen.normal;
    } else if (c.attr == previous_highlight) {
      c.attr = t.screen.highlight;
    }
  };
  for (pc::Cell& c : segment(t)) recolour(c);
  for (pc::Cell& c : t.screen.large) recolour(c);
  display_on(t);
}

Pos put_text(Tal& t, std::string_view text, Pos at) {
  wait_retrace(t);
  pc::ScreenBuffer& b = segment(t);
  int offset = offset_of(at);
  for (char c : text) {
    auto ch = static_cast<uint8_t>(c);
    if (ch == 0x00 || ch == '$') break;
    if (ch < 0x20) {
      // A field run: that many blank input cells in the highlight attribute.
      for (int i = 0; i < ch; ++i, ++offset)
        if (on_screen(offset)) b[offset] = pc::Cell{0x00, t.screen.highlight};
      continue;
    }
    // Codes 07h and 11h written directly in a text would be taken as field runs, so these two
    // characters stand for them and are swapped only after that test.
    if (ch == '~') ch = 0x07;
    if (ch == '{') ch = 0x11;
    put_char_at(b, offset++, ch);
  }
  // Field runs count too: two letters and a run of five from column 10 return column 17.
  return pos_of(offset);
}

void show_message(Tal& t, std::string_view text, bool centre, int placement, bool wait) {
  size_t end = text.find('$');
  std::string_view chars = text.substr(0, end);
  int length = static_cast<int>(chars.size());
  Pos cursor = get_cursor(t);
  // Twenty characters start at column 30; eighty or more start at column 0.
  if (centre) cursor.col = length < pc::kCols ? (pc::kCols - length) / 2 : 0;
  int first = offset_of(cursor);
  int offset = first;
  // This path returns without touching the marks, and placement and wait have no effect on it.
  if (!large_print(t)) {
    // Through the BIOS, one character at a time at the cursor.
    for (char c : chars) {
      set_cursor(t, pos_of(offset));
      put_char_at(t.m.video(), offset++, static_cast<uint8_t>(c));
    }
    set_cursor(t, pos_of(offset));
    return;
  }
  for (char c : chars) put_char_at(segment(t), offset++, static_cast<uint8_t>(c));
  set_cursor(t, pos_of(offset));
  find_marks(t, first, offset - 1);
  // Placement 0 leaves the cursor after the message, and then wait is ignored as well.
  if (placement >= 1 && placement <= 4) {
    set_cursor(t, t.screen.marks[placement - 1]);
    if (wait) wait_for_key(t);
  }
}

void set_cursor(Tal& t, Pos at) {
  t.m.set_cursor(at.row, at.col);
}

Pos get_cursor(Tal& t) {
  Pos p;
  t.m.get_cursor(p.row, p.col);
  return p;
}

// There is one slot, so a second save before restore_cursor replaces the first.
void save_cursor(Tal& t) {
  t.screen.saved_pos = get_cursor(t);
  t.screen.saved_shape = t.m.cursor_shape();
}

void restore_cursor(Tal& t) {
  set_cursor(t, t.screen.saved_pos);
  t.m.set_cursor_shape(t.screen.saved_shape);
}

void cursor_menu(Tal& t) {
  t.m.set_cursor_shape(t.screen.menu_shape);
}
void cursor_editing(Tal& t) {
  t.m.set_cursor_shape(t.screen.editing_shape);
}

pc::Cell read_cell(Tal& t) {
  // Without the large print option the BIOS reads the adapter's own cells.
  pc::ScreenBuffer& b = large_print(t) ? segment(t) : t.m.video();
  int offset = offset_of(get_cursor(t));
  return on_screen(offset) ? b[offset] : pc::Cell{' ', t.screen.normal};
}

// The cursor does not advance; the caller moves it.
void put_char(Tal& t, uint8_t ch) {
  pc::ScreenBuffer& b = large_print(t) ? segment(t) : t.m.video();
  put_char_at(b, offset_of(get_cursor(t)), ch);
}

void clear_screen(Tal& t, uint8_t ch, uint8_t attr) {
  display_off(t);
  segment(t).fill(pc::Cell{ch, attr});
  display_on(t);
}

void draw_frame(Tal& t, Pos top_left, int width, int height) {
  pc::ScreenBuffer& b = segment(t);
  auto put = [&](int row, int col, uint8_t ch) {
    // Only the right and bottom edges are clipped, so the corner must not be negative.
    if (row < pc::kRows && col < pc::kCols)
      b[row * pc::kCols + col] = pc::Cell{ch, t.screen.normal};
  };
  // Indexed as three rows of three, which needs one byte per glyph. The centre one is a blank, so
  // a frame also clears what it encloses.
  constexpr std::string_view glyphs = "╔═╗║ ║╚═╝"_cp;
  for (int r = 0; r < height; ++r) {
    int kind = r == 0 ? 0 : r == height - 1 ? 6 : 3;  // top, bottom or middle glyphs
    int row = top_left.row + r;
    put(row, top_left.col, static_cast<uint8_t>(glyphs[kind]));
    for (int c = 1; c < width - 1; ++c)
      put(row, top_left.col + c, static_cast<uint8_t>(glyphs[kind + 1]));
    put(row, top_left.col + width - 1, static_cast<uint8_t>(glyphs[kind + 2]));
  }
}

void draw_form_box(Tal& t) {
  display_off(t);
  draw_frame(t, kFormBoxCorner, kFormBoxWidth, kFormBoxHeight);
  display_on(t);
}

// The position is not checked and must be on the screen.
pc::Cell& cell_at(Tal& t, Pos at) {
  return (*t.screen.segment)[at.row * pc::kCols + at.col];
}

void say_until_key(Tal& t, std::string_view text) {
  constexpr int kSayCol = 11;  // the notice's column
  ScreenState& s = t.screen;
  // A second message before the next key must not save the first one's text as the covered row.
  if (!s.said) {
    for (int col = 0; col < pc::kCols; ++col) s.said_covered[col] = cell_at(t, {kSayRow, col}).ch;
  }
  s.said = true;
  const int length = std::min(static_cast<int>(text.size()), pc::kCols);
  // Up to 69 characters start at column 11; 75 start at column 5 and 80 at column 0.
  const int from = std::min(kSayCol, pc::kCols - length);
  for (int col = 0; col < pc::kCols; ++col) {
    uint8_t ch = 0x00;  // a blank, as the start-up screen's
    if (col >= from && col < from + length) {
      ch = static_cast<uint8_t>(text[col - from]);
      if (ch < 0x20) ch = ' ';
    }
    cell_at(t, {kSayRow, col}).ch = ch;
  }
}

void clear_said(Tal& t) {
  ScreenState& s = t.screen;
  if (!s.said) return;
  s.said = false;
  // Attributes were never changed, so characters suffice. They go to the current segment, which
  // must still be the one the message was written to.
  for (int col = 0; col < pc::kCols; ++col) cell_at(t, {kSayRow, col}).ch = s.said_covered[col];
}

}  // namespace tal
