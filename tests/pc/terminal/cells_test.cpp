/*
 * Checks how a PC text cell, a code page 437 byte with an attribute byte, becomes what a terminal
 * can show. Attributes go through a palette to colours and video attributes, bytes go to a
 * Unicode, line drawing or ASCII glyph, and cursor shapes go to a cursor look. The tests need no
 * set order; one of them sets the process locale, which its width check depends on.
 */
#include "pc/terminal/cells.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

#include "pc/cp437.h"

using namespace tal::pc;

namespace {
// ANSI numbers have red in bit 0 and blue in bit 2, the reverse of the CGA, so CGA 1 (blue)
// becomes 4 and 6 (brown) becomes 3; adding 8 gives the bright colour.
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7;
}

TEST(TerminalCells, CgaColoursMapToAnsiInOrder) {
  int expected[16] = {kBlack,   kBlue,        kGreen,      kCyan,     kRed,       kMagenta,
                      kYellow,  kWhite,       kBlack + 8,  kBlue + 8, kGreen + 8, kCyan + 8,
                      kRed + 8, kMagenta + 8, kYellow + 8, kWhite + 8};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(ansi_colour(c), expected[c]) << c;
}

TEST(TerminalCells, AttributesGiveColoursAndVideoAttributes) {
  struct Case {
    uint8_t attr;
    Palette palette;
    // In order: foreground, background, bold, blink, reverse. Attribute 17h has 7 (grey) in its
    // low digit and 1 (blue) above it, hence ANSI 7 on 4; mono gives -1 for both colours.
    CellStyle style;
  } cases[] = {
      // The delivered colours: grey on blue, and the highlight blue on grey.
      {0x17, Palette::sixteen, {kWhite, kBlue, false, false, false}},
      {0x71, Palette::sixteen, {kBlue, kWhite, false, false, false}},
      // Bright white on black, from the start-up clear.
      {0x0F, Palette::sixteen, {kWhite + 8, kBlack, false, false, false}},
      {0x0F, Palette::eight, {kWhite, kBlack, true, false, false}},
      // Light blue on black: bright foreground, bold on eight colours.
      {0x09, Palette::eight, {kBlue, kBlack, true, false, false}},
      // Brown on cyan, blinking: bit 7 blinks, the background stays 0 to 7.
      {0xB6, Palette::sixteen, {kYellow, kCyan, false, true, false}},
      // The monochrome adapter: 07h normal, 70h reverse, 0Fh bright.
      {0x07, Palette::mono, {-1, -1, false, false, false}},
      {0x70, Palette::mono, {-1, -1, false, false, true}},
      {0x0F, Palette::mono, {-1, -1, true, false, false}},
      {0x87, Palette::mono, {-1, -1, false, true, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(style_for(c.attr, c.palette), c.style) << std::hex << int(c.attr);
}

TEST(TerminalCells, PaletteFollowsColoursAndNoColor) {
  EXPECT_EQ(palette_for(256, false), Palette::sixteen);
  EXPECT_EQ(palette_for(16, false), Palette::sixteen);
  EXPECT_EQ(palette_for(8, false), Palette::eight);
  EXPECT_EQ(palette_for(0, false), Palette::mono);
  EXPECT_EQ(palette_for(-1, false), Palette::mono);
  EXPECT_EQ(palette_for(256, true), Palette::mono);
}

TEST(TerminalCells, NoCellByteReachesTheTerminalAsAControl) {
  // wcwidth goes by LC_CTYPE; in the plain C locale the glyphs beyond ASCII would have no width
  // and the check below would fail.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; ++b) {
    char32_t u = unicode_glyph(static_cast<uint8_t>(b));
    EXPECT_GE(u, 0x20u) << b;
    // 7Fh to 9Fh are DEL and the C1 controls, where 9Bh can begin a sequence as ESC [ does.
    EXPECT_FALSE(u >= 0x7F && u < 0xA0) << b;
    // One column each, or the 80 columns would not line up.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(u)), 1) << b;
    char a = ascii_glyph(static_cast<uint8_t>(b));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
  }
  EXPECT_EQ(unicode_glyph(0x00), U' ');
  EXPECT_EQ(unicode_glyph(0xFF), U' ');
  EXPECT_EQ(unicode_glyph(0x07), U'\u2022');  // bullet
  EXPECT_EQ(unicode_glyph(0x11), U'\u25C4');  // left-pointing triangle
  EXPECT_EQ(unicode_glyph(0xC9), U'\u2554');  // double frame corner
  EXPECT_EQ(unicode_glyph(0xCD), U'\u2550');
  for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(ascii_glyph(static_cast<uint8_t>(b)), b);
}

TEST(TerminalCells, FramesUseTheLineDrawingSetWithoutUtf8) {
  struct Case {
    uint8_t ch;
    char acs;
  } cases[] = {
      {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xCD, 'q'}, {0xBA, 'x'},
      {0xDA, 'l'}, {0xC4, 'q'}, {0xB3, 'x'}, {0xC5, 'n'}, {0x07, '~'},
  };
  for (const Case& c : cases) EXPECT_EQ(acs_glyph(c.ch), c.acs) << std::hex << int(c.ch);
  EXPECT_EQ(acs_glyph('A'), 0);
  EXPECT_EQ(acs_glyph(0xAE), 0);
  EXPECT_EQ(ascii_glyph(0xAE), '<');  // «
  EXPECT_EQ(ascii_glyph(0xAF), '>');  // »
  EXPECT_EQ(ascii_glyph(0x82), 'e');  // é
}

TEST(TerminalCells, ConsoleTextKeepsLineControlsOnly) {
  // ESC comes out as the arrow glyph, so the [2J after it stays plain text and clears nothing.
  EXPECT_EQ(console_text("\xAEQ\xAF\x1B[2J\r\n\x01", true), "«Q»←[2J\r\n☺");
  EXPECT_EQ(console_text("\xAEQ\xAF\x1B[2J\r\n\x01", false), "<Q><[2J\r\no");
  EXPECT_EQ(console_text("CREATE NEW (Y/N): ", true), "CREATE NEW (Y/N): ");
}

TEST(TerminalCells, ExportTextIsUtf8WithLineControlsOnly) {
  // The literal is broken after \x9C because the 5 would be read as another hex digit.
  EXPECT_EQ(export_text("Caf\x82 \x9C"
                        "5,\t\"x\"\r\n\x07\x08\x1B\x7F"),
            "Café £5,\t\"x\"\r\n•◘←⌂");
  EXPECT_EQ(export_text("plain"), "plain");
}

TEST(TerminalCells, CursorShapesPickTheCursor) {
  // The high byte is the first scan line, the low byte the last: 6 to 7. A shape equal to the
  // second argument is normal whatever its lines, as the last check shows with 0B0Ch.
  const uint16_t startup = 0x0607;
  EXPECT_EQ(cursor_look(0x2000, startup), CursorLook::hidden);
  EXPECT_EQ(cursor_look(0x0007, startup), CursorLook::block);  // /VC, colour
  EXPECT_EQ(cursor_look(0x000D, startup), CursorLook::block);  // /VC, monochrome
  EXPECT_EQ(cursor_look(0x0206, startup), CursorLook::underline);
  EXPECT_EQ(cursor_look(0x030A, startup), CursorLook::underline);
  EXPECT_EQ(cursor_look(startup, startup), CursorLook::normal);
  EXPECT_EQ(cursor_look(0x0B0C, 0x0B0C), CursorLook::normal);
}
