/*
 * Searches the register records for a text, puts them in date order and prepares a record's repeat
 * a month later. Records are addressed by index from the first position, 69 bytes apart. The
 * searches leave the store as it is; the sort rewrites the records but not the current position,
 * so a caller that follows a record translates its index through the returned table.
 */
#include "register/order.h"

#include <algorithm>
#include <array>
#include <string>

#include "register/dates.h"

namespace tal {

namespace {

constexpr Field kFields[] = {kNumber, kPayee, kCategory, kAmount, kMemo, kMonth, kDay, kMark};

}  // namespace

bool record_holds(const uint8_t* record, std::string_view text) {
  // An empty text would be found at the start of any field that holds something.
  if (text.empty()) return false;
  for (const Field& f : kFields) {
    // Each field is searched by itself, so a match cannot run across a field border or past the
    // first empty position.
    const std::string_view field = field_bytes(record, f);
    if (std::search(field.begin(), field.end(), text.begin(), text.end(),
                    [](char a, char b) { return ascii_upper(a) == ascii_upper(b); }) != field.end())
      return true;
  }
  return false;
}

std::optional<int> find_text(const StoreState& s, std::string_view text, int from) {
  const int count = record_count(s);
  if (count == 0) return std::nullopt;
  // A start equal to the count wraps to 0. With 10 records and from 8 the order is 8, 9, then 0 to
  // 7.
  from = std::clamp(from, 0, count);
  for (int n = 0; n < count; ++n) {
    const int k = (from + n) % count;
    if (record_holds(s.area.data() + s.first + k * kRecordSize, text)) return k;
  }
  return std::nullopt;
}

std::vector<int> sort_by_date(StoreState& s, int year, std::optional<int> opening) {
  const int count = record_count(s);
  // Each record's sort key: its date, or the key of the record before it.
  struct Place {
    int key;
    int index;
  };
  std::vector<Place> order;
  order.reserve(count);
  int key = -1;  // records without a date before the first dated one stay first
  constexpr int kOpeningKey = -2;
  for (int k = 0; k < count; ++k) {
    // 32 exceeds any day, so months cannot overlap: 31 January gives 63, 1 February 65. An undated
    // record takes the key last set, and the stable sort keeps it behind.
    if (auto d = record_date(s.area.data() + s.first + k * kRecordSize, year))
      key = d->month * 32 + d->day;
    order.push_back({k == opening ? kOpeningKey : key, k});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Place& a, const Place& b) { return a.key < b.key; });
  // Gathered in a second buffer, as writing straight into the area would overwrite records still
  // to be copied.
  std::vector<uint8_t> sorted(static_cast<size_t>(count) * kRecordSize);
  std::vector<int> moved_to(count);
  for (int n = 0; n < count; ++n) {
    const uint8_t* from = s.area.data() + s.first + order[n].index * kRecordSize;
    std::copy_n(from, kRecordSize, sorted.begin() + n * kRecordSize);
    moved_to[order[n].index] = n;
  }
  std::copy(sorted.begin(), sorted.end(), s.area.begin() + s.first);
  return moved_to;
}

bool month_holds_copy(const StoreState& s, const uint8_t* copy, int year, int except) {
  const auto month = record_date(copy, year);
  if (!month) return false;
  auto same = [](const uint8_t* a, const uint8_t* b, Field f) {
    for (int i = 0; i < f.width; ++i) {
      // FFh and "~" count as the same empty position, so memory form and file form compare equal.
      const uint8_t x = a[f.offset + i] == kFileEmpty ? kEmpty : a[f.offset + i];
      const uint8_t y = b[f.offset + i] == kFileEmpty ? kEmpty : b[f.offset + i];
      if (x != y) return false;
    }
    return true;
  };
  const std::span<const uint8_t> records = register_records(s);
  for (int k = 0; k < record_count(s); ++k) {
    const uint8_t* r = records.data() + k * kRecordSize;
    if (k == except || !same(r, copy, kPayee) || !same(r, copy, kAmount)) continue;
    if (const auto d = record_date(r, year); d && d->month == month->month) return true;
  }
  return false;
}

bool date_a_month_later(uint8_t* record, int year) {
  const auto d = record_date(record, year);
  // Tested before anything is written, so a refused record stays unchanged.
  if (d && d->month == 12) return false;
  if (d) {
    const int month = d->month + 1;
    // 31 January 1989 steps down from 31 to 28 February.
    int day = d->day;
    while (!is_calendar_date(year, month, day)) --day;
    auto put = [record](Field f, int v) {
      std::fill_n(record + f.offset, f.width, kEmpty);
      const std::string digits = std::to_string(v);
      std::copy(digits.begin(), digits.end(), record + f.offset);
    };
    put(kMonth, month);
    put(kDay, day);
  }
  record[kMark.offset] = kEmpty;
  return true;
}

}  // namespace tal
