#include "browser/views.h"

#include <algorithm>
#include <string_view>

#include "amounts/balances.h"
#include "app/tal.h"

namespace tal {

namespace {

// Columns of a record row.
constexpr int kNumberCol = 1;
constexpr int kDateCol = 7;    // "mm/dd"
constexpr int kPayeeCol = 13;  // 27 characters
constexpr int kCategoryCol = 41;
constexpr int kAmountEnd = 55;  // the signed Amount ends here
constexpr int kMarkCol = 57;
constexpr int kBalanceEnd = 78;  // the balance ends here
static_assert(kPayeeCol + kPayee.width < kCategoryCol);
static_assert(kCategoryCol + kCategory.width < kAmountEnd - kAmount.width);

constexpr int kNoticeRow = 23;
constexpr int kNoticeCol = 11;  // as the start-up screen puts its notice
constexpr int kNoticeWidth = pc::kCols - kNoticeCol;

// Row 23 for each mode; the main menu's is the start-up notice.
constexpr std::string_view kNotices[] = {
    kStartupNotice,                                                         // main menu
    "ENTER next field  ESCAPE ends  PAGE UP and PAGE DOWN show help",       // editing
    "ENTER next field  ESCAPE searches  PAGE UP and PAGE DOWN show help",   // searching
    "TAB a payee used before  ENTER next  ESCAPE ends  PAGE UP/DOWN help",  // editing Payee/Note
};
static_assert(std::size(kNotices) == 4);
constexpr bool notices_fit() {
  for (std::string_view n : kNotices)
    if (n.size() > static_cast<size_t>(kNoticeWidth)) return false;
  return true;
}
static_assert(notices_fit());

uint8_t shown(uint8_t b) {
  return b == kEmpty || b == kFileEmpty ? ' ' : b;
}

void put_right(std::array<uint8_t, pc::kCols>& row, int end, std::string_view text) {
  int col = end - static_cast<int>(text.size()) + 1;
  for (char c : text) {
    if (col >= 0 && col < pc::kCols) row[col] = static_cast<uint8_t>(c);
    ++col;
  }
}

void put_left(std::array<uint8_t, pc::kCols>& row, int col, std::string_view text) {
  for (char c : text) {
    if (col < pc::kCols) row[col] = static_cast<uint8_t>(c);
    ++col;
  }
}

}  // namespace

SavedScreen save_screen(Tal& t) {
  SavedScreen s;
  s.cells = *t.screen.segment;
  s.cursor = get_cursor(t);
  s.shape = t.m.cursor_shape();
  s.normal = t.screen.normal;
  s.highlight = t.screen.highlight;
  return s;
}

void restore_screen(Tal& t, const SavedScreen& saved) {
  *t.screen.segment = saved.cells;
  if (saved.normal != t.screen.normal || saved.highlight != t.screen.highlight)
    recolour_screen(t, saved.normal, saved.highlight);
  t.m.set_cursor_shape(saved.shape);
  set_cursor(t, saved.cursor);
}

Move move_list(ListCursor& c, uint16_t key) {
  const int last = std::max(c.count - 1, 0);
  int to = c.selected;
  switch (key) {
    case pc::kKeyUp:
      to = c.selected - 1;
      break;
    case pc::kKeyDown:
      to = c.selected + 1;
      break;
    case pc::kKeyPageUp:
      to = std::max(c.selected - c.shown, 0);
      if (c.selected == 0) to = -1;
      break;
    case pc::kKeyPageDown:
      to = std::min(c.selected + c.shown, last);
      if (c.selected == last) to = c.count;
      break;
    case pc::kKeyHome:
      to = c.selected == 0 ? -1 : 0;
      break;
    case pc::kKeyEnd:
      to = c.selected == last ? c.count : last;
      break;
    default:
      return Move::not_a_move;
  }
  if (c.count == 0 || to < 0 || to > last) return Move::refused;
  // PAGE UP and PAGE DOWN turn the page; the other keys scroll just enough.
  if (key == pc::kKeyPageDown) {
    c.top = std::min(c.top + c.shown, std::max(c.count - c.shown, 0));
  } else if (key == pc::kKeyPageUp) {
    c.top = std::max(c.top - c.shown, 0);
  }
  c.selected = to;
  if (c.selected < c.top) c.top = c.selected;
  if (c.selected >= c.top + c.shown) c.top = c.selected - c.shown + 1;
  return Move::moved;
}

uint16_t read_list_key(Tal& t, ListCursor& c, const std::function<void()>& draw_rows) {
  for (;;) {
    const uint16_t key = read_key_with_colours(t);
    switch (move_list(c, key)) {
      case Move::moved:
        draw_rows();
        continue;
      case Move::refused:
        error_tone(t);
        continue;
      case Move::not_a_move:
        return key;
    }
  }
}

std::array<uint8_t, pc::kCols> record_heading(bool balance) {
  std::array<uint8_t, pc::kCols> row;
  row.fill(' ');
  put_left(row, kNumberCol, "Num");
  put_left(row, kDateCol, "Date");
  put_left(row, kPayeeCol, "Payee/Note");
  put_left(row, kCategoryCol, "Cat");
  put_right(row, kAmountEnd, "Amount");
  put_left(row, kMarkCol, "M");
  if (balance) put_right(row, kBalanceEnd, "Balance");
  return row;
}

std::array<uint8_t, pc::kCols> record_row(Tal& t, uint16_t position, bool balance) {
  std::array<uint8_t, pc::kCols> row;
  row.fill(' ');
  const uint8_t* r = t.store.area.data() + position;
  for (int i = 0; i < kNumber.width; ++i) row[kNumberCol + i] = shown(r[kNumber.offset + i]);
  // Month right aligned before the "/", the day after it.
  const std::string_view month = field_bytes(r, kMonth);
  const std::string_view day = field_bytes(r, kDay);
  put_right(row, kDateCol + 1, month);
  if (!month.empty() || !day.empty()) row[kDateCol + 2] = '/';
  put_left(row, kDateCol + 3, day);
  for (int i = 0; i < kPayee.width; ++i) row[kPayeeCol + i] = shown(r[kPayee.offset + i]);
  for (int i = 0; i < kCategory.width; ++i) row[kCategoryCol + i] = shown(r[kCategory.offset + i]);
  if (!field_bytes(r, kAmount).empty()) {
    // The amount as the balances take it: added to zero with its sign.
    AmountsState& s = t.balances.scratch;
    load_amount(r, s.amount);
    Accumulator amount;
    clear_accumulator(amount);
    amount[0] = s.amount[0];
    add_digits(s.amount, amount);
    put_right(row, kAmountEnd, format_total(s, amount).display);
  }
  row[kMarkCol] = shown(r[kMark.offset]);
  if (balance) {
    const Accumulator& through = running_balance(t.balances, t.store, position);
    put_right(row, kBalanceEnd, balance_texts(t.balances, through).display);
  }
  return row;
}

void show_notice(Tal& t, Notice notice) {
  std::string_view text = kNotices[static_cast<int>(notice)];
  const std::string once = std::move(t.browser.notice);
  t.browser.notice.clear();
  if (notice == Notice::main_menu && !once.empty())
    text = std::string_view(once).substr(0, kNoticeWidth);
  put_text(t, text, {kNoticeRow, kNoticeCol});
  // The rest of the row empty, as the start-up screen leaves it.
  for (int col = kNoticeCol + static_cast<int>(text.size()); col < pc::kCols; ++col)
    cell_at(t, {kNoticeRow, col}).ch = 0x00;
}

bool undo_change(Tal& t) {
  if (!undo_last(t.undo, t.store)) return false;
  acknowledge_tone(t);
  return true;
}

bool redo_change(Tal& t) {
  if (!redo_last(t.undo, t.store)) return false;
  acknowledge_tone(t);
  return true;
}

}  // namespace tal
