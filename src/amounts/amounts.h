// Decimal amount arithmetic: accumulators of a sign and 20 ASCII digits in
// cents; totals over a range of records; the case fold. Amounts are never
// converted to binary numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tal {

struct Tal;

using Accumulator = std::array<char, 21>;

enum class Selection { all, cleared, category };

struct AmountsState {
  Accumulator amount{};
  Accumulator work{};
  // The total with room for the formatted text: sign, 18 integer positions,
  // the point, two decimals and "$".
  std::array<char, 23> total{};
};

// The two texts of a total; valid until the next compute_total.
struct TotalTexts {
  std::string_view display;  // e.g. "-17.25"
  std::string_view column;   // 12 characters, right aligned
};

// Deposits ("DE") and credit memos ("CM") add; every other record subtracts.
bool adds_to_balance(const uint8_t* record);
void clear_accumulator(Accumulator& a);
void copy_digits(const Accumulator& source, Accumulator& target);
void load_amount(const uint8_t* record, Accumulator& a);
void add_digits(const Accumulator& source, Accumulator& target);
bool subtract_digits(const Accumulator& source, Accumulator& target);
// Totals the records from the first through `last` (a record position).
TotalTexts compute_total(Tal& t, Selection selection, const uint8_t* category, uint16_t last);
// A running total taken record by record: adds the amount accumulator
// (signed) to `total`, and formats a total as compute_total does.
void add_to_total(AmountsState& s, Accumulator& total);
TotalTexts format_total(AmountsState& s, const Accumulator& total);
uint8_t case_fold(uint8_t c);

// Category totals.
struct CategoryState {
  std::array<std::array<uint8_t, 3>, 200> entries{};
  int count = 0;
  int shown_last = -1;  // entry shown last, -1 for none
};

bool next_category_total(Tal& t);
void build_category_list(Tal& t);

}  // namespace tal
