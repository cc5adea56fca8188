#include "pc/terminal/cells.h"

#include <array>
#include <iterator>

#include "pc/cp437.h"

namespace tal::pc {

namespace {

// CGA colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kCgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Plain ASCII stand-ins, 16 bytes a row.
constexpr std::string_view kAscii =
    " oo****o#o#*****"   // 00h smileys, card suits, bullet, circles, music
    "><|!PS_|^v><L-^v"   // 10h triangles, arrows, pilcrow, section
    " !\"#$%&'()*+,-./"  // 20h
    "0123456789:;<=>?"   // 30h
    "@ABCDEFGHIJKLMNO"   // 40h
    "PQRSTUVWXYZ[\\]^_"  // 50h
    "`abcdefghijklmno"   // 60h
    "pqrstuvwxyz{|}~^"   // 70h, 7Fh house
    "CueaaaaceeeiiiAA"   // 80h accented letters
    "EaAooouuyOUcLYPf"   // 90h accented letters, currency
    "aiounNao?--//!<>"   // A0h accented letters, fractions, guillemets
    "###|+++++|||++++"   // B0h shades, box drawing
    "++++-+++++++=+++"   // C0h box drawing
    "+++++++++++#####"   // D0h box drawing, blocks
    "aBGpSsutFOOd8fen"   // E0h Greek letters, infinity
    "=+><()/~o..vn2# ";  // F0h maths signs, degree, square, blank
static_assert(kAscii.size() == 256);

struct AcsRow {
  uint8_t ch;
  char acs;  // acs_map index
};

// Line drawing and the few symbols the terminal's alternate character set
// has; double lines are drawn with the single ones.
constexpr std::array<AcsRow, 61> kAcs = {{
    {0x07, '~'},  // bullet
    {0x10, '+'},  // right-pointing triangle: right arrow
    {0x11, ','},  // left-pointing triangle: left arrow
    {0x18, '-'},  // up arrow
    {0x19, '.'},  // down arrow
    {0x1A, '+'},  // right arrow
    {0x1B, ','},  // left arrow
    {0x1E, '-'},  // up triangle: up arrow
    {0x1F, '.'},  // down triangle: down arrow
    {0x9C, '}'},  // pound sign
    {0xB0, 'h'},  // light shade: board
    {0xB1, 'a'},  // medium shade: checker board
    {0xB2, 'a'},  // dark shade: checker board
    {0xB3, 'x'},  // vertical line
    {0xB4, 'u'},  // right tee
    {0xB5, 'u'},  // right tee, double horizontal
    {0xB6, 'u'},  // right tee, double vertical
    {0xB7, 'k'},  // upper right corner, double vertical
    {0xB8, 'k'},  // upper right corner, double horizontal
    {0xB9, 'u'},  // double right tee
    {0xBA, 'x'},  // double vertical line
    {0xBB, 'k'},  // double upper right corner
    {0xBC, 'j'},  // double lower right corner
    {0xBD, 'j'},  // lower right corner, double vertical
    {0xBE, 'j'},  // lower right corner, double horizontal
    {0xBF, 'k'},  // upper right corner
    {0xC0, 'm'},  // lower left corner
    {0xC1, 'v'},  // bottom tee
    {0xC2, 'w'},  // top tee
    {0xC3, 't'},  // left tee
    {0xC4, 'q'},  // horizontal line
    {0xC5, 'n'},  // cross
    {0xC6, 't'},  // left tee, double horizontal
    {0xC7, 't'},  // left tee, double vertical
    {0xC8, 'm'},  // double lower left corner
    {0xC9, 'l'},  // double upper left corner
    {0xCA, 'v'},  // double bottom tee
    {0xCB, 'w'},  // double top tee
    {0xCC, 't'},  // double left tee
    {0xCD, 'q'},  // double horizontal line
    {0xCE, 'n'},  // double cross
    {0xD9, 'j'},  // lower right corner
    {0xDA, 'l'},  // upper left corner
    {0xDB, '0'},  // full block
    {0xE3, '{'},  // pi
    {0xF1, 'g'},  // plus-minus
    {0xF2, 'z'},  // greater than or equal
    {0xF3, 'y'},  // less than or equal
    {0xF8, 'f'},  // degree
    {0xF9, '~'},  // bullet operator
    {0xFA, '~'},  // middle dot
    {0xCF, 'v'},  // bottom tee, double horizontal
    {0xD0, 'v'},  // bottom tee, double vertical
    {0xD1, 'w'},  // top tee, double horizontal
    {0xD2, 'w'},  // top tee, double vertical
    {0xD3, 'm'},  // lower left corner, double vertical
    {0xD4, 'm'},  // lower left corner, double horizontal
    {0xD5, 'l'},  // upper left corner, double horizontal
    {0xD6, 'l'},  // upper left corner, double vertical
    {0xD7, 'n'},  // cross, double vertical
    {0xD8, 'n'},  // cross, double horizontal
}};

}  // namespace

Palette palette_for(int colours, bool no_color) {
  if (no_color || colours < 8) return Palette::mono;
  return colours >= 16 ? Palette::sixteen : Palette::eight;
}

int ansi_colour(int cga) {
  return kCgaToAnsi[cga & 7] + (cga & 8);
}

CellStyle style_for(uint8_t attr, Palette palette) {
  CellStyle s;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  switch (palette) {
    case Palette::mono:
      // The monochrome adapter: a background means reverse video, the
      // intensity bit brightness.
      s.reverse = bg != 0;
      s.bold = (fg & 8) != 0;
      break;
    case Palette::eight:
      s.fg = kCgaToAnsi[fg & 7];
      s.bg = kCgaToAnsi[bg];
      s.bold = (fg & 8) != 0;
      break;
    case Palette::sixteen:
      s.fg = ansi_colour(fg);
      s.bg = kCgaToAnsi[bg];
      break;
  }
  return s;
}

char32_t unicode_glyph(uint8_t ch) {
  char32_t c = kCp437ToUnicode[ch];
  return c < 0x20 ? U' ' : c;
}

char acs_glyph(uint8_t ch) {
  for (const AcsRow& row : kAcs)
    if (row.ch == ch) return row.acs;
  return 0;
}

char ascii_glyph(uint8_t ch) {
  return kAscii[ch];
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// Code page 437 text with the control bytes in `kept` passed on and every
// other byte as its glyph.
std::string glyph_text(std::string_view cp437, bool utf8, std::string_view kept) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 && kept.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else if (utf8) {
      append_utf8(out, unicode_glyph(b));
    } else {
      out.push_back(ascii_glyph(b));
    }
  }
  return out;
}

}  // namespace

std::string console_text(std::string_view cp437, bool utf8) {
  return glyph_text(cp437, utf8, "\r\n\t\b\a");
}

std::string export_text(std::string_view cp437) {
  return glyph_text(cp437, true, "\r\n\t");
}

CursorLook cursor_look(uint16_t shape, uint16_t startup_shape) {
  if (shape & 0x2000) return CursorLook::hidden;
  if (shape == startup_shape) return CursorLook::normal;
  return (shape >> 8) == 0 ? CursorLook::block : CursorLook::underline;
}

std::string too_small_text(int cols, int rows) {
  struct Form {
    std::string_view before;
    bool compact;  // "40x20" rather than "40 x 20"
    std::string_view after;
  };
  // Longest first.
  constexpr Form kForms[] = {
      {"tal needs a terminal of at least 80 x 24; this one is ", false, ""},
      {"tal needs at least 80 x 24; this is ", false, ""},
      {"tal needs 80 x 24, not ", false, ""},
      {"needs 80x24, not ", true, ""},
      {"", true, " < 80x24"},
      {"", true, ""},
  };
  std::string text;
  for (const Form& f : kForms) {
    std::string sep = f.compact ? "x" : " x ";
    text = std::string(f.before) + std::to_string(cols) + sep + std::to_string(rows) +
           std::string(f.after);
    if (text.size() <= static_cast<size_t>(cols)) break;
  }
  return text;
}

}  // namespace tal::pc
