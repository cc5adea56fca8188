// Amounts of a damaged register hold characters other than digits, each
// worth its low four bits: every total still comes out in digits "0" to
// "9", worth the sum of those values.
#include <gtest/gtest.h>

#include <string>

#include "amounts/amounts.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

TEST(OddDigits, ATotalThatChangesSignStaysInDigits) {
  struct Case {
    std::string first, second;  // a deposit, then a check
    std::string total;
  };
  const Case cases[] = {
      {"0.05", "?", "-0.10"},        // 15 cents less 5
      {"1.00", "??.??", "-165.65"},  // 166.65 (each "?" 15) less 1.00
      {"0.01", "::::::::::", "-111111111.09"},
      {"99.99", "?", "99.84"},  // no change of sign: as before
      {"0.15", "?", "0.00"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.load({rec("DEP", "1", "1", "x", "", c.first), rec("101", "1", "2", "x", "", c.second)});
    TotalTexts t = compute_total(*rig.t, Selection::all, nullptr,
                                 static_cast<uint16_t>(rig.t->store.end - kRecordSize));
    EXPECT_EQ(std::string(t.display), c.total) << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace tal
