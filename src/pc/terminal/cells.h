// How a cell of the text screen appears on the terminal: the glyph of its
// code page 437 character, the colours and video attributes of its
// attribute byte, and the look of the cursor shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tal::pc {

// What the terminal can show of the 16 CGA colours.
enum class Palette {
  mono,     // no colours: normal, reverse, bold, blink
  eight,    // eight ANSI colours; bright foregrounds are bold
  sixteen,  // sixteen ANSI colours
};

// Picks the palette for a terminal with `colours` colours (terminfo
// "colors", -1 when unknown); NO_COLOR forces monochrome.
Palette palette_for(int colours, bool no_color);

// Colours are ncurses colour numbers (COLOR_BLACK 0 ... COLOR_WHITE 7, +8
// bright); -1 where the palette has no colours.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The ANSI colour of CGA colour 0 to 15.
int ansi_colour(int cga);
// Low nibble foreground, bits 4-6 background, bit 7 blink.
CellStyle style_for(uint8_t attr, Palette palette);

// The Unicode character shown for a cell byte (00h and FFh blank; never a
// control character).
char32_t unicode_glyph(uint8_t ch);
// Where the locale is not UTF-8: the line-drawing character (the index into
// ncurses' acs_map, as 'q' for ACS_HLINE) that stands for the byte, or 0.
char acs_glyph(uint8_t ch);
// The plain ASCII stand-in of the byte (always 20h to 7Eh).
char ascii_glyph(uint8_t ch);

// Code page 437 text for the console: UTF-8 (or ASCII stand-ins), with CR,
// LF, TAB, BS and BEL passed on as the controls they are and every other
// control byte shown as its glyph.
std::string console_text(std::string_view cp437, bool utf8);
// Code page 437 text as UTF-8 for other programs: CR, LF and TAB passed on,
// every other byte as its glyph.
std::string export_text(std::string_view cp437);
// UTF-8 of one character.
void append_utf8(std::string& out, char32_t c);

// The cursor a shape word asks for.
enum class CursorLook {
  hidden,     // bit 5 of the start line set
  underline,  // a shape starting below the top line
  block,      // a shape from the top line (the full block)
  normal,     // the start-up shape: the terminal's own cursor
};
CursorLook cursor_look(uint16_t shape, uint16_t startup_shape);

// The fewest rows a terminal may have: no screen draws on row 24 of the
// 80 x 25 screen, so an 80 x 24 terminal shows rows 0 to 23 and all of it.
inline constexpr int kLeastRows = 24;

// The one line a terminal of `cols` x `rows`, too small for the screen,
// shows: the longest form that fits its width, each with its size.
std::string too_small_text(int cols, int rows);

}  // namespace tal::pc
