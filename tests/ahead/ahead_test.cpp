// What is coming: the days of the rules, the schedules file, the balance
// ahead and its lowest point, due items, and the schedules found in
// real-shaped histories.
#include "ahead/ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

const auto records = test::memory_records;

DayNumber iso(const char* s) {
  return day_number(std::stoi(std::string(s, 4)), std::stoi(std::string(s + 5, 2)),
                    std::stoi(std::string(s + 8, 2)));
}

std::string days_text(const std::vector<DayNumber>& days) {
  std::string s;
  for (DayNumber d : days) s += (s.empty() ? "" : " ") + iso_day(d);
  return s;
}

// Reads a line the test expects to be good. It uses EXPECT because gtest's ASSERT macros return
// without a value and so do not compile in a function that returns one; a bad line is reported
// with its reason, and an empty Schedule goes on into the test.
Schedule sched(const char* line) {
  std::string why;
  auto s = parse_schedule_line(line, &why);
  EXPECT_TRUE(s) << line << ": " << why;
  return s.value_or(Schedule{});
}

TEST(RuleDays, MonthEndsLeapYearsWeeksAcrossTheYearsEndTwiceAMonth) {
  struct Case {
    const char* rule;
    const char* first;
    const char* last;
    const char* days;
  };
  // Both ends of the window count: 2026-04-30 is asked for and given. A day past the month's end
  // moves back to the last one there is, so "monthly 31" falls on 2/28 in 2026 and "monthly 30" on
  // 2/29 in 2028. Week rules step from their own date: 2026-01-02 plus 14 days is 1/16, the first
  // day in a window that opens on 1/10. "until 2026-03-09" drops 3/10.
  const Case cases[] = {
      {"monthly 31", "2026-01-01", "2026-04-30", "2026-01-31 2026-02-28 2026-03-31 2026-04-30"},
      {"monthly 30", "2028-01-15", "2028-03-31", "2028-01-30 2028-02-29 2028-03-30"},
      {"monthly 1", "2026-01-02", "2026-03-01", "2026-02-01 2026-03-01"},
      {"twice 1 15", "2026-01-10", "2026-02-20", "2026-01-15 2026-02-01 2026-02-15"},
      {"twice 15 31", "2026-02-01", "2026-03-31", "2026-02-15 2026-02-28 2026-03-15 2026-03-31"},
      {"every 2 weeks from 2026-12-11", "2026-12-01", "2027-01-31",
       "2026-12-11 2026-12-25 2027-01-08 2027-01-22"},
      // The first day counts from the rule's own day, not the window's.
      {"every 2 weeks from 2026-01-02", "2026-01-10", "2026-02-01", "2026-01-16 2026-01-30"},
      {"every 1 week from 2026-03-02", "2026-02-01", "2026-03-16",
       "2026-03-02 2026-03-09 2026-03-16"},
      {"yearly 2/29", "2027-01-01", "2028-12-31", "2027-02-28 2028-02-29"},
      {"yearly 3/14", "2026-03-15", "2027-12-31", "2027-03-14"},
      {"monthly 10 until 2026-03-09", "2026-01-01", "2026-12-31", "2026-01-10 2026-02-10"},
  };
  for (const Case& c : cases) {
    auto rule = parse_rule(c.rule);
    ASSERT_TRUE(rule) << c.rule;
    EXPECT_EQ(days_text(rule_days(*rule, iso(c.first), iso(c.last))), c.days) << c.rule;
    // The rule must come back word for word, because a changed schedule is written to the file
    // from its parsed form.
    EXPECT_EQ(rule_text(*rule), c.rule);
  }
}

// A day that no year has is refused, not moved: 2/30 gives no rule, while 2/29 is accepted above
// and moves to 2/28 in common years. Two equal days, zero weeks and an unreadable "until" are
// refused too.
TEST(RuleDays, RulesThatAreNone) {
  for (const char* text : {"monthly 0", "monthly 32", "twice 5 5", "yearly 2/30", "yearly 13/1",
                           "every 0 weeks from 2026-01-01", "every 2 weeks from 2026-02-30",
                           "monthly 5 until tomorrow", "weekly", ""})
    EXPECT_FALSE(parse_rule(text)) << text;
}

TEST(ScheduleFile, LinesCommentsBufferAndBadLinesKept) {
  const std::string text =
      "# the house\n"
      "buffer 100.00 10\n"
      "monthly 1 | DM | Riverside Mortgage | MTG | 1250.00 | loan 4417\n"
      "monthly 40 | DM | Nowhere | | 5.00\n"
      "every 2 weeks from 2026-01-09 | DEP | Harmon Industries | PAY | 2104.17\n"
      "yearly 3/14 | check | State Farm | INS | -612.00\n"
      "\n"
      "yearly 3/14 | check | State Farm | INS | 612.00\n";
  // Of the eight lines, 3, 5 and 8 become schedules and 4 and 6 are bad. The comment, the buffer
  // and the blank line fall in neither list but still count in the line numbers.
  ScheduleBook book = parse_schedule_book(text);
  ASSERT_EQ(book.schedules.size(), 3u);
  EXPECT_EQ(book.buffer, 10000);
  EXPECT_EQ(book.warning_days, 10);
  ASSERT_EQ(book.bad_lines.size(), 2u);
  EXPECT_EQ(book.bad_lines[0].line, 4);
  EXPECT_EQ(book.bad_lines[1].line, 6);
  EXPECT_EQ(book.schedules[0].memo, "loan 4417");
  // Amounts stand in the file without a sign and the kind supplies it: DM makes 1250.00 into
  // -125000 cents, DEP leaves 2104.17 positive. A written minus, as in "-612.00", makes the line
  // bad.
  EXPECT_EQ(signed_cents(book.schedules[0]), -125000);
  EXPECT_EQ(signed_cents(book.schedules[1]), 210417);
  EXPECT_EQ(book.schedules[2].kind, NumberKind::check);
  // Unchanged, the file is written back as it was.
  EXPECT_EQ(schedule_book_text(book), text);
  // A removed schedule's line goes, a changed one is rewritten in place,
  // a new one goes at the end; comments and bad lines stay.
  remove_schedule(book, 1);
  // The index counts schedules, not lines of the file. The cents are set directly, with no call to
  // announce the change, and the text below must still show 1300.00 with the memo kept.
  book.schedules[0].cents = 130000;
  add_schedule(book, sched("twice 1 15 | DM | Gym | | 20.00"));
  EXPECT_EQ(schedule_book_text(book),
            "# the house\n"
            "buffer 100.00 10\n"
            "monthly 1 | DM | Riverside Mortgage | MTG | 1300.00 | loan 4417\n"
            "monthly 40 | DM | Nowhere | | 5.00\n"
            "yearly 3/14 | check | State Farm | INS | -612.00\n"
            "\n"
            "yearly 3/14 | check | State Farm | INS | 612.00\n"
            "twice 1 15 | DM | Gym | | 20.00\n");
  EXPECT_EQ(parse_schedule_book("").schedules.size(), 0u);
  EXPECT_EQ(parse_schedule_book("").buffer, 0);
  EXPECT_EQ(parse_schedule_book("").warning_days, 14);
}

TEST(ScheduleFile, BadLines) {
  for (const char* line : {"monthly 1 | XX | Rent | | 5.00", "monthly 1 | DM | | | 5.00",
                           "monthly 1 | DM | Rent | | 0.00", "monthly 1 | DM | Rent | | lots",
                           "monthly 1 | DM | Rent | | 99999999.00", "monthly 1 | DM | Rent",
                           "buffer", "buffer 10.00 0"}) {
    ScheduleBook book = parse_schedule_book(line);
    EXPECT_TRUE(book.schedules.empty()) << line;
    // For the two buffer lines the schedule list would be empty even if they were accepted, so for
    // them this count is the check that tells.
    EXPECT_EQ(book.bad_lines.size(), 1u) << line;
  }
}

// A register of 2026 and its schedules, seen on 10 March.
struct AheadFixture : testing::Test {
  std::vector<uint8_t> regs = records({
      rec("DEP", "1", "2", "Balance forward", "", "500.00", "", "X"),
      rec("1000", "2", "8", "City Water", "UTL", "90.00"),
      rec("DEP", "2", "20", "Harmon Industries", "PAY", "800.00"),
      rec("1001", "3", "1", "Riverside Mortgage", "MTG", "450.00"),
      rec("DEP", "3", "6", "Harmon Industries", "PAY", "800.00"),
      rec("1002", "3", "12", "Corner Market", "FUD", "60.00"),  // after today
      rec("DM", "", "", "Bank fee", "", "5.00"),                // no date: today's
      rec("1003", "4", "20", "Dentist", "MED", "120.00"),
  });
  Register reg{regs, 2026};
  std::vector<Schedule> schedules{
      sched("monthly 1 | DM | Riverside Mortgage | MTG | 450.00"),
      sched("every 2 weeks from 2026-01-09 | DEP | Harmon Industries | PAY | 800.00"),
      sched("monthly 8 | DM | City Water | UTL | 90.00"),
  };
  DayNumber today = iso("2026-03-10");
};

TEST_F(AheadFixture, ItemsInOrderWithTheRunningBalanceAndTheLowest) {
  const Ahead a = balance_ahead(reg, schedules, today, iso("2026-04-10"));
  EXPECT_EQ(a.start, 50000 - 9000 + 80000 - 45000 + 80000 - 500);
  struct Row {
    const char* day;
    ItemSource source;
    int64_t cents;
    int64_t balance;
  };
  // The mortgage of 3/1 and the pay of 3/6 are in the register; the water
  // of 3/8 is not: due. 3/20 pay, 4/1 mortgage, 4/3 pay, 4/8 water.
  const Row rows[] = {
      {"2026-03-08", ItemSource::due, -9000, 146500},
      {"2026-03-12", ItemSource::record, -6000, 140500},
      {"2026-03-20", ItemSource::scheduled, 80000, 220500},
      {"2026-04-01", ItemSource::scheduled, -45000, 175500},
      {"2026-04-03", ItemSource::scheduled, 80000, 255500},
      {"2026-04-08", ItemSource::scheduled, -9000, 246500},
  };
  // The due item keeps its own day, 3/8, and so comes first: 155500 less 9000 is 146500. The
  // mortgage of 2/1 and the pay of 2/6 have no records either but are not listed; misses that far
  // back are dropped. The dentist of 4/20 falls after the last day, 4/10. A wrong count ends the
  // test before the loop can read past the items.
  ASSERT_EQ(a.items.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(iso_day(a.items[i].day), rows[i].day) << i;
    EXPECT_EQ(a.items[i].source, rows[i].source) << i;
    EXPECT_EQ(a.items[i].cents, rows[i].cents) << i;
    EXPECT_EQ(a.items[i].balance, rows[i].balance) << i;
  }
  EXPECT_EQ(a.lowest, 140500);
  EXPECT_EQ(short_day(a.lowest_day), "3/12");
  EXPECT_EQ(a.lowest_item, 1);
  EXPECT_EQ(due_count(a), 1);
  // A balance equal to the buffer is not below it; one cent more of buffer makes the same item the
  // answer.
  EXPECT_FALSE(below_buffer(a, 140500));
  ASSERT_TRUE(below_buffer(a, 140501));
  EXPECT_EQ(below_buffer(a, 140501)->balance, 140500);
}

TEST_F(AheadFixture, WithoutSchedulesTheLastBalanceIsTheRegistersOwn) {
  const Ahead a = balance_ahead(reg, {}, today, iso("2026-12-31"));
  ASSERT_EQ(a.items.size(), 2u);
  // What C shows at the register's last record.
  test::Rig rig;
  std::vector<std::string> file_form;
  // Puts the bytes back into the text form that load takes, one string of kRecordSize characters
  // for each record, with '~' where memory has kEmpty.
  for (size_t i = 0; i < regs.size(); i += kRecordSize) {
    std::string r;
    for (size_t k = i; k < i + kRecordSize; ++k)
      r += regs[k] == kEmpty ? '~' : static_cast<char>(regs[k]);
    file_form.push_back(r);
  }
  rig.load(file_form);
  update_balances(rig.t->balances, rig.t->store);
  const Accumulator& c = running_balance(rig.t->balances, rig.t->store,
                                         static_cast<uint16_t>(rig.t->store.end - kRecordSize));
  EXPECT_EQ(cents_text(a.items.back().balance), balance_texts(rig.t->balances, c).display);
  // The lowest is today's balance when nothing ahead goes under it.
  const Ahead none = balance_ahead(Register{{}, 2026}, {}, today, iso("2026-04-10"));
  EXPECT_EQ(none.lowest_item, -1);
  EXPECT_EQ(none.lowest_day, today);
}

TEST_F(AheadFixture, ARecordStandsForTheItemNearItsDayOfTheSamePayeeAndAmount) {
  struct Case {
    const char* what;
    std::string record;
    int due;
  };
  // Without the added record the water of 3/8 is the one item due. The first case settles it with
  // the same amount and direction, a payee that begins alike and a day two off; 2/28 is eight days
  // off, too many.
  const Case cases[] = {
      {"the bank's way of the name, two days late",
       rec("DM", "3", "10", "CITY WATER UTIL", "UTL", "90.00"), 0},
      {"another amount", rec("DM", "3", "8", "City Water", "UTL", "91.00"), 1},
      {"too far from the day", rec("DM", "2", "28", "City Water", "UTL", "90.00"), 1},
      {"another payee", rec("DM", "3", "8", "City Gas", "UTL", "90.00"), 1},
      {"money in, not out", rec("CM", "3", "8", "City Water", "UTL", "90.00"), 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> more = regs;
    const std::vector<uint8_t> one = records({c.record});
    // Appended behind the record of 4/20 whatever its own date, so the match cannot lean on the
    // register being in date order.
    more.insert(more.end(), one.begin(), one.end());
    const Ahead a = balance_ahead(Register{more, 2026}, schedules, today, iso("2026-03-31"));
    EXPECT_EQ(due_count(a), c.due) << c.what;
  }
  // One record stands for one item only: twice a month of one amount.
  const std::vector<Schedule> gym{sched("twice 1 5 | DM | Gym | | 20.00")};
  const std::vector<uint8_t> paid = records({rec("DM", "3", "3", "Gym", "", "20.00")});
  // The record of 3/3 is two days from both 3/1 and 3/5. It settles one of them and is then used
  // up, which leaves one due.
  EXPECT_EQ(due_count(balance_ahead(Register{paid, 2026}, gym, today, today)), 1);
  // Nothing of last year is due in this year's register.
  const std::vector<Schedule> rent{sched("monthly 28 | DM | Rent | | 700.00")};
  // The rent of 12/28 is just eight days before 1/5, but it belongs to 2025 and the register is of
  // 2026.
  EXPECT_EQ(
      due_count(balance_ahead(Register{{}, 2026}, rent, iso("2026-01-05"), iso("2026-01-05"))), 0);
  // Nor is this year's in last year's: 12/20 is due there, 1/5 is not.
  const std::vector<Schedule> twice{sched("twice 5 20 | DM | Rent | | 350.00")};
  EXPECT_EQ(
      due_count(balance_ahead(Register{{}, 2025}, twice, iso("2026-01-10"), iso("2026-01-10"))), 1);
}

TEST_F(AheadFixture, AcrossTheYearsEndWithNextYearsDays) {
  // Twenty-five steps of 14 days from 2026-01-09 reach 12/25, and the next one gives 2027-01-08.
  // The monthly water falls on that day as well, hence the date stands twice in the expected text.
  const Ahead a = balance_ahead(reg, schedules, iso("2026-12-20"), iso("2027-01-10"));
  std::string got;
  // Items of other sources are skipped, so bills left open earlier in December do not enter the
  // comparison.
  for (const AheadItem& i : a.items)
    if (i.source == ItemSource::scheduled) got += iso_day(i.day) + " ";
  EXPECT_EQ(got, "2026-12-25 2027-01-01 2027-01-08 2027-01-08 ");
}

TEST(ScheduledRecord, TheTemplateOnTheDay) {
  const Schedule s = sched("monthly 1 | check | Riverside Mortgage | MTG | 1250.00 | loan");
  auto r = scheduled_record(s, iso("2026-04-01"), "1044");
  std::string text;
  for (uint8_t b : r) text += b == kEmpty ? '~' : static_cast<char>(b);
  EXPECT_EQ(text, rec("1044", "4", "1", "Riverside Mortgage", "MTG", "1250.00", "loan"));
  r = scheduled_record(sched("yearly 3/14 | CM | Refund | | 5.00"), iso("2026-03-14"), "1044");
  // A kind with letters of its own ignores the number passed in: "CM" is written, and the third
  // byte is the empty one, 0xFF, not a digit of 1044.
  EXPECT_EQ(std::string(r.begin(), r.begin() + 3), "CM\xFF");
}

// Histories as registers show them, this year's and last year's.
struct History {
  std::vector<std::string> last_year;  // 2025
  std::vector<std::string> this_year;  // 2026
};

TEST(Proposals, FromRealShapedHistories) {
  History h;
  // Files a record under 2025 or, for any other year, under 2026. Records arrive payee by payee,
  // so neither register is in date order and the proposals cannot depend on it.
  auto add = [&](int year, const std::string& r) {
    (year == 2025 ? h.last_year : h.this_year).push_back(r);
  };
  // Mortgage on about the 1st of every month.
  for (auto [y, m, d] : {std::tuple{2025, "11", "1"},
                         {2025, "12", "2"},
                         {2026, "1", "1"},
                         {2026, "2", "3"},
                         {2026, "3", "1"}})
    add(y, rec("DM", m, d, "RIVERSIDE MORTGAGE ACH", "MTG", "1250.00"));
  // Pay every 14 days.
  for (auto [y, m, d] : {std::tuple{2025, "12", "26"},
                         {2026, "1", "9"},
                         {2026, "1", "23"},
                         {2026, "2", "6"},
                         {2026, "2", "20"},
                         {2026, "3", "6"}})
    add(y, rec("DEP", m, d, "Harmon Industries", "PAY", "2104.17"));
  // Water, about the 18th, amounts that vary.
  for (auto [m, d, a] : {std::tuple{"11", "18", "61.20"}, {"12", "17", "75.05"}})
    add(2025, rec("1010", m, d, "City Water", "UTL", a));
  for (auto [m, d, a] : {std::tuple{"1", "19", "80.40"}, {"2", "18", "66.95"}})
    add(2026, rec("1011", m, d, "City Water", "UTL", a));
  // A yearly premium, a year apart.
  add(2025, rec("1005", "3", "4", "State Farm", "INS", "612.00"));
  add(2026, rec("1012", "3", "2", "State Farm", "INS", "640.00"));
  // Groceries every week, amounts that vary; and purchases once.
  for (int day = 5; day < 60; day += 7) {
    // Days 5 to 26 become 2/1 to 2/22 and days 33 to 54 become 3/1 to 3/22, an even seven days
    // apart, with amounts from 45.10 to 94.10. A weekly rhythm with amounts that vary so much must
    // not yield a proposal.
    const int m = day <= 31 ? 2 : 3;
    add(2026, rec("DM", std::to_string(m), std::to_string(m == 2 ? day - 4 : day - 32),
                  "Corner Market", "FUD", std::to_string(40 + day) + ".10"));
  }
  add(2026, rec("DM", "2", "14", "Best Buy", "", "499.99"));
  add(2025, rec("DM", "7", "4", "Fireworks Inc", "", "80.00"));

  const std::vector<uint8_t> last = records(h.last_year);
  const std::vector<uint8_t> now = records(h.this_year);
  std::vector<ScheduleProposal> got =
      propose_schedules(Register{now, 2026}, Register{last, 2025}, {}, iso("2026-03-10"));
  struct Want {
    const char* payee;
    const char* rule;
    int64_t cents;
    bool varies;
  };
  // Order counts: the proposals are expected as the payees were added above. The pay rule starts
  // from 3/6, its latest record, and the amounts that vary are given as the latest one, 66.95 and
  // 640.00.
  const Want want[] = {
      {"RIVERSIDE MORTGAGE ACH", "monthly 1", 125000, false},
      {"Harmon Industries", "every 2 weeks from 2026-03-06", 210417, false},
      {"City Water", "monthly 18", 6695, true},
      {"State Farm", "yearly 3/2", 64000, true},
  };
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(got[i].schedule.payee, want[i].payee);
    EXPECT_EQ(rule_text(got[i].schedule.rule), want[i].rule) << want[i].payee;
    EXPECT_EQ(got[i].schedule.cents, want[i].cents) << want[i].payee;
    EXPECT_EQ(got[i].varies, want[i].varies) << want[i].payee;
  }
  // November's 61.20 is lower still but not in the range, so the range does not reach back over
  // all four water records.
  EXPECT_EQ(got[2].lowest_cents, 6695);
  EXPECT_EQ(got[2].highest_cents, 8040);
  EXPECT_EQ(got[1].schedule.kind, NumberKind::deposit);
  EXPECT_EQ(got[2].schedule.kind, NumberKind::check);
  // A payee with a schedule is not proposed again, in the bank's words or not.
  const std::vector<Schedule> have{sched("monthly 1 | DM | Riverside Mortgage | MTG | 1250.00")};
  got = propose_schedules(Register{now, 2026}, Register{last, 2025}, have, iso("2026-03-10"));
  EXPECT_EQ(got.size(), std::size(want) - 1);
  // Two months of four are not enough; a pay stopped long ago is none.
  got = propose_schedules(Register{now, 2026}, Register{{}, 2025}, {}, iso("2026-06-20"));
  // With last year's register empty, the water has two records and the insurance one. The pay has
  // five in 2026, but the last is 106 days before 6/20, far more than its step of 14; the mortgage
  // ends on 3/1.
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace tal
