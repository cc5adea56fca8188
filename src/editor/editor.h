// The record editor (EDITING and SEARCHING modes) and the search.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "screen/keys.h"

namespace tal {

struct Tal;

inline constexpr int kHelpTextSize = 56;

struct EditorState {
  // The last listed category: "~~~" until the category totals show one.
  std::array<uint8_t, 3> last_listed_category{'~', '~', '~'};
  uint8_t amount_state = 0;
  // The Category help table, whose TAB entry shows the last listed category
  // inside its quotes; built afresh each time the Category field is entered.
  std::array<char, kHelpTextSize> category_tab_text{};
  std::array<HelpEntry, 5> category_help{};
};

void edit_record(Tal& t);

bool record_matches(const Tal& t, int position);
// First matching register record at or after `start`, or none.
std::optional<uint16_t> find_match(const Tal& t, uint16_t start);

}  // namespace tal
