// Decimal amount arithmetic: accumulators of a sign and 20 ASCII digits in
// cents; totals over a range of records; the case fold; the category totals
// and their texts. Amounts are never converted to binary numbers. A model
// room: it reads the record store it is given and its own AmountsState and
// CategoryState, and leaves the showing of its texts to its callers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "register/store.h"

namespace tal {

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
TotalTexts compute_total(AmountsState& a, const StoreState& s, Selection selection,
                         const uint8_t* category, Position last);
// A running total taken record by record: adds the amount accumulator
// (signed) to `total`, and formats a total as compute_total does.
void add_to_total(AmountsState& s, Accumulator& total);
TotalTexts format_total(AmountsState& s, const Accumulator& total);
uint8_t case_fold(uint8_t c);

// Category totals.
using CategoryCode = std::array<uint8_t, 3>;

struct CategoryState {
  std::array<CategoryCode, 200> entries{};
  int count = 0;
  int shown_last = -1;  // entry shown last, -1 for none
  // The last listed category: "~~~" until the category totals list one;
  // the editor's TAB enters it in the Category field.
  CategoryCode last_listed{'~', '~', '~'};
};

// One step of the category totals: the next category's total, or the
// message that ends the listing ("NO CATEGORIES SPECIFIED", "LAST CATEGORY
// TOTAL LISTED").
struct CategoryTotal {
  bool listed = false;  // a total; false: the message
  std::string text;     // a total ends with "$": "FUD\xFF 15.00$"
};

// `continuing`: the step follows the one before it straight away (the key
// before was also «T»); otherwise the list is built afresh and starts from
// the smallest code.
CategoryTotal next_category_total(CategoryState& c, AmountsState& a, const StoreState& s,
                                  bool continuing);
// The distinct folded codes of the register's categories, the first 200 met.
void build_category_list(CategoryState& c, const StoreState& s);

}  // namespace tal
