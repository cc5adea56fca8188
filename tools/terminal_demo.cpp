// terminal_demo: a small full-screen program on the terminal machine alone,
// for the end-to-end test of the terminal in tmux (tests/e2e/terminal_test.sh)
// and for trying a terminal by hand. It draws frames, the 256 glyphs and
// colours, then shows each key it reads.
//   q      ends (prints "DEMO ENDED" after the full screen)
//   t      sounds a click (1175 Hz, 9 delay units)
//   s      sleeps 2,000 delay units (about 2.2 s)
//   c      steps the cursor shape: hidden, block, underline, start-up
// SIGTERM or SIGHUP: prints "TERMINATED" after the full screen, exit 3.
#include <cstdio>
#include <string>

#include "pc/machine.h"
#include "pc/terminal/terminal.h"

using namespace tal::pc;

namespace {

void put(ScreenBuffer& s, int row, int col, std::string_view text, uint8_t attr) {
  for (char c : text) {
    if (col >= kCols) break;
    s[row * kCols + col++] = Cell{static_cast<uint8_t>(c), attr};
  }
}

void frame(ScreenBuffer& s, int top, int left, int width, int height, uint8_t attr) {
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      uint8_t ch = 0x20;
      bool first_row = r == 0, last_row = r == height - 1;
      bool first_col = c == 0, last_col = c == width - 1;
      if (first_row)
        ch = first_col ? 0xC9 : last_col ? 0xBB : 0xCD;
      else if (last_row)
        ch = first_col ? 0xC8 : last_col ? 0xBC : 0xCD;
      else if (first_col || last_col)
        ch = 0xBA;
      s[(top + r) * kCols + left + c] = Cell{ch, attr};
    }
  }
}

void tone(Machine& m, uint16_t divisor, uint32_t units) {
  m.port_out(kPortTimerMode, 0xB6);
  m.port_out(kPortTimer2, divisor & 0xFF);
  m.port_out(kPortTimer2, divisor >> 8);
  m.port_out(kPortSpeaker, m.port_in(kPortSpeaker) | 0x03);
  m.speaker_hold(units);
  m.port_out(kPortSpeaker, m.port_in(kPortSpeaker) & ~0x01);
}

}  // namespace

int main() {
  auto machine = make_terminal_machine();
  Machine& m = *machine;
  bool mono = m.equipment_list() == kEquipmentMonochrome;
  uint8_t normal = mono ? 0x07 : 0x17, high = mono ? 0x70 : 0x71;
  ScreenBuffer& s = m.video();
  for (auto& c : s) c = Cell{0x00, 0x0F};
  put(s, 1, 30, "TERMINAL DEMO", 0x0F);
  put(s, 2, 30, mono ? "MONOCHROME" : "COLOUR", 0x0F);
  frame(s, 4, 10, 60, 3, normal);
  put(s, 5, 12,
      "\xAEQ\xAF \xAE"
      "END\xAF ~{ \x07\x11 field:",
      normal);
  for (int i = 0; i < 10; ++i) s[5 * kCols + 40 + i] = Cell{0x00, high};
  for (int b = 0; b < 256; ++b)
    s[(12 + b / 64) * kCols + 8 + b % 64] = Cell{static_cast<uint8_t>(b), normal};
  for (int a = 0; a < 16; ++a) put(s, 17, 8 + a * 4, "ab", static_cast<uint8_t>(a << 4 | (15 - a)));
  uint16_t shapes[] = {0x2000, 0x0007, 0x0206, m.cursor_shape()};
  int shape = 3;
  m.set_cursor(20, 10);
  m.begin_full_screen();
  uint16_t startup = m.cursor_shape();
  try {
    for (;;) {
      uint16_t k = m.read_key();
      char line[64];
      std::snprintf(line, sizeof line, "KEY %04X SHIFT %u   ", k, m.shift_state());
      put(s, 20, 10, line, normal);
      if (k == 0x1071) break;
      if (k == 0x1474) tone(m, 1015, 9);
      if (k == 0x1F73) {
        put(s, 21, 10, "SLEEPING", normal);
        m.sleep_units(2000);
        put(s, 21, 10, "AWAKE   ", normal);
      }
      if (k == 0x2E63) {
        shape = (shape + 1) % 4;
        m.set_cursor_shape(shapes[shape]);
        std::snprintf(line, sizeof line, "SHAPE %04X", shapes[shape]);
        put(s, 22, 10, line, normal);
      }
    }
  } catch (const Terminated&) {
    m.set_cursor_shape(startup);
    m.end_full_screen();
    m.console_out("TERMINATED\n");
    return 3;
  }
  m.set_cursor_shape(startup);
  m.end_full_screen();
  m.console_out("DEMO ENDED\n");
  return 0;
}
