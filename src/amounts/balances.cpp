#include "amounts/balances.h"

#include <algorithm>

namespace tal {

namespace {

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
  if (same == count && same == kept_before && b.cleared_valid) return;
  b.keys.resize(static_cast<size_t>(count));
  b.running.resize(static_cast<size_t>(count));
  Accumulator total;
  if (same == 0) {
    clear_accumulator(total);
  } else {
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

const Accumulator& running_balance(const BalancesState& b, const StoreState& s, Position position) {
  return b.running[static_cast<size_t>(index_of(s, position))];
}

TotalTexts balance_texts(BalancesState& b, const Accumulator& total) {
  return format_total(b.scratch, total);
}

}  // namespace tal
