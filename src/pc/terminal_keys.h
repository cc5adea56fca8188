// Keys of the terminal as the keyboard BIOS of a US keyboard reports them:
// ncurses key codes and characters become key values (scan code high,
// character low) with the Shift state that goes with them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tal::pc {

struct BiosKey {
  uint16_t value = 0;
  uint8_t shift = 0;  // kShiftLeft while the key is a shifted one
  bool operator==(const BiosKey&) const = default;
};

// A key as ncurses delivers it: a key code (KEY_UP and the like) or a
// character (wide, as wget_wch gives it).
struct CursesKey {
  bool is_code = false;
  int value = 0;
  bool operator==(const CursesKey&) const = default;
};

// The key values of one key read from the terminal, and whether the key
// that followed an ESC was taken into them (as the letter of an Alt key).
struct DecodedKeys {
  std::vector<BiosKey> keys;
  bool took_following = false;
};

class KeyDecoder {
 public:
  // `resolve` gives the key code ncurses assigned to a terminfo key
  // capability of its own (keypad keys in application mode, Ctrl+cursor
  // keys), or 0 when the terminal has none.
  KeyDecoder() = default;
  explicit KeyDecoder(const std::function<int(const char*)>& resolve);

  // A key code of ncurses (KEY_*); nothing for keys without a BIOS value.
  std::optional<BiosKey> code(int key_code) const;
  // A character typed: printable ASCII, control characters, DEL, and the
  // characters of code page 437 above 7Fh (as Alt+keypad would give them).
  std::optional<BiosKey> character(int ch) const;
  // ESC then `ch` at once: Alt+letter, Alt+digit, Alt+- and Alt+=.
  std::optional<BiosKey> alt(int ch) const;

  // One key read, with the key that came right after it when the first one
  // is ESC (nothing when none came within the escape delay).
  DecodedKeys decode(CursesKey key, std::optional<CursesKey> following) const;

 private:
  std::vector<std::pair<int, BiosKey>> extended_;
};

// The names of the terminfo capabilities looked up for `KeyDecoder`, in
// the order of its table (for tests and diagnostics).
std::vector<const char*> extended_key_names();

// Escape sequences that terminals send for cursor and editing keys whatever
// their terminfo entry says (CSI and SS3 forms); bound to the key codes when
// the terminal's entry does not already bind them.
struct FallbackSequence {
  const char* sequence;
  int key_code;
};
std::vector<FallbackSequence> fallback_sequences();

}  // namespace tal::pc
