#include "pc/terminal/key_decoder.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <cstring>

#include "pc/keymap.h"
#include "pc/machine.h"

using namespace tal::pc;

namespace {

// Extended terminfo keys get codes from ncurses at run time; here each name
// gets a made-up code of its own.
int fake_code(const char* name) {
  auto names = extended_key_names();
  for (size_t i = 0; i < names.size(); ++i)
    if (std::strcmp(names[i], name) == 0) return 0x1000 + static_cast<int>(i);
  return 0;
}

int fake_code_of(const char* name) {
  return fake_code(name);
}

CursesKey code(int c) {
  return {true, c};
}
CursesKey ch(int c) {
  return {false, c};
}

}  // namespace

TEST(TerminalKeys, CursesKeyCodesBecomeBiosKeys) {
  KeyDecoder d(fake_code);
  struct Case {
    int code;
    uint16_t value;
    uint8_t shift;
  } cases[] = {
      {KEY_UP, kKeyUp, 0},
      {KEY_DOWN, kKeyDown, 0},
      {KEY_LEFT, kKeyLeft, 0},
      {KEY_RIGHT, kKeyRight, 0},
      {KEY_HOME, kKeyHome, 0},
      {KEY_END, kKeyEnd, 0},
      {KEY_PPAGE, kKeyPageUp, 0},
      {KEY_NPAGE, kKeyPageDown, 0},
      {KEY_IC, kKeyInsert, 0},
      {KEY_DC, kKeyDelete, 0},
      {KEY_BACKSPACE, kKeyBackspace, 0},
      {KEY_ENTER, kKeyEnter, 0},
      {KEY_BTAB, 0x0F00, kShiftLeft},
      {KEY_SR, kKeyUp, kShiftLeft},
      {KEY_C3, 0x5133, 0},  // keypad 3 in application mode: 3, not PAGE DOWN
      {KEY_A1, 0x4737, 0},
      {KEY_F0 + 1, 0x3B00, 0},
      {KEY_F0 + 10, 0x4400, 0},
      {KEY_F0 + 12, 0x8600, 0},
      {KEY_F0 + 13, 0x5400, kShiftLeft},  // Shift+F1
      {KEY_F0 + 25, 0x5E00, 0},           // Ctrl+F1
      {KEY_F0 + 49, 0x6800, 0},           // Alt+F1
      {fake_code_of("kpADD"), 0x4E2B, 0},
      {fake_code_of("kpZRO"), 0x5230, 0},
      {fake_code_of("ka2"), 0x4838, 0},
      {fake_code_of("kLFT5"), 0x7300, 0},
  };
  for (const Case& c : cases) {
    auto k = d.code(c.code);
    ASSERT_TRUE(k.has_value()) << "code " << c.code;
    EXPECT_EQ(k->value, c.value) << "code " << c.code;
    EXPECT_EQ(k->shift, c.shift) << "code " << c.code;
  }
  EXPECT_FALSE(d.code(KEY_MOUSE).has_value());
  EXPECT_FALSE(d.code(KEY_F0 + 37).has_value());  // Ctrl+Shift+F1: none in the BIOS
  // Without the terminal's extended keys they are simply unknown.
  EXPECT_FALSE(KeyDecoder().code(fake_code_of("kpADD")).has_value());
}

TEST(TerminalKeys, CharactersCarryScanCodesAndShift) {
  KeyDecoder d;
  // Every printable character has the US keyboard's scan code.
  for (int c = 0x20; c < 0x7F; ++c) {
    auto k = d.character(c);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->value, key_value_for(static_cast<char>(c))) << c;
    EXPECT_EQ(k->shift != 0, shifted_for(static_cast<char>(c))) << c;
  }
  struct Case {
    int ch;
    uint16_t value;
  } cases[] = {
      {'\r', kKeyEnter},     {'\n', kKeyEnter}, {0x1B, kKeyEscape}, {0x7F, kKeyBackspace},
      {0x08, kKeyBackspace}, {'\t', kKeyTab},   {0x01, 0x1E01},     {0x05, 0x1205},
      {0x11, 0x1011},        {0x1A, 0x2C1A},    {0x00, 0x0300},     {0xE9, 0x0082},  // é
      {0x2502, 0x00B3},                                                              // │
  };
  for (const Case& c : cases) {
    auto k = d.character(c.ch);
    ASSERT_TRUE(k.has_value()) << c.ch;
    EXPECT_EQ(k->value, c.value) << c.ch;
    EXPECT_EQ(k->shift, 0) << c.ch;
  }
  EXPECT_EQ(d.character('A')->value, 0x1E41);
  EXPECT_EQ(d.character('?')->shift, kShiftLeft);
  EXPECT_FALSE(d.character(0x4E2D).has_value());  // not in code page 437
}

TEST(TerminalKeys, EscapeFollowedAtOnceMakesAltKeys) {
  KeyDecoder d;
  struct Case {
    std::optional<CursesKey> following;
    std::vector<BiosKey> keys;
    bool took;
  } cases[] = {
      {std::nullopt, {{kKeyEscape, 0}}, false},  // ESC alone
      {ch('q'), {{0x1000, 0}}, true},            // Alt+Q
      {ch('Q'), {{0x1000, kShiftLeft}}, true},   // Alt+Shift+Q
      {ch('1'), {{0x7800, 0}}, true},            // Alt+1
      {ch('0'), {{0x8100, 0}}, true},            // Alt+0
      {ch('b'), {{0x3000, 0}}, true},            // Alt+B
      {ch('-'), {{0x8200, 0}}, true},            // Alt+-
      {ch(','), {{kKeyEscape, 0}}, false},       // ESC, then the comma
      {ch(0x1B), {{kKeyEscape, 0}}, false},      // two ESCAPE keys
      {code(KEY_UP), {{kKeyEscape, 0}}, false},  // ESC, then up arrow
  };
  for (const Case& c : cases) {
    DecodedKeys r = d.decode(ch(0x1B), c.following);
    EXPECT_EQ(r.keys, c.keys);
    EXPECT_EQ(r.took_following, c.took);
  }
  // A following key only counts after ESC.
  DecodedKeys r = d.decode(ch('x'), ch('y'));
  EXPECT_EQ(r.keys, (std::vector<BiosKey>{{0x2D78, 0}}));
  EXPECT_FALSE(r.took_following);
}

TEST(TerminalKeys, FallbackSequencesCoverCursorModesAndKeypad) {
  KeyDecoder d;
  int own = kFirstOwnKeyCode;
  auto value_of = [&](std::string_view seq) -> std::optional<uint16_t> {
    for (const FallbackSequence& f : fallback_sequences())
      if (seq == f.sequence) {
        auto k = f.key_code ? d.code(f.key_code) : std::optional<BiosKey>(BiosKey{f.value, 0});
        if (k) return k->value;
      }
    return std::nullopt;
  };
  for (const FallbackSequence& f : fallback_sequences()) {
    ASSERT_EQ(f.sequence[0], '\033');
    EXPECT_NE(f.key_code != 0, f.value != 0) << f.sequence + 1;
    if (f.key_code == 0) d.bind(own++, {f.value, 0});
  }
  EXPECT_EQ(value_of("\033[A"), kKeyUp);
  EXPECT_EQ(value_of("\033OA"), kKeyUp);
  EXPECT_EQ(value_of("\033[3~"), kKeyDelete);
  EXPECT_EQ(value_of("\033Os"), 0x5133);               // keypad 3
  EXPECT_EQ(value_of("\033Ox"), 0x4838);               // keypad 8
  EXPECT_EQ(value_of("\033Ok"), 0x4E2B);               // keypad +
  EXPECT_EQ(d.code(kFirstOwnKeyCode)->value, 0x5230);  // the first own code: keypad 0
}

// A terminal that sends Alt as the eighth bit gives Alt+1 as U+00B1 and so
// on; the colour keys come out as with the ESC prefix, every other such
// character stays the code page 437 character typed.
TEST(TerminalKeys, EighthBitAltGivesTheColourKeys) {
  KeyDecoder d;
  struct Case {
    int ch;
    BiosKey key;
  } cases[] = {
      {0xB1, {0x7800, 0}},           // Alt+1
      {0xB5, {0x7C00, 0}},           // Alt+5
      {0xB9, {0x8000, 0}},           // Alt+9
      {0xB0, {0x8100, 0}},           // Alt+0
      {0xE2, {0x3000, 0}},           // Alt+B
      {0xC2, {0x3000, kShiftLeft}},  // Alt+Shift+B
      {0xE6, {0x2100, 0}},           // Alt+F
      {0xC6, {0x2100, kShiftLeft}},  // Alt+Shift+F
      {0xE9, {0x0082, 0}},           // é, not Alt+I
      {0xE1, {0x00A0, 0}},           // á, not Alt+A
      {0xBD, {0x00AB, 0}},           // ½, not Alt+=
  };
  for (const Case& c : cases) {
    DecodedKeys r = d.decode(ch(c.ch), std::nullopt);
    EXPECT_EQ(r.keys, std::vector<BiosKey>{c.key}) << c.ch;
    // The same key as its ESC-prefixed form, where it is an Alt key.
    if (c.key.value >> 8 != 0 && (c.key.value & 0xFF) == 0) {
      EXPECT_EQ(d.decode(ch(0x1B), ch(c.ch - 0x80)).keys, r.keys) << c.ch;
    }
  }
}
