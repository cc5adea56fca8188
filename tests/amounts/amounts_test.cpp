/*
 * Checks how a register is totalled, from the digit arithmetic up to the finished texts. The lower
 * tests work on an Accumulator, a sign followed by 20 decimal digits in cents, and call the digit
 * routines directly. The upper ones load records into a fresh Rig, run compute_total over its
 * store and compare the two texts that come back. Offsets into the store count in records of 69
 * bytes, and the first loaded record lies at 69, not at 0.
 */
#include "amounts/amounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

std::string text(const Accumulator& a) {
  return std::string(a.data(), a.size());
}

// The text must have at least as many characters as the accumulator, 21 with the sign, since it is
// indexed without a length check.
Accumulator acc(std::string_view s) {
  Accumulator a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = s[i];
  return a;
}

// compute_total takes the offset of the last record to include, and store.end lies just past that
// record, hence one record size less. The rig must have records loaded, and a category is needed
// only for Selection::category.
TotalTexts total_of(Rig& rig, Selection selection = Selection::all,
                    const char* category = nullptr) {
  return compute_total(rig.t->amounts, rig.t->store, selection,
                       reinterpret_cast<const uint8_t*>(category),
                       static_cast<uint16_t>(rig.t->store.end - kRecordSize));
}

TEST(Accumulator, LoadAmountPlacesCentsAndSignByKind) {
  Rig rig;
  rig.load({rec("DEP", "", "", "", "", "1.25"), rec("101", "", "", "", "", "1.25"), rec("CM"),
            rec("", "", "", "", "", "1234567.89")});
  // One accumulator serves all four loads, so each must overwrite what the last one left: the CM
  // record without an amount has to clear the digits 125 and turn the minus back to plus. The
  // record with an empty Number counts as money out.
  Accumulator a{};
  load_amount(rig.t->store.area.data() + 69, a);
  EXPECT_EQ(text(a), "+00000000000000000125");
  load_amount(rig.t->store.area.data() + 138, a);
  EXPECT_EQ(text(a), "-00000000000000000125");
  load_amount(rig.t->store.area.data() + 207, a);
  EXPECT_EQ(text(a), "+00000000000000000000");
  load_amount(rig.t->store.area.data() + 276, a);
  EXPECT_EQ(text(a), "-00000000000123456789");
}

TEST(Accumulator, AddAndSubtractCarryAndBorrowAcrossEveryDigit) {
  Accumulator target = acc("+99999999999999999999");
  // The signs play no part in the digit addition: the source is negative, yet 1 is added, and the
  // target keeps its own plus.
  add_digits(acc("-00000000000000000001"), target);
  EXPECT_EQ(text(target), "+00000000000000000000");  // carry out of the top dropped, sign kept

  target = acc("-10000000000000000000");
  // The result tells whether a borrow was left over at the top digit. Here the larger number is
  // the target, so there is none.
  EXPECT_FALSE(subtract_digits(acc("+00000000000000000001"), target));
  EXPECT_EQ(text(target), "-09999999999999999999");

  target = acc("+00000000000000000000");
  // 0 less 1 borrows past the top digit and leaves 10^20 - 1. The true result is the caller's sign
  // that the digits are a complement and not the difference itself.
  EXPECT_TRUE(subtract_digits(acc("+00000000000000000001"), target));
  EXPECT_EQ(text(target), "+99999999999999999999");  // ten's complement

  Accumulator copy = acc("-00000000000000000000");
  // Copies digits but not the sign, so the target stays negative; clear_accumulator sets both.
  copy_digits(acc("+12345678901234567890"), copy);
  EXPECT_EQ(text(copy), "-12345678901234567890");
  clear_accumulator(copy);
  EXPECT_EQ(text(copy), "+00000000000000000000");
}

// The same total in its two forms: display has no padding, column is right-aligned in 12
// characters.
struct TotalCase {
  const char* what;
  std::vector<std::string> records;
  const char* display;
  const char* column;
};

TEST(ComputeTotal, AllRecordsTable) {
  // Numbers are matched by exact capitals: "de" and a lone "D" are no deposits, so that case comes
  // to 10.00 - 1.00 - 2.00 - 3.00 - 1.00 = 3.00. The cases around zero make sure that it comes out
  // without a minus from either side.
  const std::vector<TotalCase> cases = {
      {"deposit less a check",
       {rec("DEP", "", "", "", "", "100.00"), rec("101", "", "", "", "", "30.25")},
       "69.75",
       "       69.75"},
      {"check below one", {rec("101", "", "", "", "", ".50")}, "-0.50", "       -0.50"},
      {"five cents", {rec("DEP", "", "", "", "", ".05")}, "0.05", "        0.05"},
      {"credit memo adds, debit memo subtracts",
       {rec("CM", "", "", "", "", "5.00"), rec("DM", "", "", "", "", "2.00")},
       "3.00",
       "        3.00"},
      {"empty and other Numbers subtract",
       {rec("DEP", "", "", "", "", "10.00"), rec("", "", "", "", "", "1.00"),
        rec("XY", "", "", "", "", "2.00"), rec("de", "", "", "", "", "3.00"),
        rec("D", "", "", "", "", "1.00")},
       "3.00",
       "        3.00"},
      {"empty amounts count zero", {rec("DEP"), rec("101"), rec("DM")}, "0.00", "        0.00"},
      {"zero reached from below",
       {rec("101", "", "", "", "", "10.00"), rec("DEP", "", "", "", "", "10.00")},
       "0.00",
       "        0.00"},
      {"zero reached from above",
       {rec("DEP", "", "", "", "", "7.50"), rec("101", "", "", "", "", "7.50")},
       "0.00",
       "        0.00"},
      {"signs turning over",
       {rec("101", "", "", "", "", "5.00"), rec("DEP", "", "", "", "", "7.50"),
        rec("102", "", "", "", "", "2.51")},
       "-0.01",
       "       -0.01"},
      {"borrow across many digits",
       {rec("DEP", "", "", "", "", "1000000.00"), rec("101", "", "", "", "", ".01")},
       "999999.99",
       "   999999.99"},
      {"larger check after a small deposit",
       {rec("DEP", "", "", "", "", ".01"), rec("101", "", "", "", "", "1000000.00")},
       "-999999.99",
       "  -999999.99"},
      {"largest single amount",
       {rec("DEP", "", "", "", "", "9999999.99")},
       "9999999.99",
       "  9999999.99"},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.load(c.records);
    TotalTexts texts = total_of(rig);
    EXPECT_EQ(texts.display, c.display) << c.what;
    EXPECT_EQ(texts.column, c.column) << c.what;
    // Both texts are views into the total, closed by "$".
    EXPECT_EQ(texts.display.data()[texts.display.size()], '$') << c.what;
    EXPECT_EQ(texts.column.data()[texts.column.size()], '$') << c.what;
    // The column begins at a fixed place in the total's buffer, whatever the length of the number.
    EXPECT_EQ(texts.column.data(), rig.t->amounts.total.data() + 10) << c.what;
  }
}

TEST(ComputeTotal, ColumnTextShowsMinusUpToEightIntegerDigits) {
  const std::string big = rec("101", "", "", "", "", "9999999.99");
  struct Case {
    int records;
    const char* display;
    // The column has room for 12 characters. 10 times 9999999.99 is 99999999.90, which fills 11
    // and leaves one for the minus; 100 times is 999999999.00, which fills all 12, so a negative
    // total looks positive there. The display text keeps the sign.
    const char* column;
  } cases[] = {
      {10, "-99999999.90", "-99999999.90"},    // eight integer digits: minus fits
      {100, "-999999999.00", "999999999.00"},  // nine: the minus is outside the column
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.load(std::vector<std::string>(c.records, big));
    TotalTexts texts = total_of(rig);
    EXPECT_EQ(texts.display, c.display);
    EXPECT_EQ(texts.column, c.column);
  }
}

TEST(ComputeTotal, NineHundredLargestAmountsAreExact) {
  Rig rig;
  rig.load(std::vector<std::string>(900, rec("DEP", "", "", "", "", "9999999.99")));
  TotalTexts texts = total_of(rig);
  // 900 times 9999999.99 is 9000000000 less 9. That is 13 characters with the cents, so the column
  // loses the leading 8 while the display stays whole.
  EXPECT_EQ(texts.display, "8999999991.00");
  EXPECT_EQ(texts.column, "999999991.00");

  rig.load(std::vector<std::string>(900, rec("1", "", "", "", "", "9999999.99")));
  EXPECT_EQ(total_of(rig).display, "-8999999991.00");
}

TEST(ComputeTotal, RangeEndsAtTheGivenRecord) {
  Rig rig;
  rig.load({rec("DEP", "", "", "", "", "100.00"), rec("101", "", "", "", "", "30.25"),
            rec("102", "", "", "", "", "50.00")});
  // The last argument is the offset of the last record counted, itself included: 69 takes the
  // deposit alone, 138 adds the first check, 207 the second.
  EXPECT_EQ(compute_total(rig.t->amounts, rig.t->store, Selection::all, nullptr, 69).display,
            "100.00");
  EXPECT_EQ(compute_total(rig.t->amounts, rig.t->store, Selection::all, nullptr, 138).display,
            "69.75");
  EXPECT_EQ(compute_total(rig.t->amounts, rig.t->store, Selection::all, nullptr, 207).display,
            "19.75");
}

TEST(ComputeTotal, ClearedTakesOnlyMarkX) {
  Rig rig;
  rig.load(
      {rec("DEP", "", "", "", "", "100.00", "", "X"), rec("101", "", "", "", "", "30.25", "", "P"),
       rec("102", "", "", "", "", "20.00", "", "X"), rec("103", "", "", "", "", "1.00", "", "W")});
  // 100.00 less 20.00: the records marked P and W are left out, and the sign by kind still
  // applies.
  EXPECT_EQ(total_of(rig, Selection::cleared).display, "80.00");

  rig.load({rec("DEP", "", "", "", "", "100.00", "", "P"), rec("101", "", "", "", "", "30.25")});
  EXPECT_EQ(total_of(rig, Selection::cleared).display, "0.00");
}

TEST(ComputeTotal, CategoryFoldsCaseAndAlwaysAdds) {
  Rig rig;
  rig.load({rec("101", "", "", "", "abc", "10.00"), rec("DEP", "", "", "", "ABC", "5.25"),
            rec("102", "", "", "", "AbD", "99.00"), rec("103", "", "", "", "A", "1.10"),
            rec("104", "", "", "", "a", "2.20"), rec("105", "", "", "", "A ", "0.01")});
  // The check of 10.00 and the deposit of 5.25 are added together, unlike in the other selections,
  // where the check would count as negative. "AbD" differs in its third letter and stays out.
  EXPECT_EQ(total_of(rig, Selection::category, "ABC").display, "15.25");
  // One letter and two empty positions equal the letter and two blanks; a
  // stored blank does too.
  EXPECT_EQ(total_of(rig, Selection::category, "A  ").display, "3.31");
  EXPECT_EQ(total_of(rig, Selection::category, "ZZZ").display, "0.00");
}

TEST(CaseFold, FoldsLettersAndEmptyPositionOnly) {
  EXPECT_EQ(case_fold(0xFF), ' ');
  EXPECT_EQ(case_fold('q'), 'Q');
  EXPECT_EQ(case_fold('a'), 'A');
  EXPECT_EQ(case_fold('z'), 'Z');
  // Includes the neighbours of both letter ranges, "`" and "{" around a to z and "@" and "["
  // around A to Z, where a range test that is off by one would show.
  for (int c : {int{'{'}, int{'}'}, int{'~'}, int{'0'}, int{'9'}, int{'Q'}, int{' '}, int{'`'},
                int{'@'}, int{'['}, 0x81})
    EXPECT_EQ(case_fold(static_cast<uint8_t>(c)), c) << c;
}

}  // namespace
}  // namespace tal
