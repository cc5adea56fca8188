// The category totals' steps as texts: no screen, no keys.
#include <gtest/gtest.h>

#include "amounts/amounts.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

// The test framework builds a new fixture for each test, so the category state starts afresh
// there, while within a test it carries over from one call of next to the following one.
struct Steps : ::testing::Test {
  test::Rig rig;
  CategoryState c;
  AmountsState a;

  CategoryTotal next(bool continuing) {
    return next_category_total(c, a, rig.t->store, continuing);
  }
};

TEST_F(Steps, TotalsThenTheLastMessageThenOverAgain) {
  rig.load({rec("101", "", "", "", "RNT", "500.00"), rec("DEP", "", "", "", "fud", "5.00"),
            rec("102", "", "", "", "FUD", "10.00")});
  rig.go_to(1);
  const StoreState before = rig.t->store;
  struct Step {
    bool continuing;
    bool listed;
    std::string text;
    CategoryCode last_listed;
  };
  // The steps depend on each other through the state in c. FUD is 5.00 + 10.00, the deposit and
  // the check both added and "fud" folded into it. The closing message leaves last_listed at RNT,
  // yet the next continuing step starts over at FUD, so last_listed alone does not tell these two
  // steps apart.
  const Step steps[] = {
      {false, true, "FUD\xFF 15.00$", {'F', 'U', 'D'}},
      {true, true, "RNT\xFF 500.00$", {'R', 'N', 'T'}},
      {true, false, "LAST CATEGORY TOTAL LISTED", {'R', 'N', 'T'}},
      {true, true, "FUD\xFF 15.00$", {'F', 'U', 'D'}},
      {false, true, "FUD\xFF 15.00$", {'F', 'U', 'D'}},  // any other key: from the smallest
  };
  for (const Step& s : steps) {
    const CategoryTotal step = next(s.continuing);
    EXPECT_EQ(step.listed, s.listed) << s.text;
    EXPECT_EQ(step.text, s.text);
    EXPECT_EQ(c.last_listed, s.last_listed) << s.text;
  }
  // The register is only read.
  EXPECT_EQ(rig.t->store.current, before.current);
  EXPECT_EQ(rig.t->store.area, before.area);
}

TEST_F(Steps, NoCategoriesLeavesTheLastListedAlone) {
  rig.load({rec("101", "", "", "", "", "1.00")});
  // Both ways of asking give the message and leave the code at its starting value.
  for (bool continuing : {false, true}) {
    const CategoryTotal step = next(continuing);
    EXPECT_FALSE(step.listed);
    EXPECT_EQ(step.text, "NO CATEGORIES SPECIFIED");
    EXPECT_EQ(c.last_listed, (CategoryCode{'~', '~', '~'}));
  }
}

}  // namespace
}  // namespace tal
