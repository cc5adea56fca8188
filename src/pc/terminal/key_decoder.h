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
  // The character of a key with the eighth bit set, as terminals that send
  // Alt that way give it: the colour keys Alt+1 to Alt+0, Alt+B and Alt+F.
  std::optional<BiosKey> eight_bit_alt(int ch) const;

  // One key read, with the key that came right after it when the first one
  // is ESC (nothing when none came within the escape delay).
  DecodedKeys decode(CursesKey key, std::optional<CursesKey> following) const;

  // Binds a key code of the machine's own (for a sequence it taught ncurses)
  // to a key value.
  void bind(int key_code, BiosKey key) { extended_.emplace_back(key_code, key); }

 private:
  std::vector<std::pair<int, BiosKey>> extended_;
};

// The names of the terminfo capabilities looked up for `KeyDecoder`, in
// the order of its table (for tests and diagnostics).
std::vector<const char*> extended_key_names();

// Escape sequences that terminals send whatever their terminfo entry says:
// cursor and editing keys in both cursor modes, the keypad in application
// mode, function keys, Shift and Ctrl with cursor keys. Each is taught to
// ncurses when the terminal's entry has no key for it, bound to an ncurses
// key code, or to a code of the machine's own for `value`.
struct FallbackSequence {
  const char* sequence;
  int key_code;        // 0: none of ncurses' codes
  uint16_t value = 0;  // the key value where there is no ncurses code
};
std::vector<FallbackSequence> fallback_sequences();
// The first of the key codes the machine gives its own sequences.
inline constexpr int kFirstOwnKeyCode = 0x7000;

}  // namespace tal::pc
