// Category totals one at a time on the status row, in ascending order of
// the folded codes: the amounts room's steps as the browser shows them.
#include <gtest/gtest.h>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

// Each step depends on state kept between calls: t.categories.last_listed says where the listing
// stands, and t.keys.previous_key decides whether to go on from there or start over.
struct CategoryTotals : ::testing::Test {
  test::Rig rig;
  Tal& t = *rig.t;

  // One «T»: `after_t` tells whether the key before it was also «T».
  bool next(bool after_t) {
    // 0x48 stands for any key other than T. The box is then drawn afresh, so status() shows only
    // what this step wrote.
    t.keys.previous_key = after_t ? kScanT : 0x48;
    draw_form_box(t);
    return show_next_category_total(t);
  }
  // The status row inside the form box.
  std::string status() { return rig.row(kStatusRow, 11, 58); }
  // The code starts at column 11 + 23 = 34 and the amount at 39, after three code characters, the
  // 0xFF and a blank. The code is not padded here, so callers pass all three characters, as in "Q
  // ".
  static std::string total(std::string_view code, std::string_view amount) {
    std::string s(23, ' ');
    s += code;
    s += '\xFF';
    s += ' ';
    s += amount;
    s.resize(58, ' ');
    return s;
  }
  // Centred on the 80 columns, less the 11 before the box: 26 characters start at 27, so 16 blanks
  // come first. The text may have at most 58 characters, or the count of blanks falls below zero.
  static std::string centred(std::string_view text) {
    std::string s(static_cast<size_t>((80 - text.size()) / 2 - 11), ' ');
    s += text;
    s.resize(58, ' ');
    return s;
  }
};

TEST_F(CategoryTotals, ShownInAscendingOrderThenTheLastMessageThenOverAgain) {
  rig.load({rec("101", "", "", "", "RNT", "500.00"), rec("102", "", "", "", "FUD", "10.00"),
            rec("DEP", "", "", "", "FUD", "5.00"), rec("103", "", "", "", "GAS", "30.25")});
  rig.go_to(2);
  EXPECT_TRUE(next(false));
  EXPECT_EQ(status(), total("FUD", "15.00"));  // a check and a deposit both add
  EXPECT_EQ(t.categories.last_listed, (std::array<uint8_t, 3>{'F', 'U', 'D'}));
  // The amount 15.00 fills columns 39 to 43, so the cursor stands at 44.
  EXPECT_EQ(rig.m.cursor_col, 44);  // large print off: after the text from 34
  EXPECT_TRUE(next(true));
  EXPECT_EQ(status(), total("GAS", "30.25"));
  EXPECT_TRUE(next(true));
  EXPECT_EQ(status(), total("RNT", "500.00"));
  EXPECT_FALSE(next(true));
  EXPECT_EQ(status(), centred("LAST CATEGORY TOTAL LISTED"));
  // The end message leaves the last code in place; the next T still begins again with the
  // smallest.
  EXPECT_EQ(t.categories.last_listed, (std::array<uint8_t, 3>{'R', 'N', 'T'}));
  EXPECT_TRUE(next(true));
  EXPECT_EQ(status(), total("FUD", "15.00"));
  // Listing totals does not move the current record, which is still the second.
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
}

TEST_F(CategoryTotals, AnyOtherKeyBetweenStartsOverWithTheSmallest) {
  rig.load({rec("101", "", "", "", "RNT", "1.00"), rec("102", "", "", "", "FUD", "2.00")});
  EXPECT_TRUE(next(false));
  EXPECT_EQ(status(), total("FUD", "2.00"));
  EXPECT_TRUE(next(false));
  EXPECT_EQ(status(), total("FUD", "2.00"));
  EXPECT_TRUE(next(true));
  EXPECT_EQ(status(), total("RNT", "1.00"));
}

TEST_F(CategoryTotals, CaseAndEmptyPositionsFoldIntoOneCategory) {
  rig.load({rec("101", "", "", "", "abc", "1.00"), rec("102", "", "", "", "ABC", "2.00"),
            rec("103", "", "", "", "Abc", "4.00"), rec("104", "", "", "", "Q", "8.00"),
            rec("105", "", "", "", "Q  ", "16.00"), rec("106", "", "", "", " Z", "32.00")});
  // A leading blank sorts before digits and letters.
  EXPECT_TRUE(next(false));
  EXPECT_EQ(status(), total(" Z ", "32.00"));
  EXPECT_TRUE(next(true));
  // Three spellings of one code add up: 1.00 + 2.00 + 4.00. Below, the short Q and the padded one
  // give 8.00 + 16.00.
  EXPECT_EQ(status(), total("ABC", "7.00"));
  EXPECT_TRUE(next(true));
  EXPECT_EQ(status(), total("Q  ", "24.00"));
  EXPECT_FALSE(next(true));
}

TEST_F(CategoryTotals, NoCategoriesSpecified) {
  rig.load({rec("101", "", "", "", "", "1.00"), rec("DEP")});
  EXPECT_FALSE(next(false));
  EXPECT_EQ(status(), centred("NO CATEGORIES SPECIFIED"));
  EXPECT_FALSE(next(true));
  EXPECT_EQ(status(), centred("NO CATEGORIES SPECIFIED"));
  // With nothing found the code is three tildes, which sort after letters and digits.
  EXPECT_EQ(t.categories.last_listed, (std::array<uint8_t, 3>{'~', '~', '~'}));
}

TEST_F(CategoryTotals, CategoriesRemovedSinceAnEarlierListing) {
  rig.load({rec("101", "", "", "", "RNT", "1.00"), rec("102", "", "", "", "FUD", "2.00")});
  EXPECT_TRUE(next(false));
  // Emptying the first byte alone makes the whole category count as absent, though the other two
  // letters remain. The area is changed behind the listing's back, so the next step has to look at
  // the records again.
  for (int k = 1; k <= 2; ++k) t.store.area[k * kRecordSize + kCategory.offset] = kEmpty;
  EXPECT_FALSE(next(false));
  EXPECT_EQ(status(), centred("NO CATEGORIES SPECIFIED"));
  EXPECT_FALSE(next(true));
  EXPECT_EQ(status(), centred("NO CATEGORIES SPECIFIED"));
}

TEST_F(CategoryTotals, TheCategoryMetAfterThe200thIsNeverListed) {
  std::vector<std::string> records;
  for (int i = 0; i < 200; ++i) {
    // Two letters count in base 26: 0 gives AA, and 199 gives HR, since 199 = 7 * 26 + 17.
    std::string code = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
    records.push_back(rec("1", "", "", "", code, "1.00"));
  }
  records.push_back(rec("2", "", "", "", "000", "1.00"));  // would be the smallest
  rig.load(records);
  build_category_list(t.categories, t.store);
  EXPECT_EQ(t.categories.count, 200);
  EXPECT_TRUE(next(false));
  EXPECT_EQ(status(), total("AA ", "1.00"));
  // One total is already shown, so 199 more steps end on HR; the next finds nothing, which shows
  // that 000 was left out.
  for (int i = 1; i < 200; ++i) ASSERT_TRUE(next(true));
  EXPECT_EQ(status(), total("HR ", "1.00"));
  EXPECT_FALSE(next(true));
}

}  // namespace
}  // namespace tal
