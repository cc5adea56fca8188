// Drawing helpers shared by the full-screen views (list, reconcile, keys).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/tal.h"

namespace tal::view {

inline void fill_row(Tal& t, int row, uint8_t attr) {
  for (int c = 0; c < pc::kCols; ++c) cell_at(t, {row, c}) = pc::Cell{' ', attr};
}

// Writes the whole row: the text from column 0, blanks after it.
inline void put_row(Tal& t, int row, std::string_view text, uint8_t attr) {
  for (int c = 0; c < pc::kCols; ++c) {
    uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
    cell_at(t, {row, c}) = pc::Cell{ch, attr};
  }
}

inline void put_row(Tal& t, int row, const std::array<uint8_t, pc::kCols>& cells, uint8_t attr) {
  put_row(t, row, std::string_view(reinterpret_cast<const char*>(cells.data()), cells.size()),
          attr);
}

// A file name in at most `width` columns: a long path keeps its end, where
// the file's own name stands, after "...".
inline std::string name_within(std::string_view name, size_t width) {
  if (name.size() <= width) return std::string(name);
  if (width <= 3) return std::string(name.substr(name.size() - width));
  return "..." + std::string(name.substr(name.size() - (width - 3)));
}

// The rows a view draws on: row 24 is left as the start-up screen left
// it, so that an 80 x 24 terminal shows every view whole.
inline constexpr int kViewRows = pc::kRows - 1;

// A blank screen in the normal attribute, the cursor hidden.
inline void clear_view(Tal& t) {
  display_off(t);
  for (int row = 0; row < kViewRows; ++row) fill_row(t, row, t.screen.normal);
  display_on(t);
  cursor_menu(t);
}

}  // namespace tal::view
