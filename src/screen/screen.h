// The text screen layer: 80 x 25 cells of character and attribute, written
// straight into the screen buffer; cursor placement and shapes; frames, the
// form box and one-line messages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace tal {

struct Tal;

struct Pos {
  int row = 0;
  int col = 0;
  bool operator==(const Pos&) const = default;
};

struct ScreenState {
  pc::ScreenBuffer* segment = nullptr;  // the buffer written: adapter's or the driver's
  bool monochrome = false;
  uint8_t normal = 0x17;
  uint8_t highlight = 0x71;
  uint16_t startup_shape = 0x0607;
  uint16_t menu_shape = pc::kShapeHidden;
  uint16_t editing_shape = 0x0206;
  Pos saved_pos{};
  uint16_t saved_shape = 0;
  // Message marks of the last direct message: first cell, blank after the
  // first word, blank before the last word, last character.
  Pos marks[4]{};
  // A line said on row 23 stands until the next key; the characters it
  // covered come back then.
  bool said = false;
  std::array<uint8_t, pc::kCols> said_covered{};
  // A view that uses the whole of a larger terminal, shown in place of the
  // screen (pc::Machine::show_large_view): its cells row by row; empty
  // while the screen is shown.
  std::vector<pc::Cell> large;
  pc::Extent large_extent{};
};

inline constexpr int kMenuRow = 9;
inline constexpr int kMenuCol = 12;
inline constexpr int kStatusRow = 16;

void select_screen(Tal& t);
// The normal and highlight attributes from the foreground and background
// colours of the parameter block.
void derive_attributes(ScreenState& s, uint8_t foreground, uint8_t background);
// The screen's cells, and a large view's, in the new colours.
void recolour_screen(Tal& t, uint8_t previous_normal, uint8_t previous_highlight);
// Writes text (ends at NUL, "$" or the end of the view); returns the position after it.
Pos put_text(Tal& t, std::string_view text, Pos at);
// Writes a message at the cursor; placement 0 to 4.
void show_message(Tal& t, std::string_view text, bool centre, int placement, bool wait);
void set_cursor(Tal& t, Pos at);
Pos get_cursor(Tal& t);
void save_cursor(Tal& t);
void restore_cursor(Tal& t);
void cursor_menu(Tal& t);
void cursor_editing(Tal& t);
pc::Cell read_cell(Tal& t);
void put_char(Tal& t, uint8_t ch);
void clear_screen(Tal& t, uint8_t ch, uint8_t attr);
void draw_frame(Tal& t, Pos top_left, int width, int height);
void draw_form_box(Tal& t);
// Row 23 says `text` (at most 80 characters) until the next key: in line
// with the notice when it fits, else as far right as it fits, the rest of
// the row blank.
inline constexpr int kSayRow = 23;
void say_until_key(Tal& t, std::string_view text);
// The next key has come: the row is as it was before.
void clear_said(Tal& t);
// The colour adapter's retrace and video signal have no effect on this platform.
inline void wait_retrace(Tal&) {}
inline void display_off(Tal&) {}
inline void display_on(Tal&) {}

// Cell access for tests and for the parameter display's text output.
pc::Cell& cell_at(Tal& t, Pos at);

// The monochrome adapter's own buffer (segment B000h) is in use: no colours,
// no colour keys. The large print driver's buffer never counts as that.
bool monochrome_segment(const Tal& t);

}  // namespace tal
