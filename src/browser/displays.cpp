/*
 * Puts one-line answers on the status row: a balance, the records used out of the capacity, or the
 * next category total. The balance and capacity messages are chained in a fixed buffer, each piece
 * written over the "$" that ended the one before, with the running end passed from call to call.
 * Both also draw the form box and set the form's redraw flag, while the category total only moves
 * the cursor and shows its text.
 */
#include <algorithm>

#include "app/tal.h"
#include "browser/browser.h"

namespace tal {

namespace {

constexpr std::string_view kAtThisRecord = " Your checkbook balance at this record is $";
constexpr std::string_view kClosing = " Your closing checkbook balance is $";
constexpr std::string_view kStatement = " The last bank statement balance should be $";
constexpr std::string_view kRecOpen = "(Rec #$";
constexpr std::string_view kRecClose = ")$";
constexpr std::string_view kOf = " of $";
constexpr std::string_view kRecordsUsed = " records have been used$";

constexpr Pos kBalanceCursor{kStatusRow, 14};
constexpr Pos kCapacityCursor{kStatusRow, 17};
constexpr Pos kCategoryTotalCursor{kStatusRow, 34};
constexpr Pos kCategoryEndCursor{kStatusRow, 40};  // the message is centred
constexpr int kRecClosingCol = 62;                 // where the ")" of the record number stands

// Appends the piece over the "$" that ends the message so far.
int append(MessageBuffer& b, std::string_view piece, int end) {
  return append_text(b, piece, end - 1);
}

// The end counts the closing "$", so the view handed on still carries its terminator.
std::string_view message_of(const MessageBuffer& b, int end) {
  return {b.data(), static_cast<size_t>(end)};
}

}  // namespace

Decimal to_decimal(uint16_t number) {
  Decimal d;
  int at = static_cast<int>(d.buffer.size()) - 1;
  d.buffer[at] = '$';
  // Runs at least once, so 0 gives "0$". For 307 the digits land in places 4, 3 and 2, and text()
  // starts at 6 - 1 - 3 = 2; 65535 fills the buffer exactly.
  do {
    d.buffer[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
    ++d.digits;
  } while (number != 0);
  return d;
}

int append_text(MessageBuffer& buffer, std::string_view piece, int place) {
  const int last = static_cast<int>(buffer.size()) - 1;  // always room for the "$"
  place = std::clamp(place, 0, last);
  // Without a "$" find gives npos and substr takes the whole piece.
  for (char c : piece.substr(0, piece.find('$'))) {
    if (place == last) break;
    buffer[static_cast<size_t>(place++)] = c;
  }
  // At most 79 characters precede it, so the "$" lands at index 79 at the latest and the result is
  // at most 80.
  buffer[static_cast<size_t>(place++)] = '$';
  return place;
}

void show_balance(Tal& t, Balance kind) {
  show_title_bar(t, kMainMenuTitle, kMainMenuHelp);
  acknowledge_tone(t);
  t.browser.saved_position = t.store.current;
  std::string_view piece;
  TotalTexts total;
  if (kind == Balance::statement) {
    piece = kStatement;
    total = compute_total(t.amounts, t.store, Selection::cleared, nullptr,
                          static_cast<Position>(t.store.end - kRecordSize));
  } else {
    // The end lies one past the last record, hence the step back by one record size.
    bool last = t.store.current == t.store.end - kRecordSize;
    piece = last ? kClosing : kAtThisRecord;
    total = compute_total(t.amounts, t.store, Selection::all, nullptr, t.store.current);
  }
  MessageBuffer message;
  int end = append_text(message, piece, 0);
  end = append(message, total.display, end);
  draw_form_box(t);
  set_cursor(t, kBalanceCursor);
  show_message(t, message_of(message, end), true, 3, true);
  t.form.redraw_flag = true;
  // Puts back the position saved on entry, so the display leaves the same record current.
  t.store.current = t.browser.saved_position;
}

void show_capacity(Tal& t) {
  show_title_bar(t, kMainMenuTitle, kMainMenuHelp);
  draw_form_box(t);
  acknowledge_tone(t);
  const int records = record_count(t.store);
  if (records > 0) {
    Decimal n = to_decimal(static_cast<uint16_t>(t.store.current / kRecordSize));
    // "(Rec #" takes six columns, so a two-digit number starts the text at 62 - 6 - 2 = 54 and the
    // ")" stays in column 62 however many digits there are.
    Pos at{kStatusRow, kRecClosingCol - 6 - n.digits};
    at = put_text(t, kRecOpen, at);
    at = put_text(t, n.text(), at);
    put_text(t, kRecClose, at);
  }
  set_cursor(t, kCapacityCursor);
  MessageBuffer message;
  int end = append_text(message, to_decimal(static_cast<uint16_t>(records)).text(), 0);
  end = append(message, kOf, end);
  end = append(message, to_decimal(t.store.capacity).text(), end);
  end = append(message, kRecordsUsed, end);
  show_message(t, message_of(message, end), records == 0, 2, true);
  t.form.redraw_flag = true;
}

bool show_next_category_total(Tal& t) {
  const bool continuing = t.keys.previous_key == kScanT;
  const CategoryTotal step = next_category_total(t.categories, t.amounts, t.store, continuing);
  set_cursor(t, step.listed ? kCategoryTotalCursor : kCategoryEndCursor);
  show_message(t, step.text, !step.listed, 2, true);
  return step.listed;
}

}  // namespace tal
