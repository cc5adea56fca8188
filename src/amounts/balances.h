// Running balances: the checkbook balance through every record and the
// cleared total, worked out once for each change of the register and shared
// by the register list, the reconcile screen, the listing and the export.
// A model room: it reads the record area and keeps its own state; it never
// sees the program object. The figures come from the decimal accumulators of
// amounts.h, added in register order, so they are the totals that C, B and
// the listing have always given, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "amounts/amounts.h"
#include "register/record.h"
#include "register/store.h"

namespace tal {

// The bytes of a record that a balance depends on: the two Number bytes that
// give its sign, the Amount and the Mark.
inline constexpr int kBalanceKeySize = 2 + kAmount.width + kMark.width;
using BalanceKey = std::array<uint8_t, kBalanceKeySize>;

struct BalancesState {
  // Per record, in register order: the key it was worked out from and the
  // balance through it.
  std::vector<BalanceKey> keys;
  std::vector<Accumulator> running;
  Accumulator cleared{};  // total of the records marked "X"
  bool cleared_valid = false;
  AmountsState scratch;  // the accumulators and text buffer of the sums
  int recomputed = 0;    // records summed again so far (for tests and benchmarks)
};

// Brings the balances up to date with the register: records whose key is
// unchanged since the last call keep their figures up to the first one
// that changed; from there on they are summed again.
void update_balances(BalancesState& b, const StoreState& s);

// The checkbook balance through the register record at `position` (what C
// shows there), as of the last update_balances.
const Accumulator& running_balance(const BalancesState& b, const StoreState& s, Position position);
// The total of the records marked "X" (what B shows), as of the last update.
inline const Accumulator& cleared_balance(const BalancesState& b) {
  return b.cleared;
}

// An accumulator's texts, as compute_total formats them; valid until the
// next call on the same state.
TotalTexts balance_texts(BalancesState& b, const Accumulator& total);

// A record's Amount in cents, as the balances read it: its characters up
// to the first empty position, a point skipped, every other character
// counting with the value of its low four bits in its place (a digit is
// its own value; ":" counts ten, "A" one, a blank nothing), so that a
// match compares what B adds up.
int64_t record_cents(const uint8_t* record);

// The cleared balance of register records (a multiple of 69 bytes), as B
// shows it ("-17.25"), and in cents.
std::string cleared_balance_text(std::span<const uint8_t> records);
int64_t cleared_balance_cents(std::span<const uint8_t> records);
// Cents as the balances write them: "-17.25", "0.00".
std::string cents_text(int64_t cents);

}  // namespace tal
