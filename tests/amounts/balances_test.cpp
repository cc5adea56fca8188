/*
 * Holds the cached balances to the plain totals: whatever is changed in the register,
 * update_balances must leave the same texts that compute_total gives when it sums from the start.
 * One helper builds the texts by full summing, the other by way of the cache, and the tests
 * compare the two. The count of records summed again is checked as well, so a cache that is right
 * but recomputes too much also fails.
 */
#include "amounts/balances.h"

#include <gtest/gtest.h>

#include "app/tal.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

// Every kind of record, amounts with odd bytes and a balance going below zero.
const std::vector<std::string> kMixed = {
    rec("DEP", "1", "2", "", "", "100.00", "", "X"),
    rec("101", "1", "3", "", "", "250.75"),
    rec("DM", "1", "4", "", "", "1.5", "", "X"),
    rec("CM", "1", "5", "", "", "150.75"),
    rec("DE", "1", "6"),  // no Amount
    rec("102", "", "", "", "", "12a.:0", "", "P"),
    rec("", "", "", "", "", "9999999.99", "", "X"),
    rec("DEP", "", "", "", "", "0.01"),
};

// What compute_total gives for the balance through each record and for B.
struct Reference {
  std::vector<std::string> running;
  std::string cleared;
};
// Slow but independent of the cache: each record's balance is summed anew from the first record.
Reference reference(Tal& t) {
  Reference r;
  for (int p = t.store.first; p < t.store.end; p += kRecordSize)
    r.running.emplace_back(
        compute_total(t.amounts, t.store, Selection::all, nullptr, static_cast<uint16_t>(p))
            .column);
  r.cleared =
      compute_total(t.amounts, t.store, Selection::cleared, nullptr, t.store.end - kRecordSize)
          .column;
  return r;
}
Reference cached(Tal& t) {
  // Must come before the balances are read, since it brings them up to date with the store.
  update_balances(t.balances, t.store);
  Reference r;
  for (int p = t.store.first; p < t.store.end; p += kRecordSize)
    r.running.emplace_back(
        balance_texts(t.balances, running_balance(t.balances, t.store, static_cast<uint16_t>(p)))
            .column);
  r.cleared = balance_texts(t.balances, cleared_balance(t.balances)).column;
  return r;
}
bool operator==(const Reference& a, const Reference& b) {
  return a.running == b.running && a.cleared == b.cleared;
}

TEST(Balances, AgreeWithTheTotalsByteForByte) {
  Rig rig;
  rig.load(kMixed);
  Tal& t = *rig.t;
  const Reference want = reference(t);
  EXPECT_TRUE(cached(t) == want);
  // 100.00 less 250.75. The next record's Amount "1.5" counts as 0.15, its digits taken as cents,
  // which gives -150.90.
  EXPECT_EQ(want.running[1], "     -150.75");
  EXPECT_EQ(want.running[2], "     -150.90");
}

TEST(Balances, ChangesAreSummedFromTheFirstChangedRecordOnly) {
  Rig rig;
  rig.load(kMixed);
  Tal& t = *rig.t;
  BalancesState& b = t.balances;
  update_balances(b, t.store);
  EXPECT_EQ(b.recomputed, 8);
  update_balances(b, t.store);  // nothing changed: nothing summed
  EXPECT_EQ(b.recomputed, 8);

  struct Case {
    const char* what;
    void (*change)(Rig&);
    // Summing runs from the changed record to the last: with 8 records, a change in the 4th costs
    // 5 and one in the 2nd costs 7.
    int summed;  // records summed again
  };
  // The changes pile up in one register, so the order of the cases matters. Dropping the last
  // record costs nothing, as the balances before it still hold, but the cleared total must follow.
  const std::vector<Case> cases = {
      {"an Amount in the middle",
       [](Rig& r) { r.t->store.area[4 * kRecordSize + kAmount.offset] = '7'; }, 5},
      {"a Number turned into a deposit",
       [](Rig& r) {
         r.t->store.area[2 * kRecordSize] = 'D';
         r.t->store.area[2 * kRecordSize + 1] = 'E';
       },
       7},
      {"a Mark on the last", [](Rig& r) { r.t->store.area[8 * kRecordSize + kMark.offset] = 'X'; },
       1},
      {"a Payee (no figure depends on it)",
       [](Rig& r) { r.t->store.area[1 * kRecordSize + kPayee.offset] = 'Z'; }, 0},
      {"a record inserted first",
       [](Rig& r) {
         insert_blank_record(r.t->store);
         r.t->store.area[2 * kRecordSize + kAmount.offset] = '3';
       },
       8},
      {"the last deleted",
       [](Rig& r) { r.t->store.end = static_cast<uint16_t>(r.t->store.end - kRecordSize); }, 0},
  };
  for (const Case& c : cases) {
    // The counter runs on through all the cases, so a case is judged by the difference.
    const int before = b.recomputed;
    c.change(rig);
    const Reference want = reference(t);
    EXPECT_TRUE(cached(t) == want) << c.what;
    EXPECT_EQ(b.recomputed - before, c.summed) << c.what;
  }
}

// With no records there is no running balance to ask for, but the cleared total must still be a
// proper zero.
TEST(Balances, AnEmptyRegisterHasAClearedTotalOfZero) {
  Rig rig;
  Tal& t = *rig.t;
  update_balances(t.balances, t.store);
  EXPECT_EQ(balance_texts(t.balances, cleared_balance(t.balances)).display, "0.00");
}

}  // namespace
}  // namespace tal
