// Keyboard input: keypad translation, colour keys and help paging in
// read_key; title bars and the help tables they select.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tal {

struct Tal;

// Help entry: condition word, key code, 56-character text.
struct HelpEntry {
  uint16_t condition;  // bit 14 first, bit 15 last, others status bits
  uint8_t key;         // scan code, shifted command code, or 00h
  std::string_view text;
};

inline constexpr uint16_t kHelpFirst = 0x4000;
inline constexpr uint16_t kHelpLast = 0x8000;

// Shifted command codes used in help tables.
inline constexpr uint8_t kShiftS = 0xF1;
inline constexpr uint8_t kShiftM = 0xF2;
inline constexpr uint8_t kShiftP = 0xF3;
inline constexpr uint8_t kShiftW = 0xF4;
inline constexpr uint8_t kShiftH = 0xF5;

struct KeysState {
  std::span<const HelpEntry> table{};  // current help table
  int help_position = 0;               // index into table
  uint8_t shown_entry_key = 0;
  uint8_t last_key = 0;      // scan code of the newest returned key
  uint8_t previous_key = 0;  // scan code of the one before
};

uint16_t read_key(Tal& t);
void show_title_bar(Tal& t, std::string_view title, std::span<const HelpEntry> table);

extern const std::span<const HelpEntry> kMainMenuHelp;
extern const std::string_view kMainMenuTitle;
extern const std::string_view kEditingTitle;
extern const std::string_view kSearchingTitle;

}  // namespace tal
