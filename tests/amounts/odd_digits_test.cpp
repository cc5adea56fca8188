// Amounts of a damaged register hold characters other than digits, each
// worth its low four bits: every total still comes out in digits "0" to
// "9", worth the sum of those values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amounts/amounts.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::in_memory;
using test::rec;

TEST(OddDigits, ATotalThatChangesSignStaysInDigits) {
  struct Case {
    std::string deposit, check;
    std::string total;
  };
  const Case cases[] = {
      {"0.05", "?", "-0.10"},        // 15 cents less 5
      {"1.00", "??.??", "-165.65"},  // 166.65 (each "?" 15) less 1.00
      {"0.01", "::::::::::", "-111111111.09"},
      {"99.99", "?", "99.84"},  // no change of sign
      {"0.15", "?", "0.00"},
  };
  for (const Case& c : cases) {
    AmountsState s{};
    Accumulator total;
    clear_accumulator(total);
    for (const std::string& r :
         {rec("DEP", "1", "1", "x", "", c.deposit), rec("101", "1", "2", "x", "", c.check)}) {
      load_amount(in_memory(r).data(), s.amount);
      add_to_total(s, total);
    }
    EXPECT_EQ(std::string(format_total(s, total).display), c.total) << c.deposit << " " << c.check;
  }
}

}  // namespace
}  // namespace tal
