// The record editor (EDITING and SEARCHING modes) and the search.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/store.h"
#include "screen/keys.h"

namespace tal {

struct Tal;

inline constexpr int kHelpTextSize = 56;

// TAB in Payee/Note: the payees of the register that what was typed begins
// with, shown one after the other, then what was typed again.
struct PayeeCycle {
  bool active = false;
  std::string typed;
  std::vector<const uint8_t*> found;  // records, the most recent first
  int at = -1;                        // the one shown; -1 for what was typed
  // Category and Amount as they were before the first TAB: only empty ones
  // are filled from the payee's record.
  std::array<uint8_t, 3> category{};
  std::array<uint8_t, 10> amount{};
};

struct EditorState {
  uint8_t amount_state = 0;
  // The Category help table, whose TAB entry shows the last listed category
  // inside its quotes; built afresh each time the Category field is entered.
  std::array<char, kHelpTextSize> category_tab_text{};
  std::array<HelpEntry, 5> category_help{};
  PayeeCycle payee_cycle;
  // The fields the program filled for the user, a bit per field in ENTER's
  // order: the first character typed into one replaces it whole.
  uint8_t filled = 0;
  // Last year's register beside this one, once TAB has read it.
  std::optional<std::vector<uint8_t>> last_year;
};

// With `copy` every field but the Mark starts as filled by the program.
void edit_record(Tal& t, bool copy = false);

// The next sequential check number for the current record, as TAB in the
// Number field enters it: one more than the nearest earlier check, with its
// length and leading zeros ("099" gives "100"), "1" without one.
std::string next_check_number(const StoreState& s);

// The search reads only the record store: the template at position 0 and
// the register records.
bool record_matches(const StoreState& s, int position);
// First matching register record at or after `start`, or none.
std::optional<Position> find_match(const StoreState& s, Position start);

}  // namespace tal
