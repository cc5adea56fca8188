// The main menu's commands as one table: a row a command, from which the
// menu finds the command of a key, refuses it, makes its undo step and
// carries it out, and the F1 page lists it. A new command is a new row.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/machine.h"
#include "screen/keys.h"

namespace tal {

struct Tal;

// Where a command's work ends in the menu's loop.
enum class Next { redisplay, title, key, quit };

// Whether the command's key counts only with a Shift key down, or up.
enum class ShiftHeld : uint8_t { either, down, up };

struct MenuCommand {
  uint8_t scan;           // the key's scan code
  ShiftHeld shift;        // the Shift state the key needs
  uint8_t entry;          // a help entry's code that stands for it (0: none)
  uint16_t refused_when;  // status word bits that refuse it
  // Besides those, the words it is refused with now, else empty (null: none).
  std::string_view (*refusal)(const Tal&);
  bool changes_register;      // an undo step of its own
  Next (*carry_out)(Tal&);    // the command's work
  std::string_view f1_words;  // its line on the F1 page (empty: the row before tells it)
};

// In the F1 page's order: the menu's letters and cursor keys, then the
// function keys.
extern const std::span<const MenuCommand> kMenuCommands;

inline constexpr bool is_function_key(uint8_t scan) {
  return scan >= scan_of(pc::kKeyF1) && scan <= scan_of(pc::kKeyF10);
}

}  // namespace tal
