#include "pc/terminal/key_decoder.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <array>

#include "pc/cp437.h"
#include "pc/keymap.h"
#include "pc/machine.h"

namespace tal::pc {

namespace {

struct CodeRow {
  int code;        // ncurses key code
  uint16_t value;  // BIOS key value
  bool shifted;    // reported with Shift down
};

// The cursor, editing and keypad keys that ncurses names with key codes.
constexpr std::array<CodeRow, 33> kCodeKeys = {{
    {KEY_UP, kKeyUp, false},                // up arrow
    {KEY_DOWN, kKeyDown, false},            // down arrow
    {KEY_LEFT, kKeyLeft, false},            // left arrow
    {KEY_RIGHT, kKeyRight, false},          // right arrow
    {KEY_HOME, kKeyHome, false},            // HOME
    {KEY_END, kKeyEnd, false},              // END
    {KEY_PPAGE, kKeyPageUp, false},         // PAGE UP
    {KEY_NPAGE, kKeyPageDown, false},       // PAGE DOWN
    {KEY_IC, kKeyInsert, false},            // INSERT
    {KEY_DC, kKeyDelete, false},            // DELETE
    {KEY_FIND, kKeyHome, false},            // Find, the HOME key of VT220 keyboards
    {KEY_SELECT, kKeyEnd, false},           // Select, the END key of VT220 keyboards
    {KEY_LL, kKeyEnd, false},               // home-down, an END key of old terminals
    {KEY_BACKSPACE, kKeyBackspace, false},  // BACKSPACE as the terminal's kbs
    {KEY_ENTER, kKeyEnter, false},          // keypad ENTER
    {KEY_BTAB, 0x0F00, true},               // Shift+TAB
    {KEY_SR, kKeyUp, true},                 // Shift+up arrow
    {KEY_SF, kKeyDown, true},               // Shift+down arrow
    {KEY_SLEFT, kKeyLeft, true},            // Shift+left arrow
    {KEY_SRIGHT, kKeyRight, true},          // Shift+right arrow
    {KEY_SHOME, kKeyHome, true},            // Shift+HOME
    {KEY_SEND, kKeyEnd, true},              // Shift+END
    {KEY_SPREVIOUS, kKeyPageUp, true},      // Shift+PAGE UP
    {KEY_SNEXT, kKeyPageDown, true},        // Shift+PAGE DOWN
    {KEY_SIC, kKeyInsert, true},            // Shift+INSERT
    {KEY_SDC, kKeyDelete, true},            // Shift+DELETE
    {KEY_A1, 0x4737, false},                // keypad 7 in application mode
    {KEY_A3, 0x4939, false},                // keypad 9 in application mode
    {KEY_B2, 0x4C35, false},                // keypad 5 in application mode
    {KEY_C1, 0x4F31, false},                // keypad 1 in application mode
    {KEY_C3, 0x5133, false},                // keypad 3 in application mode
    {KEY_BEG, 0x4C00, false},               // keypad 5 without Num Lock
    {KEY_SUSPEND, 0x2C1A, false},           // Ctrl+Z where the entry calls it the suspend key
}};

struct FunctionRow {
  uint8_t plain, shift, ctrl, alt;  // scan codes, character 00h
};

// F1 to F12; ncurses numbers them F1-F12 plain, F13-F24 with Shift, F25-F36
// with Ctrl, F49-F60 with Alt (the xterm convention).
constexpr std::array<FunctionRow, 12> kFunctionKeys = {{
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
}};

struct NamedRow {
  const char* name;  // terminfo capability of the key
  uint16_t value;
  bool shifted;
};

// Keys that terminfo describes with extended capabilities (ncurses gives
// them key codes of its own at run time).
constexpr std::array<NamedRow, 24> kNamedKeys = {{
    {"ka2", 0x4838, false},    // keypad 8 in application mode
    {"kb1", 0x4B34, false},    // keypad 4 in application mode
    {"kb3", 0x4D36, false},    // keypad 6 in application mode
    {"kc2", 0x5032, false},    // keypad 2 in application mode
    {"kpZRO", 0x5230, false},  // keypad 0 in application mode
    {"kpDOT", 0x532E, false},  // keypad . in application mode
    {"kpADD", 0x4E2B, false},  // keypad + in application mode
    {"kpSUB", 0x4A2D, false},  // keypad - in application mode
    {"kpMUL", 0x372A, false},  // keypad * in application mode
    {"kpDIV", 0x352F, false},  // keypad / in application mode
    {"kpCMA", 0x332C, false},  // keypad , in application mode
    {"kLFT5", 0x7300, false},  // Ctrl+left arrow
    {"kRIT5", 0x7400, false},  // Ctrl+right arrow
    {"kEND5", 0x7500, false},  // Ctrl+END
    {"kNXT5", 0x7600, false},  // Ctrl+PAGE DOWN
    {"kHOM5", 0x7700, false},  // Ctrl+HOME
    {"kPRV5", 0x8400, false},  // Ctrl+PAGE UP
    {"kUP5", 0x8D00, false},   // Ctrl+up arrow
    {"kDN5", 0x9100, false},   // Ctrl+down arrow
    {"kIC5", 0x9200, false},   // Ctrl+INSERT
    {"kDC5", 0x9300, false},   // Ctrl+DELETE
    {"kUP", kKeyUp, true},     // Shift+up arrow where not kri
    {"kDN", kKeyDown, true},   // Shift+down arrow where not kind
    {"kcbt2", 0x0F00, true},   // Shift+TAB, the second form (Linux console)
}};

// Control characters 00h to 1Fh as typed with Ctrl (or as the keys that
// send them: BACKSPACE, TAB, ENTER, ESCAPE).
constexpr std::array<uint16_t, 32> kControlKeys = {{
    0x0300,             // 00h Ctrl+2 (Ctrl+@, Ctrl+space)
    ctrl_key_for('a'),  // 01h Ctrl+A
    ctrl_key_for('b'),  // 02h Ctrl+B
    ctrl_key_for('c'),  // 03h Ctrl+C
    ctrl_key_for('d'),  // 04h Ctrl+D
    ctrl_key_for('e'),  // 05h Ctrl+E
    ctrl_key_for('f'),  // 06h Ctrl+F
    ctrl_key_for('g'),  // 07h Ctrl+G
    kKeyBackspace,      // 08h BACKSPACE (terminals that send ^H)
    kKeyTab,            // 09h TAB
    kKeyEnter,          // 0Ah line feed: ENTER where the terminal sends it
    ctrl_key_for('k'),  // 0Bh Ctrl+K
    ctrl_key_for('l'),  // 0Ch Ctrl+L
    kKeyEnter,          // 0Dh ENTER
    ctrl_key_for('n'),  // 0Eh Ctrl+N
    ctrl_key_for('o'),  // 0Fh Ctrl+O
    ctrl_key_for('p'),  // 10h Ctrl+P
    ctrl_key_for('q'),  // 11h Ctrl+Q
    ctrl_key_for('r'),  // 12h Ctrl+R
    ctrl_key_for('s'),  // 13h Ctrl+S
    ctrl_key_for('t'),  // 14h Ctrl+T
    ctrl_key_for('u'),  // 15h Ctrl+U
    ctrl_key_for('v'),  // 16h Ctrl+V
    ctrl_key_for('w'),  // 17h Ctrl+W
    ctrl_key_for('x'),  // 18h Ctrl+X
    ctrl_key_for('y'),  // 19h Ctrl+Y
    ctrl_key_for('z'),  // 1Ah Ctrl+Z
    kKeyEscape,         // 1Bh ESCAPE
    0x2B1C,             // 1Ch Ctrl+backslash
    0x1B1D,             // 1Dh Ctrl+]
    0x071E,             // 1Eh Ctrl+6 (Ctrl+^)
    0x0C1F,             // 1Fh Ctrl+- (Ctrl+_)
}};

// The keys whose Alt form a terminal that sends Alt as the eighth bit
// (xterm's default) gives as the character 80h above theirs, U+00A0 to
// U+00FF in a UTF-8 locale: only the colour keys, since every other of
// these characters is one the user may type into a record.
constexpr std::array<char, 14> kEightBitAltKeys = {{
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',  // Alt+1 to Alt+0: colour presets
    'b', 'B',                                          // Alt+B: background colour
    'f', 'F',                                          // Alt+F: foreground colour
}};
constexpr int kEighthBit = 0x80;

constexpr uint8_t kShiftDown = kShiftLeft;

BiosKey make_key(uint16_t value, bool shifted) {
  return BiosKey{value, shifted ? kShiftDown : uint8_t{0}};
}

}  // namespace

KeyDecoder::KeyDecoder(const std::function<int(const char*)>& resolve) {
  for (const NamedRow& row : kNamedKeys) {
    int code = resolve(row.name);
    if (code > 0) extended_.emplace_back(code, make_key(row.value, row.shifted));
  }
}

std::optional<BiosKey> KeyDecoder::code(int key_code) const {
  for (const CodeRow& row : kCodeKeys) {
    if (row.code == key_code) return make_key(row.value, row.shifted);
  }
  int f = key_code - KEY_F0;
  if (f >= 1 && f <= 60) {
    int n = (f - 1) % 12;
    int group = (f - 1) / 12;  // 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift, 4 Alt
    const FunctionRow& row = kFunctionKeys[n];
    switch (group) {
      case 0:
        return make_key(static_cast<uint16_t>(row.plain << 8), false);
      case 1:
        return make_key(static_cast<uint16_t>(row.shift << 8), true);
      case 2:
        return make_key(static_cast<uint16_t>(row.ctrl << 8), false);
      case 4:
        return make_key(static_cast<uint16_t>(row.alt << 8), false);
      default:
        return std::nullopt;
    }
  }
  for (const auto& [code, key] : extended_)
    if (code == key_code) return key;
  return std::nullopt;
}

std::optional<BiosKey> KeyDecoder::character(int ch) const {
  if (ch >= 0 && ch < 0x20) return make_key(kControlKeys[ch], false);
  if (ch == 0x7F) return make_key(kKeyBackspace, false);  // DEL: BACKSPACE of most terminals
  if (ch > 0x7F) {
    for (int b = 0x80; b < 0xFF; ++b)
      if (static_cast<int>(kCp437ToUnicode[b]) == ch)
        return make_key(static_cast<uint16_t>(b), false);
    return std::nullopt;
  }
  char c = static_cast<char>(ch);
  return make_key(key_value_for(c), shifted_for(c));
}

std::optional<BiosKey> KeyDecoder::alt(int ch) const {
  if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
    return make_key(alt_key_for(static_cast<char>(ch)), false);
  if (ch >= 'A' && ch <= 'Z') return make_key(alt_key_for(static_cast<char>(ch)), true);
  if (ch == '-') return make_key(0x8200, false);
  if (ch == '=') return make_key(0x8300, false);
  return std::nullopt;
}

std::optional<BiosKey> KeyDecoder::eight_bit_alt(int ch) const {
  for (char c : kEightBitAltKeys)
    if (ch == (static_cast<int>(c) | kEighthBit)) return alt(c);
  return std::nullopt;
}

DecodedKeys KeyDecoder::decode(CursesKey key, std::optional<CursesKey> following) const {
  DecodedKeys out;
  if (key.is_code) {
    if (auto k = code(key.value)) out.keys.push_back(*k);
    return out;
  }
  if (key.value == 0x1B && following && !following->is_code) {
    if (auto k = alt(following->value)) {
      out.keys.push_back(*k);
      out.took_following = true;
      return out;
    }
  }
  if (auto k = eight_bit_alt(key.value)) {
    out.keys.push_back(*k);
    return out;
  }
  if (auto k = character(key.value)) out.keys.push_back(*k);
  return out;
}

std::vector<const char*> extended_key_names() {
  std::vector<const char*> names;
  for (const NamedRow& row : kNamedKeys) names.push_back(row.name);
  return names;
}

std::vector<FallbackSequence> fallback_sequences() {
  return {
      {"\033[A", KEY_UP},         // up arrow, normal cursor mode
      {"\033[B", KEY_DOWN},       // down arrow
      {"\033[C", KEY_RIGHT},      // right arrow
      {"\033[D", KEY_LEFT},       // left arrow
      {"\033OA", KEY_UP},         // up arrow, application cursor mode
      {"\033OB", KEY_DOWN},       // down arrow
      {"\033OC", KEY_RIGHT},      // right arrow
      {"\033OD", KEY_LEFT},       // left arrow
      {"\033[H", KEY_HOME},       // HOME
      {"\033[F", KEY_END},        // END
      {"\033OH", KEY_HOME},       // HOME, application mode
      {"\033OF", KEY_END},        // END, application mode
      {"\033[1~", KEY_HOME},      // HOME of VT220 and the Linux console
      {"\033[4~", KEY_END},       // END of VT220 and the Linux console
      {"\033[7~", KEY_HOME},      // HOME of rxvt
      {"\033[8~", KEY_END},       // END of rxvt
      {"\033[2~", KEY_IC},        // INSERT
      {"\033[3~", KEY_DC},        // DELETE
      {"\033[5~", KEY_PPAGE},     // PAGE UP
      {"\033[6~", KEY_NPAGE},     // PAGE DOWN
      {"\033[Z", KEY_BTAB},       // Shift+TAB
      {"\033OM", KEY_ENTER},      // keypad ENTER, application mode
      {"\033Op", 0, 0x5230},      // keypad 0, application mode
      {"\033Oq", KEY_C1},         // keypad 1
      {"\033Or", 0, 0x5032},      // keypad 2
      {"\033Os", KEY_C3},         // keypad 3
      {"\033Ot", 0, 0x4B34},      // keypad 4
      {"\033Ou", KEY_B2},         // keypad 5
      {"\033Ov", 0, 0x4D36},      // keypad 6
      {"\033Ow", KEY_A1},         // keypad 7
      {"\033Ox", 0, 0x4838},      // keypad 8
      {"\033Oy", KEY_A3},         // keypad 9
      {"\033On", 0, 0x532E},      // keypad .
      {"\033Ok", 0, 0x4E2B},      // keypad +
      {"\033Om", 0, 0x4A2D},      // keypad -
      {"\033Oj", 0, 0x372A},      // keypad *
      {"\033Oo", 0, 0x352F},      // keypad /
      {"\033Ol", 0, 0x332C},      // keypad ,
      {"\033OP", KEY_F0 + 1},     // F1, VT100 form
      {"\033OQ", KEY_F0 + 2},     // F2
      {"\033OR", KEY_F0 + 3},     // F3
      {"\033OS", KEY_F0 + 4},     // F4
      {"\033[11~", KEY_F0 + 1},   // F1, VT220 form
      {"\033[12~", KEY_F0 + 2},   // F2
      {"\033[13~", KEY_F0 + 3},   // F3
      {"\033[14~", KEY_F0 + 4},   // F4
      {"\033[15~", KEY_F0 + 5},   // F5
      {"\033[17~", KEY_F0 + 6},   // F6
      {"\033[18~", KEY_F0 + 7},   // F7
      {"\033[19~", KEY_F0 + 8},   // F8
      {"\033[20~", KEY_F0 + 9},   // F9
      {"\033[21~", KEY_F0 + 10},  // F10
      {"\033[23~", KEY_F0 + 11},  // F11
      {"\033[24~", KEY_F0 + 12},  // F12
      {"\033[1;2A", KEY_SR},      // Shift+up arrow
      {"\033[1;2B", KEY_SF},      // Shift+down arrow
      {"\033[1;2C", KEY_SRIGHT},  // Shift+right arrow
      {"\033[1;2D", KEY_SLEFT},   // Shift+left arrow
      {"\033[1;5A", 0, 0x8D00},   // Ctrl+up arrow
      {"\033[1;5B", 0, 0x9100},   // Ctrl+down arrow
      {"\033[1;5C", 0, 0x7400},   // Ctrl+right arrow
      {"\033[1;5D", 0, 0x7300},   // Ctrl+left arrow
      {"\033[1;5H", 0, 0x7700},   // Ctrl+HOME
      {"\033[1;5F", 0, 0x7500},   // Ctrl+END
      {"\033[5;5~", 0, 0x8400},   // Ctrl+PAGE UP
      {"\033[6;5~", 0, 0x7600},   // Ctrl+PAGE DOWN
  };
}

}  // namespace tal::pc
