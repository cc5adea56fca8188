#include "amounts/amounts.h"

namespace tal {

namespace {

constexpr int kDigits = 20;       // digit positions behind the sign
constexpr int kTotalPoint = 19;   // the point of the formatted total
constexpr int kTotalDollar = 22;  // the "$" that closes it
constexpr int kColumnWidth = 12;  // nine integer positions, point, two decimals
static_assert(std::tuple_size_v<decltype(AmountsState::total)> == kTotalDollar + 1);

// A digit character's value: only its low four bits count.
int digit_value(char c) {
  return static_cast<uint8_t>(c) & 0x0F;
}

bool takes_record(const uint8_t* record, Selection selection, const uint8_t* category) {
  switch (selection) {
    case Selection::all:
      return true;
    case Selection::cleared:
      return record[kMark.offset] == 'X';
    case Selection::category:
      for (int i = 0; i < kCategory.width; ++i)
        if (case_fold(record[kCategory.offset + i]) != category[i]) return false;
      return true;
  }
  return false;
}

}  // namespace

void add_to_total(AmountsState& s, Accumulator& total) {
  if (s.amount[0] == total[0]) {
    add_digits(s.amount, total);
    return;
  }
  copy_digits(total, s.work);
  if (!subtract_digits(s.amount, s.work)) {
    copy_digits(s.work, total);
    return;
  }
  // The amount outweighs the total: the difference the other way round,
  // and the total changes sign.
  Accumulator difference = s.amount;
  subtract_digits(total, difference);
  copy_digits(difference, total);
  total[0] = total[0] == '+' ? '-' : '+';
}

// Formats the total in its buffer: sign, 18 integer positions, point,
// two decimals, "$".
TotalTexts format_total(AmountsState& s, const Accumulator& total) {
  auto& x = s.total;
  for (int i = 0; i <= kDigits; ++i) x[i] = total[i];
  const bool negative = x[0] == '-';
  // Decimals one place right behind a point, then the closing "$".
  x[kTotalDollar - 1] = x[kTotalDollar - 2];
  x[kTotalDollar - 2] = x[kTotalDollar - 3];
  x[kTotalPoint] = '.';
  x[kTotalDollar] = '$';
  x[0] = ' ';
  int first_digit = 1;
  while (first_digit < kTotalPoint && x[first_digit] == '0') x[first_digit++] = ' ';
  if (first_digit == kTotalPoint) x[--first_digit] = '0';
  // A total that came back to zero from below is shown as plain zero.
  const bool zero = first_digit == kTotalPoint - 1 && x[first_digit] == '0' &&
                    x[kTotalPoint + 1] == '0' && x[kTotalPoint + 2] == '0';
  int start = first_digit;
  if (negative && !zero) x[--start] = '-';
  const char* text = x.data();
  return {std::string_view(text + start, kTotalDollar - start),
          std::string_view(text + kTotalDollar - kColumnWidth, kColumnWidth)};
}

bool adds_to_balance(const uint8_t* record) {
  const uint8_t a = record[kNumber.offset];
  const uint8_t b = record[kNumber.offset + 1];
  return (a == 'D' && b == 'E') || (a == 'C' && b == 'M');
}

void clear_accumulator(Accumulator& a) {
  a[0] = '+';
  for (int i = 1; i <= kDigits; ++i) a[i] = '0';
}

void copy_digits(const Accumulator& source, Accumulator& target) {
  for (int i = 1; i <= kDigits; ++i) target[i] = source[i];
}

void load_amount(const uint8_t* record, Accumulator& a) {
  clear_accumulator(a);
  if (!adds_to_balance(record)) a[0] = '-';
  const uint8_t* amount = record + kAmount.offset;
  int length = 0;
  while (length < kAmount.width && amount[length] != kEmpty) ++length;
  int to = kDigits;
  for (int from = length - 1; from >= 0; --from) {
    if (amount[from] == '.') continue;
    a[to--] = static_cast<char>(amount[from]);
  }
}

// Digit values can exceed 9 when a register file holds other characters in
// an Amount; the carry loop keeps every written digit within "0" to "9".
void add_digits(const Accumulator& source, Accumulator& target) {
  int carry = 0;
  for (int i = kDigits; i >= 1; --i) {
    int sum = digit_value(target[i]) + digit_value(source[i]) + carry;
    carry = 0;
    while (sum >= 10) {
      sum -= 10;
      ++carry;
    }
    target[i] = static_cast<char>('0' + sum);
  }
}

bool subtract_digits(const Accumulator& source, Accumulator& target) {
  int borrow = 0;
  for (int i = kDigits; i >= 1; --i) {
    int difference = digit_value(target[i]) - digit_value(source[i]) - borrow;
    borrow = 0;
    while (difference < 0) {
      difference += 10;
      ++borrow;
    }
    // A target digit of other characters can be worth more than 9 (the
    // amount subtracted from when it outweighs the total).
    while (difference >= 10) {
      difference -= 10;
      --borrow;
    }
    target[i] = static_cast<char>('0' + difference);
  }
  return borrow != 0;
}

TotalTexts compute_total(AmountsState& a, const StoreState& s, Selection selection,
                         const uint8_t* category, Position last) {
  Accumulator total;
  clear_accumulator(total);
  for (int p = s.first; p <= last && p < s.end; p += kRecordSize) {
    const uint8_t* record = s.area.data() + p;
    if (!takes_record(record, selection, category)) continue;
    load_amount(record, a.amount);
    if (selection == Selection::category) a.amount[0] = '+';
    add_to_total(a, total);
  }
  return format_total(a, total);
}

uint8_t case_fold(uint8_t c) {
  if (c == kEmpty) return ' ';
  return ascii_upper(c);
}

}  // namespace tal
