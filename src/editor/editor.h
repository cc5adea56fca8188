// The record editor (EDITING and SEARCHING modes) and the search.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tal {

struct Tal;

struct EditorState {
  // The last listed category: "~~~" until the category totals show one.
  std::array<uint8_t, 3> last_listed_category{'~', '~', '~'};
  uint8_t amount_state = 0;
};

void edit_record(Tal& t);

bool record_matches(const Tal& t, int position);
// First matching register record at or after `start`, or none.
std::optional<uint16_t> find_match(const Tal& t, uint16_t start);

}  // namespace tal
