// F3: reconcile the register against a bank statement. The user types the
// statement's closing balance, then marks "X" the records the statement
// shows; the screen keeps the typed balance, the cleared balance that B
// would show and their difference in view. Rows 0 to 23 of the screen, or
// the whole of a larger terminal: its rows, and its columns for a wider
// Payee/Note and the Memo.
#include <algorithm>
#include <string>

#include "amounts/balances.h"
#include "browser/view_screen.h"
#include "browser/views.h"

namespace tal {

namespace {

constexpr int kTitleRow = 0;
constexpr int kBalancesRow = 1;
constexpr int kMessageRow = 2;
constexpr int kHeadingRow = 3;
constexpr int kFirstRow = 4;  // the records from here to the row above the notice

constexpr std::string_view kTitle = " RECONCILE \xC4\xC4 ";
constexpr std::string_view kPrompt = " Closing balance of the bank statement: ";
constexpr std::string_view kPromptNotice =
    " Type the statement's closing balance   ENTER takes it   ESCAPE leaves";
constexpr std::string_view kListNotice =
    " SPACE mark X or back  ENTER keep marks  ESCAPE put back  UP DOWN PAGE HOME END";
constexpr std::string_view kReconciled = " THE REGISTER IS RECONCILED";
static_assert(kPromptNotice.size() <= pc::kCols && kListNotice.size() <= pc::kCols);

// The balance field: a "-" and the ten positions of an Amount.
constexpr int kFieldCol = static_cast<int>(kPrompt.size());
constexpr int kAmountWidth = kAmount.width;
constexpr std::string_view kLargestAmount = "9999999.99";
constexpr uint8_t kScanBackspace = 0x0E;

// The closing balance being typed, under the Amount field's rules.
struct BalanceEntry {
  // Kept apart from the digits, so the sign takes none of the ten positions.
  bool negative = false;
  std::string digits;  // digits and the point, at most ten
  // For example "12" gives 0, "12." gives 1, "12.5" gives 2 and "12.50" gives 3, where a further
  // digit is refused.
  int decimals = 0;    // as the editor counts: 0 before the point, then 1 + decimals
};

// Returns false and leaves the entry unchanged when the character does not fit; ask_closing then
// sounds the error tone. A minus is taken just once, and before any digit or point.
bool entry_key(BalanceEntry& e, uint8_t ch) {
  if (ch == '-') {
    if (e.negative || !e.digits.empty()) return false;
    e.negative = true;
    return true;
  }
  if (is_digit(ch)) {
    if (e.decimals >= 3) return false;
    // One leading zero, as a bank writes "0.42"; none before another digit.
    if (e.digits == "0") return false;
    if (static_cast<int>(e.digits.size()) >= kAmountWidth) return false;
    e.digits += static_cast<char>(ch);
    // Before the point the count must stay 0, since 0 is also how the other functions know that no
    // point was typed.
    if (e.decimals != 0) ++e.decimals;
    return true;
  }
  if (ch == '.') {
    if (e.decimals != 0 || static_cast<int>(e.digits.size()) >= kAmountWidth) return false;
    e.digits += '.';
    e.decimals = 1;
    return true;
  }
  return false;
}

bool entry_backspace(BalanceEntry& e) {
  if (!e.digits.empty()) {
    // Undoes one step of the count with its character: from "12." the count goes 1 to 0 as the
    // point itself is removed, so a new point can be typed.
    if (e.decimals != 0) --e.decimals;
    e.digits.pop_back();
    return true;
  }
  if (e.negative) {
    e.negative = false;
    return true;
  }
  return false;
}

// Two decimals, as ENTER completes the Amount; no room makes it the largest amount.
bool entry_complete(BalanceEntry& e) {
  if (e.digits.empty()) return false;
  const std::string_view tail = e.decimals == 0   ? ".00"
                                : e.decimals == 1 ? "00"
                                : e.decimals == 2 ? "0"
                                                  : "";
  // "1234567" becomes "1234567.00", exactly ten positions. "12345678" would need eleven, so it
  // becomes 9999999.99; a minus typed before it stays.
  if (e.digits.size() + tail.size() > static_cast<size_t>(kAmountWidth)) {
    e.digits = kLargestAmount;
  } else {
    e.digits += tail;
  }
  e.decimals = 3;
  return true;
}

std::string entry_text(const BalanceEntry& e) {
  return (e.negative ? "-" : "") + e.digits;
}

// "-1234.5" as an accumulator of cents.
Accumulator accumulator_of(std::string_view text) {
  // Position 0 holds the sign and the digits stand right-aligned behind it: "-1234.5" ends in
  // 123450 after a minus.
  Accumulator a;
  clear_accumulator(a);
  if (!text.empty() && text.front() == '-') {
    a[0] = '-';
    text.remove_prefix(1);
  }
  std::string cents;
  std::string decimals;
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      point = true;
    } else if (is_digit(static_cast<uint8_t>(c))) {
      (point ? decimals : cents) += c;
    }
  }
  // Pads or cuts to exactly two decimals, so "5" becomes "50" and a missing fraction "00"; without
  // this the digits would not line up as cents.
  decimals.resize(2, '0');
  cents += decimals;
  int to = static_cast<int>(a.size()) - 1;
  // Copies from the last digit leftwards and stops before position 0, so that a long number cannot
  // overwrite the sign; leading digits that do not fit are dropped.
  for (int i = static_cast<int>(cents.size()) - 1; i >= 0 && to >= 1; --i) a[to--] = cents[i];
  return a;
}

// Skips the sign, so a zero with a minus also counts as reconciled.
bool is_zero(const Accumulator& a) {
  return std::all_of(a.begin() + 1, a.end(), [](char c) { return c == '0'; });
}

struct Listed {
  Position position;
  uint8_t own;  // the Mark at opening, before any proposal
};

struct Reconcile {
  Reconcile(Tal& tal, view::WholeTerminal& w) : t(tal), whole(w) {}
  Tal& t;
  view::WholeTerminal& whole;
  Accumulator closing{};
  std::vector<Listed> listed;
  ListCursor cursor;
  bool asking = true;  // the closing balance, before the list

  // A reference into the register itself: assigning to it changes the record at once. The index
  // must lie within the listed records.
  uint8_t& mark_of(int i) { return t.store.area[listed[i].position + kMark.offset]; }

  int cols() const { return view::view_extent(t).cols; }
  // The notice on the view's last row; the records fill the rows above it.
  int notice_row() const { return view::view_extent(t).rows - 1; }

  void draw_title() {
    std::string title(kTitle);
    title += view::name_within(t.file.gathered_name, static_cast<size_t>(cols()) - title.size());
    view::put_row(t, kTitleRow, title, t.screen.highlight);
  }

  // A blank view of its size with the list's heading and notice, as many
  // records as fit and the highlighted one among them.
  void lay_out() {
    view::clear_view(t);
    if (asking) cursor_editing(t);
    draw_title();
    if (asking) return;
    cursor.shown = notice_row() - kFirstRow;
    cursor.top = std::max(0, std::min({cursor.top, cursor.selected, cursor.count - cursor.shown}));
    if (cursor.selected >= cursor.top + cursor.shown)
      cursor.top = cursor.selected - cursor.shown + 1;
    view::put_row(t, kHeadingRow, record_heading(false, cols()), t.screen.normal);
    view::put_row(t, notice_row(), kListNotice, t.screen.normal);
    draw_balances();
    draw_rows();
  }

  // After a key: laid out again when the terminal's size changed.
  void follow() {
    if (whole.follow()) lay_out();
  }

  void draw_balances() {
    // Must come first, since toggle changes only the mark byte and the cleared balance read below
    // would otherwise be out of date.
    update_balances(t.balances, t.store);
    AmountsState& s = t.balances.scratch;
    std::string line = " Statement ";
    line += format_total(s, closing).display;
    const Accumulator& cleared = cleared_balance(t.balances);
    line += "   Cleared (B) ";
    line += format_total(s, cleared).display;
    Accumulator difference = closing;
    s.amount = cleared;
    // Subtracts by adding the cleared balance with its sign turned: a statement of 100.00 against
    // 80.00 cleared leaves 20.00, and against -80.00 leaves 180.00.
    s.amount[0] = cleared[0] == '-' ? '+' : '-';
    add_to_total(s, difference);
    line += "   Difference ";
    line += format_total(s, difference).display;
    view::put_row(t, kBalancesRow, line, t.screen.normal);
    // The empty text wipes the message again when a later toggle brings back a difference.
    view::put_row(t, kMessageRow, is_zero(difference) ? kReconciled : "", t.screen.normal);
  }

  void draw_rows() {
    for (int i = 0; i < cursor.shown; ++i) {
      const int index = cursor.top + i;
      if (index >= cursor.count) {
        view::fill_row(t, kFirstRow + i, t.screen.normal);
        continue;
      }
      const uint8_t attr = index == cursor.selected ? t.screen.highlight : t.screen.normal;
      view::put_row(t, kFirstRow + i, record_row(t, listed[index].position, false, cols()), attr);
    }
  }

  // Asks for the closing balance; false when the user leaves with ESCAPE or
  // with ENTER on nothing typed.
  bool ask_closing() {
    BalanceEntry e;
    cursor_editing(t);
    for (;;) {
      std::string text = entry_text(e);
      view::put_row(t, notice_row(), kPromptNotice, t.screen.normal);
      view::put_row(t, kBalancesRow, kPrompt, t.screen.normal);
      for (int i = 0; i <= kAmountWidth; ++i) {
        const uint8_t ch = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
        view::view_cell(t, {kBalancesRow, kFieldCol + i}) = pc::Cell{ch, t.screen.highlight};
      }
      set_cursor(t, {kBalancesRow, kFieldCol + static_cast<int>(text.size())});
      const uint16_t key = read_key_with_colours(t);
      follow();
      const uint8_t scan = scan_of(key);
      bool done = false;
      if (scan == kScanEscape || (scan == kScanEnter && e.digits.empty())) {
        cursor_menu(t);
        return false;
      }
      if (scan == kScanEnter) {
        done = entry_complete(e);
      } else if (scan == kScanBackspace) {
        if (!entry_backspace(e)) error_tone(t);
        continue;
      } else if (entry_key(e, static_cast<uint8_t>(key & 0xFF))) {
        continue;
      }
      if (!done) {
        error_tone(t);
        continue;
      }
      closing = accumulator_of(entry_text(e));
      cursor_menu(t);
      return true;
    }
  }

  void toggle() {
    uint8_t& mark = mark_of(cursor.selected);
    const uint8_t own = listed[cursor.selected].own;
    if (mark == 'X') {
      // A record whose own mark was X has no other mark to return to, so it is emptied; the next
      // SPACE sets X again. One with another mark goes back to that mark.
      mark = own == 'X' ? kEmpty : own;
    } else {
      mark = 'X';
    }
  }

  void put_back() {
    for (const Listed& l : listed) t.store.area[l.position + kMark.offset] = l.own;
  }
};

}  // namespace

ReconcileEnd reconcile(Tal& t, const ReconcileOpening& opening) {
  const SavedScreen saved = save_screen(t);
  view::WholeTerminal whole(t, true);
  Reconcile r(t, whole);
  r.asking = !opening.closing;
  r.lay_out();
  if (opening.closing) {
    r.closing = accumulator_of(*opening.closing);
  } else if (!r.ask_closing()) {
    restore_screen(t, saved);
    return ReconcileEnd::left;
  }
  // The proposals by record index; positions that are no register record count for nothing.
  std::vector<bool> proposed(static_cast<size_t>(record_count(t.store)), false);
  for (Position p : opening.proposed)
    if (p >= t.store.first && p < t.store.end && (p - t.store.first) % kRecordSize == 0)
      proposed[static_cast<size_t>((p - t.store.first) / kRecordSize)] = true;
  for (int i = 0; i < record_count(t.store); ++i) {
    const auto p = static_cast<Position>(t.store.first + i * kRecordSize);
    const uint8_t mark = t.store.area[p + kMark.offset];
    if (mark != 'X' || proposed[static_cast<size_t>(i)]) r.listed.push_back({p, mark});
  }
  undo_begin(t.undo, t.store);
  for (int i = 0; i < record_count(t.store); ++i)
    if (proposed[static_cast<size_t>(i)])
      t.store.area[t.store.first + i * kRecordSize + kMark.offset] = 'X';
  r.cursor.count = static_cast<int>(r.listed.size());
  r.asking = false;
  cursor_menu(t);
  r.lay_out();
  for (;;) {
    // A resize is followed at the next key: the list laid out again first.
    const uint16_t key = read_list_key(
        t, r.cursor, [&] { r.draw_rows(); }, [&] { r.follow(); });
    const uint8_t scan = scan_of(key);
    if (scan == scan_of(pc::kKeySpace) && r.cursor.count > 0) {
      r.toggle();
      r.draw_balances();
      r.draw_rows();
      continue;
    }
    if (scan == kScanEnter || scan == kScanEscape) {
      const bool keep = scan == kScanEnter;
      if (!keep) r.put_back();
      undo_commit(t.undo, t.store);
      restore_screen(t, saved);
      return keep ? ReconcileEnd::kept : ReconcileEnd::put_back;
    }
    error_tone(t);
  }
}

}  // namespace tal
