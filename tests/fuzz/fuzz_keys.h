// Turns fuzzer bytes into key presses: most bytes pick one of the keys the
// program acts on (so the fuzzer spends its time on meaningful input), a
// marker byte lets the next two bytes form any key value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/headless.h"
#include "pc/keymap.h"

namespace tal::fuzz {

struct FuzzKey {
  uint16_t value;
  uint8_t shift;
};

inline constexpr uint8_t S = pc::kShiftLeft;

inline constexpr std::array<FuzzKey, 48> kKeys = {{
    {pc::kKeyUp, 0},         // previous record
    {pc::kKeyDown, 0},       // next record
    {pc::kKeyHome, 0},       // first record
    {pc::kKeyEnd, 0},        // last record
    {pc::kKeyPageUp, 0},     // help paging
    {pc::kKeyPageDown, 0},   // help paging
    {pc::kKeyInsert, 0},     // insert and edit
    {pc::kKeyDelete, 0},     // delete with confirmation
    {pc::kKeyEnter, 0},      // next field, help entry
    {pc::kKeyEscape, 0},     // end of editing, print interruption
    {pc::kKeyTab, 0},        // next number, copy, category
    {pc::kKeyBackspace, 0},  // erase
    {0x1265, 0},             // e
    {0x2064, 0},             // d
    {0x1F73, 0},             // s
    {0x1F53, S},             // S
    {0x324D, S},             // M
    {0x1950, S},             // P
    {0x1157, S},             // W
    {0x2348, S},             // H
    {0x1970, 0},             // p without Shift
    {0x1474, 0},             // t
    {0x2E63, 0},             // c
    {0x3062, 0},             // b
    {0x2166, 0},             // f
    {0x266C, 0},             // l
    {0x1579, 0},             // y
    {0x316E, 0},             // n
    {0x0231, 0},             // 1
    {0x0332, 0},             // 2
    {0x0B30, 0},             // 0
    {0x0939, 0},             // 9
    {0x342E, 0},             // .
    {0x0C2D, 0},             // -
    {0x0D2B, S},             // +
    {0x2041, S},             // A (text)
    {0x3920, 0},             // space
    {0x1A7B, S},             // { (refused in text)
    {0x7800, 0},             // Alt+1 colour preset
    {0x3000, 0},             // Alt+B background
    {0x2100, 0},             // Alt+F foreground
    {0x4F31, 0},             // keypad 1 with Num Lock
    {0x5133, 0},             // keypad 3 with Num Lock
    {0x4E2B, 0},             // keypad +
    {0x1205, 0},             // Ctrl+E
    {0x1200, 0},             // Alt+E
    {0x2E43, S},             // C
    {0x1051, S},             // Q (ends the run)
}};
static_assert(kKeys.size() == 48);

inline constexpr uint8_t kRawMarker = 0xFF;

// Queues the keys that `data` stands for. Q is left out except as the last
// key, so that a storm runs through the whole input.
inline void queue_keys(pc::HeadlessMachine& m, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == kRawMarker && i + 2 < size) {
      m.key(static_cast<uint16_t>(data[i + 1] << 8 | data[i + 2]), 0);
      i += 2;
      continue;
    }
    const FuzzKey& k = kKeys[data[i] % (kKeys.size() - 1)];
    m.key(k.value, k.shift);
  }
}

}  // namespace tal::fuzz
