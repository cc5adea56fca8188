/*
 * Formats register records as text rows, moves a list's highlight, and looks after the surface
 * that full-screen views draw on. A key goes through read_list_key to move_list, which changes the
 * shared ListCursor and leaves drawing to the caller's callback. Rows and headings take their
 * columns from the same layout calculation, so a heading lines up with its records when both get
 * the same width. A view either saves and restores the screen's cells or draws in a separate large
 * buffer, whose being non-empty is the sign that it is open. Undo, redo and the row 23 notice are
 * thin steps over the program's shared state.
 */
#include "browser/views.h"

#include <algorithm>
#include <string_view>

#include "amounts/balances.h"
#include "app/tal.h"
#include "browser/view_screen.h"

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
// The payee fills columns 13 to 39, so column 40 stays blank before Category; a wider field stops
// the build instead of overwriting its neighbour.
static_assert(kPayeeCol + kPayee.width < kCategoryCol);
static_assert(kCategoryCol + kCategory.width < kAmountEnd - kAmount.width);

// Why a move of a list was refused.
constexpr std::string_view kListEmpty = "THE LIST IS EMPTY";
constexpr std::string_view kFirstRowReached = "THIS IS THE FIRST ROW";
constexpr std::string_view kLastRowReached = "THIS IS THE LAST ROW";

// Why a move was refused: the list empty, or its first or last row reached.
std::string_view refused_move_words(const ListCursor& c, uint16_t key) {
  // An empty list is tested first, because it has neither a first nor a last row to name. After
  // that a key that does not go back counts as forward, so this is meant for keys move_list has
  // refused.
  if (c.count == 0) return kListEmpty;
  const bool back = key == pc::kKeyUp || key == pc::kKeyPageUp || key == pc::kKeyHome;
  return back ? kFirstRowReached : kLastRowReached;
}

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
// The texts are indexed by the value of Notice, so they must stand in the order of that enum; this
// check catches a missing text but not two exchanged.
static_assert(std::size(kNotices) == 4);
constexpr bool notices_fit() {
  for (std::string_view n : kNotices)
    if (n.size() > static_cast<size_t>(kNoticeWidth)) return false;
  return true;
}
// show_notice cuts only the one-time notice to the 69 columns from column 11 to the edge; these
// fixed texts are written uncut, so their length is checked at build time.
static_assert(notices_fit());

char shown(uint8_t b) {
  return b == kEmpty || b == kFileEmpty ? ' ' : static_cast<char>(b);
}

void put_right(std::string& row, int end, std::string_view text) {
  // `end` is the column of the last character, not the one after it: "Amount" with end 55 fills
  // columns 50 to 55. Characters falling outside the row on either side are dropped.
  int col = end - static_cast<int>(text.size()) + 1;
  for (char c : text) {
    if (col >= 0 && col < static_cast<int>(row.size())) row[static_cast<size_t>(col)] = c;
    ++col;
  }
}

// Text running past the right edge is dropped, but `col` itself must not be negative: unlike
// put_right, nothing here tests for that.
void put_left(std::string& row, int col, std::string_view text) {
  for (char c : text) {
    if (col < static_cast<int>(row.size())) row[static_cast<size_t>(col)] = c;
    ++col;
  }
}

// Where a row wider than the screen's puts its columns: the Payee/Note
// column wider, and the Memo after it once there is room for it, each by
// at most kMostPad blanks; the columns from Category on `shift` to the
// right.
constexpr int kMostPad = 20;
constexpr int kMemoRoom = kMemo.width + 2;
struct WideColumns {
  int memo_col = -1;  // none
  int shift = 0;
};
// Without room for the Memo, the extra columns widen the payee alone, up to 20. With room, what is
// left after the Memo is split, the odd column going after the Memo: a rest of 7 gives pads of 3
// and 4, memo_col 44 and a shift of kMemoRoom + 7. The shift never exceeds the extra width, so the
// balance, ending at 78 + shift, stays inside the row.
WideColumns wide_columns(int width) {
  const int extra = std::max(width - pc::kCols, 0);
  if (extra < kMemoRoom) return {-1, std::min(extra, kMostPad)};
  const int rest = extra - kMemoRoom;
  const int payee_pad = std::min(rest / 2, kMostPad);
  const int memo_pad = std::min(rest - rest / 2, kMostPad);
  return {kCategoryCol + payee_pad, payee_pad + kMemoRoom + memo_pad};
}

// `row` must hold at least 80 characters, as exactly that many are copied.
std::array<uint8_t, pc::kCols> screen_row(const std::string& row) {
  std::array<uint8_t, pc::kCols> out;
  std::copy_n(row.begin(), pc::kCols, out.begin());
  return out;
}

// Beyond these a larger terminal's rows and columns are left blank.
constexpr int kMostViewRows = 200;
constexpr int kMostViewCols = 400;

// The large view a terminal of `terminal` gives; none (empty) where the
// screen serves.
pc::Extent large_view_for(pc::Extent terminal, bool wide) {
  const pc::Extent e{std::min(terminal.rows, kMostViewRows),
                     wide ? std::min(terminal.cols, kMostViewCols) : pc::kCols};
  // A large view must gain something in one direction and lose nothing in the other: 50 rows by 80
  // columns opens one, 25 by 80 does not, and 20 by 120 is turned down by the next test for having
  // too few rows.
  if (e.rows <= pc::kRows && e.cols <= pc::kCols) return {0, 0};
  if (e.rows < view::kViewRows || e.cols < pc::kCols) return {0, 0};
  return e;
}

}  // namespace

view::WholeTerminal::WholeTerminal(Tal& t, bool wide) : t_(t), wide_(wide) {
  open_view();
}

view::WholeTerminal::~WholeTerminal() {
  close_view();
}

void view::WholeTerminal::open_view() {
  const pc::Extent e = large_view_for(t_.m.terminal_extent(), wide_);
  if (e.rows == 0) return;
  t_.screen.large_extent = e;
  t_.screen.large.assign(static_cast<size_t>(e.rows * e.cols), pc::Cell{' ', t_.screen.normal});
  // The machine is handed a pointer into the vector, so the buffer must have its final size first
  // and must not be resized while the view is shown.
  t_.m.show_large_view(t_.screen.large.data(), e);
}

void view::WholeTerminal::close_view() {
  if (t_.screen.large.empty()) return;
  // The machine lets go of the buffer before its cells are cleared. large_extent keeps its old
  // value, so test `large` for emptiness, not the extent.
  t_.m.show_large_view(nullptr, {});
  t_.screen.large.clear();
}

bool view::WholeTerminal::follow() {
  const pc::Extent now = t_.screen.large.empty() ? pc::Extent{0, 0} : t_.screen.large_extent;
  // Compares the view the terminal would give with the one in use, not the terminal sizes. For a
  // view that is not wide, going from 60 x 90 to 60 x 120 gives 60 x 80 both times and needs no
  // redraw.
  if (large_view_for(t_.m.terminal_extent(), wide_) == now) return false;
  close_view();
  open_view();
  return true;
}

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
  // The cells just copied back carry the attributes of the time they were saved, so recolouring
  // has to follow the copy.
  if (saved.normal != t.screen.normal || saved.highlight != t.screen.highlight)
    recolour_screen(t, saved.normal, saved.highlight);
  t.m.set_cursor_shape(saved.shape);
  set_cursor(t, saved.cursor);
}

// A target of -1 or `count` stands for a move past the end and is refused below, leaving the
// cursor unchanged. Paging stops at the first or last row and is refused only when already there.
// The cursor must come in with `selected` inside the list, or 0 when it is empty.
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
    // The page turns by as many rows as the highlight, so the highlight keeps its place on the
    // screen: with 30 rows, 10 shown, top 0 and row 3 selected, PAGE DOWN gives top 10 and row 13.
    // Near the end the top stops at 20, so the last page is full.
    c.top = std::min(c.top + c.shown, std::max(c.count - c.shown, 0));
  } else if (key == pc::kKeyPageUp) {
    c.top = std::max(c.top - c.shown, 0);
  }
  c.selected = to;
  if (c.selected < c.top) c.top = c.selected;
  // Scrolls just enough to show the row: with 10 shown and top 0, moving down from row 9 to 10
  // makes the top 1.
  if (c.selected >= c.top + c.shown) c.top = c.selected - c.shown + 1;
  return Move::moved;
}

uint16_t read_list_key(Tal& t, ListCursor& c, const std::function<void()>& draw_rows,
                       const std::function<void()>& on_key,
                       const std::function<void(std::string_view)>& say_refused) {
  for (;;) {
    const uint16_t key = read_key_with_colours(t);
    // Runs before the move, so that whatever `say_refused` shows for this key comes after it.
    if (on_key) on_key();
    switch (move_list(c, key)) {
      case Move::moved:
        draw_rows();
        continue;
      case Move::refused:
        if (!say_refused) {
          error_tone(t);
          continue;
        }
        signal_refusal(t);
        say_refused(refused_move_words(c, key));
        continue;
      case Move::not_a_move:
        return key;
    }
  }
}

std::string record_heading(bool balance, int width) {
  std::string row(static_cast<size_t>(std::max(width, pc::kCols)), ' ');
  const WideColumns w = wide_columns(width);
  put_left(row, kNumberCol, "Num");
  put_left(row, kDateCol, "Date");
  put_left(row, kPayeeCol, "Payee/Note");
  if (w.memo_col >= 0) put_left(row, w.memo_col, "Memo");
  put_left(row, kCategoryCol + w.shift, "Cat");
  put_right(row, kAmountEnd + w.shift, "Amount");
  put_left(row, kMarkCol + w.shift, "M");
  if (balance) put_right(row, kBalanceEnd + w.shift, "Balance");
  return row;
}

std::array<uint8_t, pc::kCols> record_heading(bool balance) {
  return screen_row(record_heading(balance, pc::kCols));
}

std::array<uint8_t, pc::kCols> record_row(Tal& t, Position position, bool balance) {
  return screen_row(record_row(t, position, balance, pc::kCols));
}

std::string record_row(Tal& t, Position position, bool balance, int width) {
  std::string row(static_cast<size_t>(std::max(width, pc::kCols)), ' ');
  const WideColumns w = wide_columns(width);
  const auto at = [&row](int col) -> char& { return row[static_cast<size_t>(col)]; };
  const uint8_t* r = t.store.area.data() + position;
  for (int i = 0; i < kNumber.width; ++i) at(kNumberCol + i) = shown(r[kNumber.offset + i]);
  // Month right aligned before the "/", the day after it.
  const std::string_view month = field_bytes(r, kMonth);
  const std::string_view day = field_bytes(r, kDay);
  // Month "3" lands in column 8, next to the "/" in column 9, and the day starts in column 10. The
  // "/" appears when either part is filled.
  put_right(row, kDateCol + 1, month);
  if (!month.empty() || !day.empty()) at(kDateCol + 2) = '/';
  put_left(row, kDateCol + 3, day);
  for (int i = 0; i < kPayee.width; ++i) at(kPayeeCol + i) = shown(r[kPayee.offset + i]);
  if (w.memo_col >= 0)
    for (int i = 0; i < kMemo.width; ++i) at(w.memo_col + i) = shown(r[kMemo.offset + i]);
  const int category_col = kCategoryCol + w.shift;
  for (int i = 0; i < kCategory.width; ++i) at(category_col + i) = shown(r[kCategory.offset + i]);
  if (!field_bytes(r, kAmount).empty()) {
    // The amount as the balances take it: added to zero with its sign.
    AmountsState& s = t.balances.scratch;
    // The balances' scratch area is overwritten for each row with an amount. The sign goes into
    // the cleared accumulator before the digits are added, and format_total then gives the text.
    load_amount(r, s.amount);
    Accumulator amount;
    clear_accumulator(amount);
    amount[0] = s.amount[0];
    add_digits(s.amount, amount);
    put_right(row, kAmountEnd + w.shift, format_total(s, amount).display);
  } else if (is_void_check(r)) {
    put_right(row, kAmountEnd + w.shift, "VOID");
  }
  at(kMarkCol + w.shift) = shown(r[kMark.offset]);
  if (balance) {
    const Accumulator& through = running_balance(t.balances, t.store, position);
    put_right(row, kBalanceEnd + w.shift, balance_texts(t.balances, through).display);
  }
  return row;
}

void show_notice(Tal& t, Notice notice) {
  std::string_view text = kNotices[static_cast<int>(notice)];
  // The one-time notice is taken out whichever mode is shown, so one still waiting when an editing
  // notice appears is dropped. `text` may point into `once`, which therefore has to live until the
  // text is written.
  const std::string once = std::move(t.browser.notice);
  t.browser.notice.clear();
  if (notice == Notice::main_menu && !once.empty())
    text = std::string_view(once).substr(0, kNoticeWidth);
  put_text(t, text, {kNoticeRow, kNoticeCol});
  // The rest of the row empty, as the start-up screen leaves it.
  for (int col = kNoticeCol + static_cast<int>(text.size()); col < pc::kCols; ++col)
    cell_at(t, {kNoticeRow, col}).ch = 0x00;
}

// Sounds the tone only when a change was taken back; with nothing to undo it stays silent and
// returns false. Nothing is redrawn here.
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
