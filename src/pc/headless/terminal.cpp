// The headless machine's terminal: the scripted keys, the cells and the
// cursor, the clock that advances without waiting, the console and the
// large-print driver's buffer.
#include <cmath>

#include "pc/headless.h"
#include "pc/keymap.h"

namespace tal::pc {

namespace {
// A script that leaves the program polling with nothing to happen would
// never end; after this many idle waits the run is stopped.
constexpr uint64_t kIdleWaitLimit = 1000000;
}  // namespace

HeadlessMachine::HeadlessMachine() {
  // A default Cell holds character 00h, so the screen is filled with spaces in attribute 07h.
  for (auto& c : adapter) c = Cell{0x20, 0x07};
}

void HeadlessMachine::key(uint16_t value, uint8_t shift) {
  keys.push_back({value, shift});
}

// Each CR and each LF queues its own Enter, so "\r\n" presses it twice.
void HeadlessMachine::type(std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      key(kKeyEnter);
    } else if (c == '\x1b') {
      key(kKeyEscape);
    } else if (c == '\t') {
      key(kKeyTab);
    } else if (c == '\b') {
      key(kKeyBackspace);
    } else {
      // 'A' is queued as 1E41h with left Shift; a character outside 20h to 7Eh as value 0 without
      // Shift.
      key(key_value_for(c), shifted_for(c) ? kShiftLeft : 0);
    }
  }
}

// The text is cut at the right edge: on 80 columns, col 78 with len 5 gives two characters. A row
// past the bottom gives an empty string.
std::string HeadlessMachine::row_text(int row, int col, int len) const {
  std::string s;
  if (large_view) {
    const Extent e = large_view_extent;
    for (int i = 0; i < len && col + i < e.cols && row < e.rows; ++i)
      s.push_back(static_cast<char>(large_view[row * e.cols + col + i].ch));
    return s;
  }
  const ScreenBuffer& b = shown();
  for (int i = 0; i < len && col + i < kCols && row < kRows; ++i)
    s.push_back(static_cast<char>(b[row * kCols + col + i].ch));
  return s;
}

void HeadlessMachine::set_cursor(int row, int col) {
  cursor_row = row;
  cursor_col = col;
}

void HeadlessMachine::get_cursor(int& row, int& col) {
  row = cursor_row;
  col = cursor_col;
}

void HeadlessMachine::begin_full_screen() {
  full_screen = true;
  ++full_screen_begins;
}

// Only an end that closes an open full screen is counted, so repeated calls are harmless to the
// tally.
void HeadlessMachine::end_full_screen() {
  if (full_screen) ++full_screen_ends;
  full_screen = false;
}

uint16_t HeadlessMachine::read_key() {
  // The hook runs before the queue is tested, so it can still supply the key about to be read.
  if (on_key_wait) on_key_wait(*this);
  if (keys.empty()) throw ScriptEnded{};
  ScriptedKey k = keys.front();
  keys.pop_front();
  last_shift_ = k.shift;
  idle_waits_ = 0;
  // The next port write or hold then pulls the speaker's time back to now_us, even if it had run
  // ahead.
  take_over_ = true;
  return k.value;
}

bool HeadlessMachine::wait_key(int ms) {
  if (!keys.empty()) return true;
  // The whole wait passes at once on the virtual clock.
  now_us += static_cast<uint64_t>(ms) * 1000;
  if (++idle_waits_ > kIdleWaitLimit) throw ScriptEnded{};
  return false;
}

uint32_t HeadlessMachine::ticks() {
  // The fraction is dropped: one second, 18.2 ticks, reads as 18.
  return static_cast<uint32_t>(static_cast<double>(now_us) / 1e6 * kTicksPerSecond);
}

void HeadlessMachine::sleep_units(uint32_t units) {
  // speaker_hold also records in sleeps; waits tells the program's own pauses apart.
  sleeps.push_back(units);
  waits.push_back(units);
  now_us += static_cast<uint64_t>(std::llround(units * kUnitUs));
}

int HeadlessMachine::console_read_key_echo() {
  if (console_input.empty()) return -1;
  // Unsigned, so that byte FFh returns 255 and not the -1 of end of input.
  auto c = static_cast<unsigned char>(console_input.front());
  console_input.erase(0, 1);
  stderr_text.push_back(static_cast<char>(c));
  return c;
}

uint16_t HeadlessMachine::large_print_probe() {
  return large_print_resident ? kLargePrintSignature : 0;
}

ScreenBuffer* HeadlessMachine::large_print_buffer() {
  if (!large_print_resident) return nullptr;
  driver_buffer_active = true;
  return &driver_buffer;
}

}  // namespace tal::pc
