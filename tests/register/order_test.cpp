// Finding a text in any field, the sort by date, and the repeat's dates.
#include "register/order.h"

#include <gtest/gtest.h>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

TEST(FindText, AnyFieldCaseIgnoredOnRound) {
  Rig rig;
  rig.load({
      rec("DEP", "1", "2", "Salary", "SAL", "100.00"),
      rec("101", "1", "3", "Grocer", "FOD", "30.25", "weekly shop", "P"),
      rec("102", "2", "14", "Florist", "GFT", "12.50"),
  });
  struct Case {
    const char* text;
    // Both from and found are record indexes counted from 0, so 0 is the DEP record; a text that
    // no record holds gives nullopt.
    int from;
    std::optional<int> found;
  };
  // A match may be part of a field: 12.5 is found in the amount 12.50. The search wraps past the
  // last record, so dep from 1 comes round to 0, and sal from 0 shows that the starting record
  // itself can be the answer. An empty text matches nothing.
  const Case cases[] = {
      {"gro", 0, 1},         {"GROCER", 2, 1},  // on round from the end
      {"SHOP", 0, 1},        {"fod", 0, 1},     // Memo, Category
      {"12.5", 0, 2},        {"dep", 1, 0},     // Amount, Number
      {"14", 0, 2},          {"shop", 2, 1},    // Day
      {"sal", 0, 0},         {"zzz", 0, std::nullopt},
      {"", 0, std::nullopt}, {"r S", 0, std::nullopt},  // never across two fields
  };
  for (const Case& c : cases) EXPECT_EQ(find_text(rig.t->store, c.text, c.from), c.found) << c.text;
}

TEST(SortByDate, DatesInOrderUndatedBehindTheirRecord) {
  Rig rig;
  const std::string a = rec("", "", "", "undated first");
  const std::string b = rec("101", "3", "1", "March");
  const std::string c = rec("102", "1", "15", "January 15");
  const std::string d = rec("DM", "", "", "after January 15");
  const std::string e = rec("103", "1", "15", "January 15 again");
  const std::string f = rec("104", "13", "1", "month 13: no date, behind e");
  const std::string g = rec("105", "1", "2", "January 2");
  rig.load({a, b, c, d, e, f, g});
  const std::vector<int> moved = sort_by_date(rig.t->store, 2026);
  // Undated d and f travel with the dated record before them, c and e; a has none before it and
  // stays first. The two January 15 records keep their order.
  const std::vector<std::string> expected = {a, g, c, d, e, f, b};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(rig.record(k + 1), expected[k]) << k;
  // Indexes from 0: b and g trade places 1 and 6, the others stay.
  EXPECT_EQ(moved, (std::vector<int>{0, 6, 2, 3, 4, 5, 1}));
}

TEST(DateAMonthLater, TheDayCutToTheMonthsEnd) {
  struct Case {
    const char* month;
    const char* day;
    int year;
    bool repeated;
    std::string month_after, day_after;
  };
  // January 31 becomes February 28 in 2026 but 29 in 2028. 05/09 is rewritten as 6 and 9, without
  // leading zeros. December returns false and leaves the record alone; a blank or impossible date
  // is kept, yet returns true.
  const Case cases[] = {
      {"1", "5", 2026, true, "2~", "5~"},   {"1", "31", 2026, true, "2~", "28"},
      {"1", "31", 2028, true, "2~", "29"},  {"3", "31", 2026, true, "4~", "30"},
      {"05", "09", 2026, true, "6~", "9~"}, {"9", "30", 2026, true, "10", "30"},
      {"11", "30", 2026, true, "12", "30"}, {"12", "1", 2026, false, "12", "1~"},
      {"", "", 2026, true, "~~", "~~"},     {"2", "30", 2026, true, "2~", "30"},  // no date
  };
  for (const Case& c : cases) {
    // The date is changed inside the record, so each case loads a fresh one.
    Rig rig;
    rig.load({rec("101", c.month, c.day, "Rent", "HOU", "800.00", "", "X")});
    uint8_t* r = current_record(rig.t->store);
    EXPECT_EQ(date_a_month_later(r, c.year), c.repeated) << c.month << "/" << c.day;
    const std::string after = rig.record(1);
    // Month is at bytes 5-6 and day at 7-8, padded with ~.
    EXPECT_EQ(after.substr(5, 2), c.month_after) << c.month << "/" << c.day;
    EXPECT_EQ(after.substr(7, 2), c.day_after) << c.month << "/" << c.day;
    // A repeated record loses its mark at byte 66; a refused one keeps its X.
    EXPECT_EQ(after[66], c.repeated ? '~' : 'X') << c.month << "/" << c.day;
  }
}

}  // namespace
}  // namespace tal
