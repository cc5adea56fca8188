/*
 * Reads keys for the program's screens and deals with those that belong to no single screen.
 * read_key turns keypad digits into main-row keys, carries out colour keys and pages the help
 * entries itself, and returns the remaining keys to its caller. show_title_bar must set the help
 * table first; page_help then moves through it and notes the key of the entry shown, which
 * read_key returns when Enter is pressed. This state lives in t.keys. The last functions tell the
 * user that a key was refused, by words, sound or a flash.
 */
#include "screen/keys.h"

#include <array>

#include "app/tal.h"
#include "pc/cp437.h"

namespace tal {

using pc::operator""_cp;

namespace {

constexpr uint16_t kEmptyFirst = STATUS_EMPTY | STATUS_FIRST;
constexpr uint16_t kEmptyLast = STATUS_EMPTY | STATUS_LAST;
// Hides an entry when the register is empty, the record is no check or it is marked; one shared
// bit is enough.
constexpr uint16_t kNoUnprintedCheck = STATUS_EMPTY | STATUS_NOT_CHECK | STATUS_MARKED;

// The main menu's help entries, paged on the menu line. An entry is hidden
// while its condition shares a bit with the record status word.
constexpr std::array<HelpEntry, 20> kMainMenuEntries{{
    {kHelpFirst, kScanQ, "             «Q» to quit and return to DOS              "_cp},
    {kEmptyFirst, kScanUp, "               UP─ARROW to previous record              "_cp},
    {kEmptyLast, kScanDown, "                DOWN─ARROW to next record               "_cp},
    {kEmptyFirst, kScanHome, "                  HOME to first record                  "_cp},
    {kEmptyLast, kScanEnd, "                   END to last record                   "_cp},
    {STATUS_EMPTY, kScanE, "             «E» to edit the current record             "_cp},
    {STATUS_EMPTY, kScanD, "            «D» to display the current record           "_cp},
    {kNoUnprintedCheck, kShiftP, "           SHIFT─P to print the current check           "_cp},
    {kNoUnprintedCheck, kShiftW, "    SHIFT─W to note the current check as hand written   "_cp},
    {STATUS_EMPTY, kShiftH, "      SHIFT─H to batch print all unprinted checks       "_cp},
    {STATUS_EMPTY, kScanS, "            «S» to search from the beginning            "_cp},
    {STATUS_EMPTY | STATUS_NO_SEARCH, kShiftS,
     "              SHIFT─S to continue a search              "_cp},
    {STATUS_EMPTY, kShiftM, "          SHIFT─M to mark a record as cleared           "_cp},
    {STATUS_EMPTY, kScanL, "                 «L» to print a listing                 "_cp},
    {STATUS_EMPTY, kScanC, "    «C» for checkbook balance through current record    "_cp},
    {STATUS_EMPTY, kScanB, "    «B» for balance to match the last bank statement    "_cp},
    {STATUS_EMPTY, kScanT, "                 «T» for category totals                "_cp},
    {0x0000, kScanF, "              «F» for file capacity status              "_cp},
    {STATUS_FULL, kScanInsert, "  INSERT to insert a blank record following the current "_cp},
    {kHelpLast | STATUS_EMPTY, kScanDelete,
     "           DELETE to delete the current record          "_cp},
}};

// Checked at compile time on the converted texts, so an entry of another length than the menu
// line's 56 cells stops the build.
constexpr bool all_texts_fit_the_menu_line(const auto& entries) {
  for (const HelpEntry& e : entries)
    if (e.text.size() != 56) return false;
  return true;
}
static_assert(all_texts_fit_the_menu_line(kMainMenuEntries));

constexpr std::string_view kMainMenuText =
    "  MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp;
constexpr std::string_view kEditingText =
    "   EDITING ── Use PAGE UP and PAGE DOWN keys for HELP   "_cp;
constexpr std::string_view kSearchingText =
    "  SEARCHING ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp;
static_assert(kMainMenuText.size() == 56);
static_assert(kEditingText.size() == 56);
static_assert(kSearchingText.size() == 56);

// The numeric keypad's digits, signs and point (with their characters, so
// with Num Lock on) become the main-row keys.
struct KeypadPair {
  // The high byte is the scan code and the low byte the character. The whole word is compared, so
  // the same keypad keys used as arrows, with another low byte, aren't changed.
  uint16_t keypad;
  uint16_t main_row;
};
constexpr std::array<KeypadPair, 13> kKeypad{{
    {0x4E2B, 0x0D2B},  // +
    {0x4A2D, 0x0C2D},  // -
    {0x5230, 0x0B30},  // 0
    {0x4F31, 0x0231},  // 1
    {0x5032, 0x0332},  // 2
    {0x5133, 0x0433},  // 3
    {0x4B34, 0x0534},  // 4
    {0x4C35, 0x0635},  // 5
    {0x4D36, 0x0736},  // 6
    {0x4737, 0x0837},  // 7
    {0x4838, 0x0938},  // 8
    {0x4939, 0x0A39},  // 9
    {0x532E, 0x342E},  // .
}};

// Alt+1 to Alt+0: foreground and background.
struct Preset {
  uint8_t foreground;
  uint8_t background;
};
// The order matters: colour_key indexes this table by the scan code's distance from Alt+1. No pair
// here is one that invisible would refuse, so presets are set without that test.
constexpr std::array<Preset, 10> kColourPresets{{
    {7, 1},   // Alt+1
    {11, 1},  // Alt+2
    {13, 1},  // Alt+3
    {7, 2},   // Alt+4
    {7, 3},   // Alt+5
    {1, 3},   // Alt+6
    {13, 3},  // Alt+7
    {3, 0},   // Alt+8
    {13, 0},  // Alt+9
    {7, 0},   // Alt+0
}};

// Alt+1 to Alt+0 have ten consecutive scan codes, 0x78 to 0x81, one for each preset.
constexpr uint16_t kAlt1 = 0x7800;
constexpr uint16_t kAlt0 = 0x8100;
constexpr uint16_t kAltB = 0x3000;
constexpr uint16_t kAltF = 0x2100;

uint16_t translate_keypad(uint16_t key) {
  for (const KeypadPair& p : kKeypad)
    if (p.keypad == key) return p.main_row;
  return key;
}

// Returns a reference, so assigning to it changes the working parameter itself.
uint8_t& foreground(Tal& t) {
  return t.params.working[kParamForeground];
}
uint8_t& background(Tal& t) {
  return t.params.working[kParamBackground];
}

// A foreground whose low three bits equal the background would be
// invisible, so the stepping keys pass over it.
bool invisible(Tal& t) {
  // The low three bits leave out brightness: on background 1 both foreground 1 and its bright form
  // 9 are passed over.
  return (foreground(t) & 7) == background(t);
}

// Carries out a colour key; false for any other key.
bool colour_key(Tal& t, uint16_t key) {
  bool preset = key >= kAlt1 && key <= kAlt0;
  if (!preset && key != kAltB && key != kAltF) return false;
  // Kept before derive_attributes replaces them, since recolour_screen needs the old pair to
  // recognise what is already on the screen.
  uint8_t previous_normal = t.screen.normal;
  uint8_t previous_highlight = t.screen.highlight;
  if (preset) {
    // Alt+3 is scan code 0x7A, two past Alt+1, and gives entry 2.
    const Preset& p = kColourPresets[scan_of(key) - scan_of(kAlt1)];
    foreground(t) = p.foreground;
    background(t) = p.background;
  } else if (key == kAltB) {
    do {
      // Steps through 0 to 7 and round again. With foreground 7, background 6 moves to 7, which
      // matches, and so on to 0. At most one of the eight can match, so the loop ends.
      background(t) = background(t) >= 7 ? 0 : background(t) + 1;
    } while (invisible(t));
  } else {
    do {
      // Steps through 1 to 14; 0 and 15 aren't reached this way. On background 1, foreground 8
      // moves to 9, is refused and ends at 10.
      foreground(t) = foreground(t) >= 14 ? 1 : foreground(t) + 1;
    } while (invisible(t));
  }
  derive_attributes(t.screen, foreground(t), background(t));
  recolour_screen(t, previous_normal, previous_highlight);
  return true;
}

// Wraps at both ends. The kHelpFirst and kHelpLast bits mark the ends, and the index tests keep
// `i` inside a table without them.
int next_entry(std::span<const HelpEntry> table, int i, bool down) {
  int last = static_cast<int>(table.size()) - 1;
  if (down) return (table[i].condition & kHelpLast) || i >= last ? 0 : i + 1;
  return (table[i].condition & kHelpFirst) || i <= 0 ? last : i - 1;
}

// Pages to the next entry that applies and shows it on the menu line.
void page_help(Tal& t, bool down) {
  std::span<const HelpEntry> table = t.keys.table;
  if (table.empty()) return;
  // Worked out at each press, because the current record may have changed since the last one.
  uint16_t status = status_word(t.store, t.browser.search_flag, t.categories);
  int i = t.keys.help_position;
  // The stored position may not fit the table now in use.
  if (i < 0 || i >= static_cast<int>(table.size())) i = 0;
  // At most one round through the table, should no entry apply.
  for (size_t tries = 0; tries < table.size(); ++tries) {
    // Moves before it tests, so the first PAGE DOWN after show_title_bar looks at entry 1, not 0.
    // On the first record of several, the main menu then passes UP─ARROW and shows DOWN─ARROW.
    i = next_entry(table, i, down);
    if ((table[i].condition & status) == 0) break;
  }
  t.keys.help_position = i;
  // The loop may have ended without finding an entry that applies; the menu line and the
  // remembered key then stay as they were.
  if ((table[i].condition & status) != 0) return;
  save_cursor(t);
  cursor_menu(t);
  set_cursor(t, {kMenuRow, kMenuCol});
  show_message(t, table[i].text, false, 2, true);
  restore_cursor(t);
  // Remembered so that Enter in read_key can act as the key this entry describes.
  t.keys.shown_entry_key = table[i].key;
}

uint16_t returned(Tal& t, uint16_t key) {
  // Keys that read_key handles itself don't come through here, so paging help or changing colours
  // leaves both fields alone.
  t.keys.previous_key = t.keys.last_key;
  t.keys.last_key = scan_of(key);
  return key;
}

}  // namespace

const std::span<const HelpEntry> kMainMenuHelp{kMainMenuEntries};
const std::string_view kMainMenuTitle{kMainMenuText};
const std::string_view kEditingTitle{kEditingText};
const std::string_view kSearchingTitle{kSearchingText};

uint16_t status_word(const StoreState& s, bool search_flag, const CategoryState& c) {
  uint16_t status = record_status(s);
  // For an empty register the status is returned as it is, without the search and category bits.
  if (status == STATUS_EMPTY) return status;
  if (!search_flag) status |= STATUS_NO_SEARCH;
  if (c.last_listed[0] == '~') status |= STATUS_NO_TAB_CATEGORY;
  return status;
}

uint16_t read_key(Tal& t) {
  for (;;) {
    uint16_t key = translate_keypad(t.m.read_key());
    clear_said(t);  // a refusal or a failed job's reason stands until this key
    // On a monochrome screen the colour keys aren't carried out and go on to the caller like other
    // keys.
    if (!monochrome_segment(t) && colour_key(t, key)) continue;
    uint8_t scan = scan_of(key);
    if (scan == kScanEnter && t.keys.shown_entry_key != 0) {
      uint8_t entry_key = t.keys.shown_entry_key;
      // Cleared before returning, so a second Enter is an ordinary Enter. The low byte
      // kHelpEntryChar lets the caller tell a key chosen from the help from one that was typed.
      t.keys.shown_entry_key = 0;
      return returned(t, static_cast<uint16_t>(entry_key << 8 | kHelpEntryChar));
    }
    if (scan == kScanPageUp || scan == kScanPageDown) {
      // The page keys never reach the caller, even when the table is empty and page_help does
      // nothing.
      page_help(t, scan == kScanPageDown);
      continue;
    }
    return returned(t, key);
  }
}

// For callers that want the key as the machine gives it: no keypad translation, no help paging, no
// record in last_key, and a standing message isn't cleared.
uint16_t read_key_with_colours(Tal& t) {
  for (;;) {
    uint16_t key = t.m.read_key();
    if (!monochrome_segment(t) && colour_key(t, key)) continue;
    return key;
  }
}

void show_title_bar(Tal& t, std::string_view title, std::span<const HelpEntry> table) {
  put_text(t, title, {kMenuRow, kMenuCol});
  // Keeps a view, not a copy, so the table must outlive its use here. Clearing shown_entry_key
  // stops Enter from returning a key from the former screen's help.
  t.keys.table = table;
  t.keys.help_position = 0;
  t.keys.shown_entry_key = 0;
}

void signal_refusal(Tal& t, RefusalTone tone) {
  if (tone == RefusalTone::error)
    error_tone(t);
  else
    not_found_tone(t);
  // The flash takes the place of a tone that can't be heard or is turned off, so that a refusal is
  // still noticed.
  if (!t.m.sound_heard() || !error_tones_on(param(t, kParamTone))) t.m.flash();
}

void refuse_key(Tal& t, std::string_view words, RefusalTone tone) {
  // The words stand until the next key that read_key takes, which clears them.
  say_until_key(t, words);
  signal_refusal(t, tone);
}

}  // namespace tal
