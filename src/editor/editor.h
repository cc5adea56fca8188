// The record editor (EDITING and SEARCHING modes) and the search.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "register/store.h"
#include "screen/keys.h"

namespace tal {

struct Tal;

inline constexpr int kHelpTextSize = 56;

struct EditorState {
  uint8_t amount_state = 0;
  // The Category help table, whose TAB entry shows the last listed category
  // inside its quotes; built afresh each time the Category field is entered.
  std::array<char, kHelpTextSize> category_tab_text{};
  std::array<HelpEntry, 5> category_help{};
};

void edit_record(Tal& t);

// The search reads only the record store: the template at position 0 and
// the register records.
bool record_matches(const StoreState& s, int position);
// First matching register record at or after `start`, or none.
std::optional<uint16_t> find_match(const StoreState& s, uint16_t start);

}  // namespace tal
