// Keyboard input: keypad translation, colour keys and help paging in
// read_key; title bars and the help tables they select.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "amounts/amounts.h"
#include "register/store.h"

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

// Scan codes of the keys that commands and help entries name.
inline constexpr uint8_t kScanEscape = 0x01;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanQ = 0x10;
inline constexpr uint8_t kScanW = 0x11;
inline constexpr uint8_t kScanE = 0x12;
inline constexpr uint8_t kScanT = 0x14;
inline constexpr uint8_t kScanP = 0x19;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanS = 0x1F;
inline constexpr uint8_t kScanD = 0x20;
inline constexpr uint8_t kScanF = 0x21;
inline constexpr uint8_t kScanH = 0x23;
inline constexpr uint8_t kScanL = 0x26;
inline constexpr uint8_t kScanC = 0x2E;
inline constexpr uint8_t kScanB = 0x30;
inline constexpr uint8_t kScanN = 0x31;
inline constexpr uint8_t kScanM = 0x32;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPageUp = 0x49;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPageDown = 0x51;
inline constexpr uint8_t kScanInsert = 0x52;
inline constexpr uint8_t kScanDelete = 0x53;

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

// Low byte of the key value that ENTER gives for a shown help entry.
inline constexpr uint8_t kHelpEntryChar = 0xFF;

inline constexpr uint8_t scan_of(uint16_t key) {
  return static_cast<uint8_t>(key >> 8);
}

// The record status word that commands and help entries test: the
// register's own bits (record_status) with STATUS_NO_SEARCH while no search
// has been started and STATUS_NO_TAB_CATEGORY while no category has been
// listed; an empty register gives STATUS_EMPTY alone.
uint16_t status_word(const StoreState& s, bool search_flag, const CategoryState& c);

uint16_t read_key(Tal& t);
// A key for a screen with keys of its own (the register list, reconcile):
// straight from the keyboard, with only the colour keys carried out on the
// way, as read_key carries them out.
uint16_t read_key_with_colours(Tal& t);
void show_title_bar(Tal& t, std::string_view title, std::span<const HelpEntry> table);

// A refused key: its tone as ever, its words on row 23 until the next key,
// and a flash of the screen when the tone is not heard (the sound off).
enum class RefusalTone { error, not_found };
void refuse_key(Tal& t, std::string_view words, RefusalTone tone = RefusalTone::error);
// The tone and the flash alone, for a screen that says the words on a
// notice row of its own.
void signal_refusal(Tal& t, RefusalTone tone = RefusalTone::error);

extern const std::span<const HelpEntry> kMainMenuHelp;
extern const std::string_view kMainMenuTitle;
extern const std::string_view kEditingTitle;
extern const std::string_view kSearchingTitle;

}  // namespace tal
