// Drawing helpers shared by the full-screen views (list, reconcile, keys).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/tal.h"

namespace tal::view {

// The rows a view draws on: row 24 is left as the start-up screen left
// it, so that an 80 x 24 terminal shows every view whole.
inline constexpr int kViewRows = pc::kRows - 1;

// What a view draws on: the large view while one is open, else the
// screen's rows 0 to 23.
inline pc::Extent view_extent(const Tal& t) {
  if (t.screen.large.empty()) return {kViewRows, pc::kCols};
  return t.screen.large_extent;
}

inline pc::Cell& view_cell(Tal& t, Pos at) {
  if (t.screen.large.empty()) return cell_at(t, at);
  return t.screen.large[static_cast<size_t>(at.row * t.screen.large_extent.cols + at.col)];
}

inline void fill_row(Tal& t, int row, uint8_t attr) {
  const int cols = view_extent(t).cols;
  for (int c = 0; c < cols; ++c) view_cell(t, {row, c}) = pc::Cell{' ', attr};
}

// Writes the whole row: the text from column 0, blanks after it.
inline void put_row(Tal& t, int row, std::string_view text, uint8_t attr) {
  const int cols = view_extent(t).cols;
  for (int c = 0; c < cols; ++c) {
    uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
    view_cell(t, {row, c}) = pc::Cell{ch, attr};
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

// A blank view in the normal attribute, the cursor hidden.
inline void clear_view(Tal& t) {
  display_off(t);
  for (int row = 0; row < view_extent(t).rows; ++row) fill_row(t, row, t.screen.normal);
  display_on(t);
  cursor_menu(t);
}

// The whole of a terminal larger than the screen, for a view that uses it
// while this lives: the terminal's rows, and its columns when `wide` (else
// the screen's 80). In a terminal of 80 x 24 or 80 x 25, or one that
// gives no more than the view would take from the screen, nothing opens:
// the view draws on the screen as ever. The screen's cells are untouched
// meanwhile and shown again at the end.
class WholeTerminal {
 public:
  WholeTerminal(Tal& t, bool wide);
  ~WholeTerminal();
  WholeTerminal(const WholeTerminal&) = delete;
  WholeTerminal& operator=(const WholeTerminal&) = delete;
  // After a key: true when a resize has changed what the view draws on,
  // which is then blank; the view lays itself out and draws again whole.
  bool follow();

 private:
  void open_view();
  void close_view();
  Tal& t_;
  bool wide_;
};

}  // namespace tal::view
