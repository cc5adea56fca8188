/*
 * Prints the check register from the current record to the last as pages of fixed columns,
 * followed by the expected statement balance and one total per category. print_listing drives it:
 * each record is laid out in the shared line buffer of ListingState, and print_line sends that
 * buffer, blanks it and counts the line. The loop compares the count with the page size between
 * records, and a new page resets it through print_page_heading. The store's current position
 * serves as the loop cursor and is put back at the end. ESCAPE surfaces as PrintInterrupted from
 * any character printed and ends the listing early.
 */
#include <string>

#include "app/tal.h"
#include "print/printer.h"

namespace tal {

namespace {

constexpr std::string_view kFullListing =
    "          PRINTING FULL CHECK REGISTER LISTING          ";
constexpr std::string_view kPartialListing =
    "         PRINTING PARTIAL CHECK REGISTER LISTING        ";
static_assert(kFullListing.size() == 56 && kPartialListing.size() == 56);
constexpr std::string_view kStatement = "The last statement balance should be --> ";
static_assert(kStatement.size() == 41);
constexpr std::string_view kCategoryTitle = "CATEGORY TOTALS";

// Columns of the record line, counted from 1.
constexpr int kNumberColumn = 6;
constexpr int kMonthColumn = 13;
constexpr int kDashColumn = 15;
constexpr int kDayColumn = 16;
constexpr int kPayeeColumn = 20;
constexpr int kSignColumn = 51;  // moved right by the Amount's empty positions
constexpr int kMarkColumn = 64;
constexpr int kBalanceColumn = 65;
constexpr int kLastColumn = 76;  // where the lines, the page number and the totals end
constexpr int kTotalsIndent = 61;

ListingState& listing(Tal& t) {
  return t.print.listing;
}

uint8_t shown_as(uint8_t b) {
  return b == kEmpty ? ' ' : b;
}

// Counts back from the field's end to the first filled byte: "12" in a field of width 4 gives 2,
// and a wholly empty field gives its full width. Adding the result to a start column right-aligns
// the text.
int trailing_empties(const uint8_t* record, Field f) {
  int n = 0;
  while (n < f.width && record[f.offset + f.width - 1 - n] == kEmpty) ++n;
  return n;
}

// line_end only grows here, so pieces may be placed in any column order; print_line sends
// everything up to the furthest one.
void place(ListingState& l, int column, uint8_t ch) {
  l.line[column - 1] = ch;
  if (column > l.line_end) l.line_end = column;
}

// Places the text from the column on; returns the column after it.
int place_text(ListingState& l, int column, std::string_view text) {
  for (char c : text) place(l, column++, static_cast<uint8_t>(c));
  return column;
}

// Does not touch line_count; only print_line and print_page_heading do.
void print_crlf(Tal& t) {
  print_char(t, kCR);
  print_char(t, kLF);
}

// The form feed goes first because the heading may stop to wait for paper.
void form_feed_and_heading(Tal& t) {
  print_char(t, kFF);
  print_page_heading(t);
}

// "{UTL/RENT}": the Category and, with /IM, the Memo; empty when neither is there.
std::string braces_part(const uint8_t* record, bool with_memo) {
  const bool category = record[kCategory.offset] != kEmpty;
  const bool memo = with_memo && record[kMemo.offset] != kEmpty;
  if (!category && !memo) return {};
  std::string s = "{";
  s.append(field_bytes(record, kCategory));
  if (memo) {
    if (category) s += '/';
    s.append(field_bytes(record, kMemo));
  }
  s += '}';
  return s;
}

// The record line, or two when the braces part leaves no blank in front of
// the amount's sign: the first cut after the payee, the second carrying the
// braces part from column 20 and the rest.
void print_record_lines(Tal& t) {
  ListingState& l = listing(t);
  const uint8_t* r = current_record(t.store);

  place_text(l, kNumberColumn + trailing_empties(r, kNumber), field_bytes(r, kNumber));

  const uint8_t* month = r + kMonth.offset;
  // A one-digit month moves to the second position, next to the dash: "5" prints in column 14, not
  // 13.
  if (month[0] != kEmpty && month[1] == kEmpty) {
    place(l, kMonthColumn + 1, month[0]);
  } else {
    place(l, kMonthColumn, shown_as(month[0]));
    place(l, kMonthColumn + 1, shown_as(month[1]));
  }
  if (shown_as(month[0]) != ' ' || shown_as(month[1]) != ' ') place(l, kDashColumn, '-');
  const uint8_t* day = r + kDay.offset;
  place(l, kDayColumn, shown_as(day[0]));
  place(l, kDayColumn + 1, shown_as(day[1]));

  const std::string_view payee = field_bytes(r, kPayee);
  const int after_payee = place_text(l, kPayeeColumn, payee);
  const std::string braces = braces_part(r, param(t, kParamMemo) != 0);
  const int k = trailing_empties(r, kAmount);
  const int sign_column = kSignColumn + k;
  int braces_column = payee.empty() ? kPayeeColumn : after_payee + 1;
  // The column after the braces part must stay blank. With braces from column 31 and the sign at
  // 51, 19 characters end at 49 and fit, while 20 end at 50 and force a second line.
  if (!braces.empty() && braces_column + static_cast<int>(braces.size()) >= sign_column) {
    l.line_end = after_payee - 1;
    // This blanks the buffer, so the second line repeats no number, date or payee. It also counts
    // as a line, but the page check comes only between records, so the two lines stay on one page.
    print_line(t);
    braces_column = kPayeeColumn;
  }
  place_text(l, braces_column, braces);

  if (r[kAmount.offset] != kEmpty) {
    const uint8_t a = r[kNumber.offset];
    const uint8_t b = r[kNumber.offset + 1];
    // The sign comes from the first two bytes of the Number, not from the Amount; all other
    // numbers get a blank.
    uint8_t sign = ' ';
    if ((a == 'D' && b == 'E') || (a == 'C' && b == 'M')) sign = '+';
    if (a == 'D' && b == 'M') sign = '-';
    place(l, sign_column, sign);
    place_text(l, sign_column + 1, field_bytes(r, kAmount));
  }
  place(l, kMarkColumn, shown_as(r[kMark.offset]));
  // The running balance counts every record from the first.
  const TotalTexts balance =
      balance_texts(t.balances, running_balance(t.balances, t.store, t.store.current));
  place_text(l, kBalanceColumn, balance.column);
  // Sends the full 76 columns, trailing blanks included, wherever the last text ended.
  l.line_end = kLastColumn;
  print_line(t);
}

void print_statement_line(Tal& t) {
  ListingState& l = listing(t);
  const Position last = static_cast<Position>(t.store.end - kRecordSize);
  std::string_view amount =
      compute_total(t.amounts, t.store, Selection::cleared, nullptr, last).column;
  // The minimum covers an all-blank text, where find_first_not_of returns npos.
  amount.remove_prefix(std::min(amount.find_first_not_of(' '), amount.size()));
  // Right-aligns the line to column 76: an amount of 8 characters gives 77 - 49 = 28, so the
  // sentence fills 28 to 68 and the amount 69 to 76.
  const int column = kLastColumn + 1 - static_cast<int>(kStatement.size() + amount.size());
  place_text(l, place_text(l, column, kStatement), amount);
  l.line_end = kLastColumn;
  print_line(t);
}

// The category totals in ascending order of the codes; their lines are not
// counted and no page break falls among them.
void print_category_section(Tal& t) {
  ListingState& l = listing(t);
  CategoryState& c = t.categories;
  build_category_list(c, t.store);
  if (c.count == 0) return;
  // The 4 stands for the line ends of the title block below: two before the title, two after it.
  if (l.line_count + c.count + 4 >= param(t, kParamPageSize)) {
    form_feed_and_heading(t);
  } else {
    print_crlf(t);
    print_crlf(t);
    for (int i = 0; i < kTotalsIndent; ++i) print_char(t, ' ');
    print_text(t, kCategoryTitle);
    print_crlf(t);
    print_crlf(t);
  }
  const Position last = static_cast<Position>(t.store.end - kRecordSize);
  // Picks the smallest remaining code on each pass instead of sorting. Clearing an entry's first
  // byte marks it as done, which uses up the list, so it has to be built anew for each listing.
  for (;;) {
    int next = -1;
    for (int i = 0; i < c.count; ++i) {
      if (c.entries[i][0] == 0) continue;  // printed already
      if (next < 0 || c.entries[i] < c.entries[next]) next = i;
    }
    if (next < 0) break;
    auto& entry = c.entries[next];
    for (int i = 0; i < kTotalsIndent; ++i) print_char(t, ' ');
    print_bytes(t, entry);
    const TotalTexts total =
        compute_total(t.amounts, t.store, Selection::category, entry.data(), last);
    print_text(t, total.column);
    print_crlf(t);
    // Must come after compute_total, which is given this entry's bytes as the code to select.
    entry[0] = 0;
  }
}

}  // namespace

void print_line(Tal& t) {
  ListingState& l = listing(t);
  print_bytes(t, std::span<const uint8_t>(l.line.data(), static_cast<size_t>(l.line_end)));
  print_crlf(t);
  l.line.fill(' ');
  l.line_end = 0;
  ++l.line_count;
}

void print_page_heading(Tal& t) {
  ListingState& l = listing(t);
  // t.print.message must already be set, as wait_for_paper shows it again once the space bar is
  // struck.
  if (param(t, kParamPaper) != 0) wait_for_paper(t, t.print.message);
  // Page 99 is followed by 0, which keeps the number within two digits.
  if (++l.page == 100) l.page = 0;
  // The heading's own four line ends, which print_crlf leaves uncounted.
  l.line_count = 4;
  print_crlf(t);
  // The page number ends in column 76.
  t.print.column_count = 0;
  // 69 blanks, "Page " and two digits make 76, as do 70 blanks and one digit.
  const uint16_t blanks = l.page >= 10 ? 69 : 70;
  while (t.print.column_count < blanks) print_char(t, ' ');
  print_text(t, "Page ");
  print_text(t, std::to_string(l.page));
  print_crlf(t);
  print_text(t, "     ");
  if (l.partial) print_text(t, "PARTIAL LISTING of ");
  // Sent byte by byte because print_text would stop at a "$" in the name.
  for (char c : t.file.gathered_name) print_char(t, static_cast<uint8_t>(c));
  print_text(t, l.date_text);
  print_crlf(t);
  print_crlf(t);
}

void print_listing(Tal& t) {
  StoreState& s = t.store;
  ListingState& l = listing(t);
  const Position start = s.current;
  {
    // Declared outside the try block, so an interruption is handled while the job object still
    // exists.
    PrintJob job(t, "tal listing");
    try {
      click(t);
      set_cursor(t, {kMenuRow, kMenuCol});
      l.partial = s.current != s.first;
      t.print.message = l.partial ? kPartialListing : kFullListing;
      show_message(t, t.print.message, false, 2, false);

      const pc::Date today = t.m.today();
      // The year is built from its last two digits separately to keep a leading zero: 7 March 2005
      // gives " on 3/7/05".
      l.date_text = " on " + std::to_string(today.month) + "/" + std::to_string(today.day) + "/" +
                    std::to_string(today.year / 10 % 10) + std::to_string(today.year % 10);
      // An interrupted listing can leave a half-built line behind, since print_line blanks the
      // buffer only after sending it.
      l.line.fill(' ');
      l.line_end = 0;
      l.page = 0;
      print_page_heading(t);

      const uint8_t page_size = param(t, kParamPageSize);
      // Has to precede the loop, where every record line takes its running balance from
      // t.balances.
      update_balances(t.balances, t.store);
      for (;;) {
        print_record_lines(t);
        if (s.current == s.end - kRecordSize) break;
        s.current = static_cast<Position>(s.current + kRecordSize);
        // Tested only when another record follows, and with >= because a two-line record can carry
        // the count past the page size.
        if (l.line_count >= page_size) form_feed_and_heading(t);
      }
      // Makes room for the blank line and the statement line together: with a page size of 60, a
      // count of 58 already starts a new page.
      if (l.line_count + 2 >= page_size) form_feed_and_heading(t);
      print_crlf(t);
      print_statement_line(t);
      print_category_section(t);
      print_char(t, kFF);
    } catch (const PrintInterrupted&) {
      // No form feed after an interruption.
    }
  }
  // Reached after a complete listing and after ESCAPE alike, because the handler above swallows
  // the exception.
  s.current = start;
}

}  // namespace tal
