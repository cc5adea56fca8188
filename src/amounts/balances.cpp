/*
 * Sums signed record amounts into running balances and a cleared total, starting again at the
 * first record that changed. update_balances has to run before running_balance, which just indexes
 * the stored figures. Both work on the BalancesState the caller passes. The functions that take a
 * span keep no state between calls and sum the cleared records afresh, as decimal text or as
 * binary cents.
 */
#include "amounts/balances.h"

#include <algorithm>

namespace tal {

namespace {

// Number bytes at 0 and 1, the Amount from 2, the Mark last; same_key relies on this layout, so
// the two must change together.
BalanceKey key_of(const uint8_t* record) {
  BalanceKey k{};
  k[0] = record[kNumber.offset];
  k[1] = record[kNumber.offset + 1];
  std::copy_n(record + kAmount.offset, kAmount.width, k.begin() + 2);
  k[kBalanceKeySize - 1] = record[kMark.offset];
  return k;
}

// Compared in place: the balances are checked against every record at
// each redraw of a list.
bool same_key(const uint8_t* record, const BalanceKey& k) {
  return record[kNumber.offset] == k[0] && record[kNumber.offset + 1] == k[1] &&
         record[kMark.offset] == k[kBalanceKeySize - 1] &&
         std::equal(record + kAmount.offset, record + kAmount.offset + kAmount.width,
                    k.begin() + 2);
}

int index_of(const StoreState& s, Position position) {
  return (position - s.first) / kRecordSize;
}

}  // namespace

void update_balances(BalancesState& b, const StoreState& s) {
  const int count = record_count(s);
  const int kept_before = static_cast<int>(b.keys.size());
  int same = 0;
  const int limit = std::min(count, kept_before);
  while (same < limit && same_key(s.area.data() + s.first + same * kRecordSize, b.keys[same]))
    ++same;
  // Both counts must match: after a deletion at the end, same equals count, yet the vectors must
  // shrink and the cleared total be summed again. cleared_valid makes a first call on an empty
  // register go on and set that total to zero.
  if (same == count && same == kept_before && b.cleared_valid) return;
  b.keys.resize(static_cast<size_t>(count));
  b.running.resize(static_cast<size_t>(count));
  Accumulator total;
  if (same == 0) {
    clear_accumulator(total);
  } else {
    // If the third of five records changed, same is 2: the sum resumes from running[1] and three
    // records are added again.
    total = b.running[same - 1];
  }
  for (int i = same; i < count; ++i) {
    const uint8_t* record = s.area.data() + s.first + i * kRecordSize;
    b.keys[i] = key_of(record);
    load_amount(record, b.scratch.amount);
    add_to_total(b.scratch, total);
    b.running[i] = total;
    ++b.recomputed;
  }
  // The cleared total in the order compute_total takes it, from the first.
  clear_accumulator(b.cleared);
  for (int i = 0; i < count; ++i) {
    const uint8_t* record = s.area.data() + s.first + i * kRecordSize;
    if (record[kMark.offset] != 'X') continue;
    load_amount(record, b.scratch.amount);
    add_to_total(b.scratch, b.cleared);
  }
  b.cleared_valid = true;
}

// The reference points into b.running, so a later update_balances can invalidate it.
const Accumulator& running_balance(const BalancesState& b, const StoreState& s, Position position) {
  return b.running[static_cast<size_t>(index_of(s, position))];
}

TotalTexts balance_texts(BalancesState& b, const Accumulator& total) {
  return format_total(b.scratch, total);
}

int64_t record_cents(const uint8_t* record) {
  int length = 0;
  while (length < kAmount.width && record[kAmount.offset + length] != kEmpty) ++length;
  int64_t value = 0, place = 1;
  // From the right, "12.50" gives 0 + 50 + 200 + 1000 = 1250; the point is skipped without moving
  // place.
  for (int i = length - 1; i >= 0; --i) {
    const uint8_t c = record[kAmount.offset + i];
    if (c == '.') continue;
    value += (c & 0x0F) * place;
    place *= 10;
  }
  return value;
}

std::string cleared_balance_text(std::span<const uint8_t> records) {
  AmountsState s;
  Accumulator total;
  clear_accumulator(total);
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize) {
    const uint8_t* r = records.data() + p;
    if (r[kMark.offset] != 'X') continue;
    load_amount(r, s.amount);
    add_to_total(s, total);
  }
  // Copied, because the view points into the local s.
  return std::string(format_total(s, total).display);
}

int64_t cleared_balance_cents(std::span<const uint8_t> records) {
  int64_t total = 0;
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize) {
    const uint8_t* r = records.data() + p;
    if (r[kMark.offset] != 'X') continue;
    total += adds_to_balance(r) ? record_cents(r) : -record_cents(r);
  }
  return total;
}

std::string cents_text(int64_t cents) {
  const bool negative = cents < 0;
  // Negated as unsigned, since the smallest int64_t has no positive counterpart.
  const uint64_t v = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string s = std::to_string(v / 100) + "." + static_cast<char>('0' + v % 100 / 10) +
                  static_cast<char>('0' + v % 10);
  return negative ? "-" + s : s;
}

}  // namespace tal
