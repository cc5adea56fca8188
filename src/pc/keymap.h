// The US keyboard as the keyboard BIOS reports it: for each printable
// character, the scan code of its key and whether Shift is held for it.
#pragma once

#include <array>
#include <cstdint>

namespace tal::pc {

struct KeyCode {
  uint8_t scan;
  bool shifted;
};

// Characters 20h to 7Eh.
inline constexpr std::array<KeyCode, 0x5F> kPrintableKeys = {{
    {0x39, false},  // space
    {0x02, true},   // !
    {0x28, true},   // "
    {0x04, true},   // #
    {0x05, true},   // $
    {0x06, true},   // %
    {0x08, true},   // &
    {0x28, false},  // quote
    {0x0A, true},   // (
    {0x0B, true},   // )
    {0x09, true},   // *
    {0x0D, true},   // +
    {0x33, false},  // ,
    {0x0C, false},  // -
    {0x34, false},  // .
    {0x35, false},  // /
    {0x0B, false},  // 0
    {0x02, false},  // 1
    {0x03, false},  // 2
    {0x04, false},  // 3
    {0x05, false},  // 4
    {0x06, false},  // 5
    {0x07, false},  // 6
    {0x08, false},  // 7
    {0x09, false},  // 8
    {0x0A, false},  // 9
    {0x27, true},   // :
    {0x27, false},  // ;
    {0x33, true},   // <
    {0x0D, false},  // =
    {0x34, true},   // >
    {0x35, true},   // ?
    {0x03, true},   // @
    {0x1E, true},   // A
    {0x30, true},   // B
    {0x2E, true},   // C
    {0x20, true},   // D
    {0x12, true},   // E
    {0x21, true},   // F
    {0x22, true},   // G
    {0x23, true},   // H
    {0x17, true},   // I
    {0x24, true},   // J
    {0x25, true},   // K
    {0x26, true},   // L
    {0x32, true},   // M
    {0x31, true},   // N
    {0x18, true},   // O
    {0x19, true},   // P
    {0x10, true},   // Q
    {0x13, true},   // R
    {0x1F, true},   // S
    {0x14, true},   // T
    {0x16, true},   // U
    {0x2F, true},   // V
    {0x11, true},   // W
    {0x2D, true},   // X
    {0x15, true},   // Y
    {0x2C, true},   // Z
    {0x1A, false},  // [
    {0x2B, false},  // backslash
    {0x1B, false},  // ]
    {0x07, true},   // ^
    {0x0C, true},   // _
    {0x29, false},  // `
    {0x1E, false},  // a
    {0x30, false},  // b
    {0x2E, false},  // c
    {0x20, false},  // d
    {0x12, false},  // e
    {0x21, false},  // f
    {0x22, false},  // g
    {0x23, false},  // h
    {0x17, false},  // i
    {0x24, false},  // j
    {0x25, false},  // k
    {0x26, false},  // l
    {0x32, false},  // m
    {0x31, false},  // n
    {0x18, false},  // o
    {0x19, false},  // p
    {0x10, false},  // q
    {0x13, false},  // r
    {0x1F, false},  // s
    {0x14, false},  // t
    {0x16, false},  // u
    {0x2F, false},  // v
    {0x11, false},  // w
    {0x2D, false},  // x
    {0x15, false},  // y
    {0x2C, false},  // z
    {0x1A, true},   // {
    {0x2B, true},   // |
    {0x1B, true},   // }
    {0x29, true},   // ~
}};
static_assert(kPrintableKeys.size() == 0x7F - 0x20);

// Scan codes of Alt+1 to Alt+0.
inline constexpr uint8_t kAltDigitScan[10] = {0x81, 0x78, 0x79, 0x7A, 0x7B,
                                              0x7C, 0x7D, 0x7E, 0x7F, 0x80};  // by digit 0..9

// The BIOS key value of a printable character; 0 for anything else.
constexpr uint16_t key_value_for(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u > 0x7E) return 0;
  return static_cast<uint16_t>(kPrintableKeys[u - 0x20].scan << 8 | u);
}
constexpr bool shifted_for(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u <= 0x7E && kPrintableKeys[u - 0x20].shifted;
}
// Ctrl+letter: the letter's scan code with the control character.
constexpr uint16_t ctrl_key_for(char letter) {
  char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter + 32) : letter;
  return static_cast<uint16_t>(key_value_for(lower) & 0xFF00) | static_cast<uint16_t>(lower & 0x1F);
}
// Alt+letter: the letter's scan code with character 00h; Alt+digit: 78h to 81h.
constexpr uint16_t alt_key_for(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(kAltDigitScan[c - '0'] << 8);
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return static_cast<uint16_t>(key_value_for(lower) & 0xFF00);
}

}  // namespace tal::pc
