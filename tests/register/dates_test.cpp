#include "register/dates.h"

#include <gtest/gtest.h>

#include "register/record.h"
#include "support/rig.h"

namespace tal {
namespace {

// A record whose Month and Day are the given bytes ("~" for empty).
std::optional<RecordDate> date_of(std::string month, std::string day, int year = 2026) {
  return record_date(test::in_memory(test::rec("101", month, day)).data(), year);
}

// The date wanted, or none for a month of 0.
void expect_date(const std::optional<RecordDate>& got, int want_month, int want_day) {
  if (want_month == 0) {
    EXPECT_FALSE(got.has_value());
    return;
  }
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->month, want_month);
  EXPECT_EQ(got->day, want_day);
}

TEST(RecordDate, MonthAndDayMakeADayOfTheYearOrNothing) {
  struct Case {
    const char* month;
    const char* day;
    int year;
    int want_month;  // 0: no date
    int want_day;
  };
  const Case cases[] = {
      {"1", "5", 2026, 1, 5},      // one digit each
      {"05", "09", 2026, 5, 9},    // leading zeros
      {"1 ", "5 ", 2026, 1, 5},    // trailing blanks left out
      {" 1", "5", 2026, 0, 0},     // a leading blank is no digit
      {"13", "1", 2026, 0, 0},     // no month 13
      {"1", "0", 2026, 0, 0},      // no day 0
      {"1", "", 2026, 0, 0},       // an empty day
      {"", "", 2026, 0, 0},        // no date at all
      {"4", "31", 2026, 0, 0},     // 31 April
      {"2", "29", 2026, 0, 0},     // not a leap year
      {"2", "29", 2028, 2, 29},    // a leap year
      {"2", "29", 2100, 0, 0},     // a century is not
      {"2", "29", 2000, 2, 29},    // unless it divides by 400
      {"1x", "5", 2026, 0, 0},     // another character
      {"12", "31", 2026, 12, 31},  // the last day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.month) + "/" + c.day + " " + std::to_string(c.year));
    expect_date(date_of(c.month, c.day, c.year), c.want_month, c.want_day);
  }
}

// A record --new-year carried: dated 1/1, "from M/D/YY" of the year before
// at the end of its Memo.
TEST(RecordDate, ACarriedRecordKeepsItsDateOfTheYearBefore) {
  struct Case {
    const char* month;
    const char* day;
    const char* memo;
    int want_month;  // 0: not carried
    int want_day;
  };
  const Case cases[] = {
      {"1", "1", "from 12/28/26", 12, 28},   // as --new-year writes it
      {"1", "1", "rent from 2/3/26", 2, 3},  // after a Memo of its own
      {"1", "1", "from 1/5/26  ", 1, 5},     // trailing blanks left out
      {"1", "2", "from 12/28/26", 0, 0},     // not dated 1/1
      {"1", "1", "from 12/28/25", 0, 0},     // not of the year before
      {"1", "1", "from 2/30/26", 0, 0},      // no such day
      {"1", "1", "from 01/05/26", 0, 0},     // not as --new-year writes it
      {"1", "1", "refrom 1/5/26", 0, 0},     // within a word
      {"1", "1", "From 2026", 0, 0},         // the Balance forward's
      {"1", "1", "from 12/28/26 x", 0, 0},   // not at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memo);
    const std::vector<uint8_t> r =
        test::in_memory(test::rec("101", c.month, c.day, "Payee", "", "1.00", c.memo));
    const auto got = carried_from(r.data(), 2027);
    expect_date(got, c.want_month, c.want_day);
    if (got) {
      EXPECT_EQ(carried_date_text(*got, 2026),
                "from " + std::to_string(c.want_month) + "/" + std::to_string(c.want_day) + "/26");
    }
  }
}

// What the editor lets a Month or a Day be left with: empty, or part of a
// possible date of the year.
TEST(RecordDate, MonthAndDayAllowedAsTyped) {
  struct Case {
    const char* month;
    const char* day;
    int year;
    bool month_ok;
    bool day_ok;
  };
  const Case cases[] = {
      {"", "", 2026, true, true},    // both empty
      {"1", "", 2026, true, true},   // a month, no day yet
      {"", "31", 2026, true, true},  // no month: 1 to 31
      {"", "32", 2026, true, false},  {"12", "31", 2026, true, true},
      {"13", "1", 2026, false, true},  // no month 13: its day as without one
      {"0", "", 2026, false, true},   {"00", "", 2026, false, true},
      {"4", "31", 2026, true, false},                                  // 31 April
      {"4", "0", 2026, true, false},  {"2", "29", 2026, true, false},  // not a leap year
      {"2", "29", 2028, true, true},  {"2", "29", 2100, true, false},
      {"2", "29", 2000, true, true},  {"07", "09", 2026, true, true},  // leading zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.month) + "/" + c.day + " " + std::to_string(c.year));
    const std::vector<uint8_t> r = test::in_memory(test::rec("101", c.month, c.day));
    const uint8_t* bytes = r.data();
    EXPECT_EQ(month_allowed(bytes), c.month_ok);
    EXPECT_EQ(day_allowed(bytes, c.year), c.day_ok);
    EXPECT_EQ(date_empty(bytes), std::string(c.month).empty() && std::string(c.day).empty());
  }
}

}  // namespace
}  // namespace tal
