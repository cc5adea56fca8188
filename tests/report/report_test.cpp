/*
 * Checks the year report by reaching the same figures along two paths: build_year_report on one
 * side, and the program's own running totals and category list on the other. Random registers test
 * that agreement broadly, and small fixed registers then pin down the opening balance, the carried
 * records, the layout of the lines and the bars. The report adds in cents while the program's
 * totals come as display text, so the two are compared as text. The last test covers the file of
 * category names that the category lines draw on.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "pc/cp437.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

std::string c_text(Rig& rig) {
  // The end lies just past the last record, so one record back is that record's position. The
  // register must hold at least one record, or this would point before the first.
  const auto last = static_cast<uint16_t>(rig.t->store.end - kRecordSize);
  return std::string(
      compute_total(rig.t->amounts, rig.t->store, Selection::all, nullptr, last).display);
}
std::string b_text(Rig& rig) {
  // The same sum as in c_text, but over the cleared records alone.
  const auto last = static_cast<uint16_t>(rig.t->store.end - kRecordSize);
  return std::string(
      compute_total(rig.t->amounts, rig.t->store, Selection::cleared, nullptr, last).display);
}

// Every category T lists, with its total: "FUD" -> "15.00".
std::map<std::string, std::string> t_totals(Rig& rig) {
  std::map<std::string, std::string> totals;
  CategoryState c;
  // The first call starts the listing and each later one continues from the state kept in c. A
  // step that is not listed ends it.
  for (bool continuing = false;; continuing = true) {
    CategoryTotal step = next_category_total(c, rig.t->amounts, rig.t->store, continuing);
    if (!step.listed) break;
    // The code takes the first three characters and the total runs from column 5 up to the '$'.
    totals[step.text.substr(0, 3)] = step.text.substr(5, step.text.find('$') - 5);
  }
  return totals;
}

// A register as a user might have typed it, odd corners included.
std::vector<std::string> random_register(std::mt19937& g, bool forward) {
  // Each entry of a list is equally likely, so an entry given twice comes up twice as often.
  auto pick = [&g](std::initializer_list<const char*> from) {
    return std::string(
        *(from.begin() + std::uniform_int_distribution<size_t>(0, from.size() - 1)(g)));
  };
  auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
  std::vector<std::string> records;
  if (forward)
    records.push_back(rec(pick({"DEP", "DM"}), "1", "1", "Balance forward", "",
                          std::to_string(number(0, 99999)) + "." + std::to_string(number(10, 99)),
                          "From 2025", pick({"X", ""})));
  const int count = number(0, 90);
  for (int i = 0; i < count; ++i) {
    // "3.3" is a placeholder that the next step replaces with a random amount. Cents are drawn
    // from 10 to 99, so they have two digits without padding.
    std::string amount = pick(
        {"", ".99", "0.00", "1.05", "12.50", "999.99", "1234.56", "9999999.99", "100.00", "3.3"});
    if (amount == "3.3")
      amount = std::to_string(number(0, 5000)) + "." + std::to_string(number(10, 99));
    // The lists mix valid entries with ones that fit no rule, such as month 13, day "x" or the
    // code "X1", because the report and the program must treat these alike. "X" stands twice among
    // the five marks, so about two records in five are cleared.
    records.push_back(rec(pick({"DEP", "DM", "CM", "101", "", "X1", "DE", "C"}),
                          pick({"1", "2", "05", "12", "13", "", "0", "7"}),
                          pick({"1", "15", "31", "30", "", "x"}), "Payee",
                          pick({"FUD", "fud", "Fud", "RNT", "", "A", "A  ", " B", "GAS", "utl"}),
                          amount, "", pick({"X", "", "P", "W", "X"})));
  }
  return records;
}

TEST(YearReport, FiguresAgreeWithCBAndTOnRandomRegisters) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // The seed alone decides the register, so a failure can be repeated from the number in the
    // trace. Every third seed starts with a balance forward record.
    std::mt19937 g(seed);
    Rig rig;
    rig.load(random_register(g, seed % 3 == 0));
    // c_text and b_text need a last record to add up to.
    if (record_count(rig.t->store) == 0) continue;
    YearReport r = build_year_report(rig.t->store, rig.t->balances, 2026);
    SCOPED_TRACE(seed);
    // The year's closing balance is C at the last record, the cleared one B.
    EXPECT_EQ(cents_text(r.closing), c_text(rig));
    EXPECT_EQ(cents_text(r.cleared_balance), b_text(rig));
    EXPECT_EQ(cents_text(r.opening + flow_net(r.total)), c_text(rig));
    const uint16_t forward = balance_forward_record(rig.t->store);
    // Position 0 means that there is no such record, since record 1 already lies at kRecordSize.
    // The report keeps the opening out of its cleared flow, so it is added back below only when
    // the record itself is cleared, as B would count it.
    const bool forward_cleared = forward != 0 && rig.t->store.area[forward + kMark.offset] == 'X';
    EXPECT_EQ(cents_text((forward_cleared ? r.opening : 0) + flow_net(r.cleared)), b_text(rig));
    // The months and the undated records make the year.
    Flow sum{};
    // The periods here are the twelve months and the undated one, so a record whose month cannot
    // be used still reaches the year's sums.
    for (const Flow& f : r.months) {
      sum.in += f.in;
      sum.out += f.out;
    }
    EXPECT_EQ(cents_text(sum.in), cents_text(r.total.in));
    EXPECT_EQ(cents_text(sum.out), cents_text(r.total.out));
    // December's closing balance leaves out the undated records, so their net is added to arrive
    // at C.
    EXPECT_EQ(cents_text(r.month_end[11] + flow_net(r.months[kUndatedPeriod])), c_text(rig));
    // Each category's money in and out together is what T lists for it.
    const auto totals = t_totals(rig);
    for (const auto& [code, total] : totals) {
      const CategoryFigures* c = nullptr;
      for (const CategoryFigures& f : r.categories)
        if (std::string(f.code.begin(), f.code.end()) == code) c = &f;
      ASSERT_NE(c, nullptr) << code;
      // T adds up amounts without regard to their direction, so money in and money out are added
      // here rather than set against each other.
      EXPECT_EQ(cents_text(c->year.in + c->year.out), total) << code;
    }
  }
}

TEST(YearReport, TheBalanceForwardRecordIsTheOpeningNotMoneyIn) {
  struct Case {
    std::vector<std::string> records;
    int forward;  // the record recognised, 0 for none
  };
  // A balance forward record is a DEP or DM in capitals, without a category, whose whole text is
  // one of the two known phrases. Case and trailing blanks in the text do not matter, but one
  // letter more, as in "Balance forwarded", does. It need not be the first record.
  const Case cases[] = {
      {{rec("DEP", "1", "1", "Balance forward", "", "100.00", "From 2025", "X")}, 1},
      {{rec("DM", "1", "1", "Balance forward  ", "", "5.00", "", "X")}, 1},
      {{rec("101", "1", "2", "Rent", "RNT", "9.00"),
        rec("DEP", "1", "1", "Balance forward", "", "1.00")},
       2},
      {{rec("DEP", "1", "1", "Balance forward", "INC", "100.00")}, 0},  // has a category
      {{rec("CM", "1", "1", "Balance forward", "", "100.00")}, 0},
      {{rec("DEP", "1", "1", "Balance forwarded", "", "100.00")}, 0},
      // The text in any case, as /KC:1 types it, and as other books name it.
      {{rec("DEP", "1", "1", "BALANCE FORWARD", "", "100.00", "", "X")}, 1},
      {{rec("DEP", "1", "1", "balance forward", "", "100.00")}, 1},
      {{rec("dep", "1", "1", "balance forward", "", "100.00")}, 0},  // no deposit to B
      {{rec("DM", "1", "1", "Opening balance", "", "3.00", "", "X")}, 1},
      {{rec("DEP", "1", "1", "OPENING BALANCE", "", "3.00")}, 1},
      {{rec("DEP", "1", "1", "Opening balances", "", "3.00")}, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.load(c.records);
    const uint16_t p = balance_forward_record(rig.t->store);
    EXPECT_EQ(p == 0 ? 0 : p / kRecordSize, c.forward) << c.records[0];
  }
  Rig rig;
  rig.load({rec("DM", "1", "1", "Balance forward", "", "40.00", "", "X"),
            rec("DEP", "1", "5", "Pay", "INC", "100.00", "", "X"),
            rec("101", "2", "3", "Rent", "RNT", "70.00")});
  // The opening of -40.00 and January's 100.00 give 60.00, and February's rent of 70.00 leaves
  // -10.00. The rent is not cleared, so the cleared balance stays at 60.00.
  YearReport r = build_year_report(rig.t->store, rig.t->balances, 2026);
  EXPECT_TRUE(r.has_opening);
  EXPECT_EQ(cents_text(r.opening), "-40.00");
  EXPECT_EQ(cents_text(r.total.in), "100.00");
  EXPECT_EQ(cents_text(r.months[0].in), "100.00");
  EXPECT_EQ(cents_text(r.month_end[0]), "60.00");
  EXPECT_EQ(cents_text(r.month_end[1]), "-10.00");
  EXPECT_EQ(cents_text(r.closing), "-10.00");
  EXPECT_EQ(cents_text(r.cleared.in), "100.00");
  EXPECT_EQ(cents_text(r.cleared_balance), "60.00");
  ASSERT_EQ(r.categories.size(), 2u);  // the opening is in no category
}

// The records --new-year carried are last year's money: counted with the
// opening, in no month and no category, on a row of their own.
TEST(YearReport, CarriedRecordsAreTheOpeningNotTheYearsMoney) {
  Rig rig;
  rig.load({rec("DEP", "1", "1", "Balance forward", "", "1000.00", "From 2025", "X"),
            rec("1356", "1", "1", "Bank", "MTG", "45.20", "from 12/28/25", "X"),
            rec("DEP", "1", "1", "Refund", "", "10.00", "from 12/30/25"),
            rec("101", "1", "5", "Rent", "RNT", "100.00")});
  // The two carried records come to -45.20 + 10.00 = -35.20. With the opening of 1000.00 that
  // makes 964.80, and January's rent leaves 864.80.
  YearReport r = build_year_report(rig.t->store, rig.t->balances, 2026);
  EXPECT_EQ(r.carried_records, 2);
  EXPECT_EQ(cents_text(r.carried), "-35.20");
  EXPECT_EQ(cents_text(r.total.in), "0.00");
  EXPECT_EQ(cents_text(r.total.out), "100.00");
  // The carried check is cleared, yet it is not money out of this year. It still lowers the
  // cleared balance: 1000.00 - 45.20 = 954.80.
  EXPECT_EQ(cents_text(r.cleared.out), "0.00");
  EXPECT_EQ(cents_text(r.month_end[0]), "864.80");
  EXPECT_EQ(cents_text(r.closing), c_text(rig));
  EXPECT_EQ(cents_text(r.cleared_balance), "954.80");
  // Only RNT remains, because the carried check does not bring its category MTG into the year.
  ASSERT_EQ(r.categories.size(), 1u);
  const std::vector<ReportLine> lines = month_lines(r, kTextBars);
  ASSERT_GE(lines.size(), 3u);
  // The opening fills the balance column alone. The carried row shows its net as well, and then
  // the balance after it.
  EXPECT_EQ(lines[0].text.substr(0, 58), " Opening" + std::string(43, ' ') + "1000.00");
  EXPECT_EQ(lines[1].text.substr(0, 58), " Carried" + std::string(32, ' ') + "-35.20      964.80");
  EXPECT_EQ(lines[2].period, 0);
}

TEST(YearReport, LinesHaveTheFiguresInTheirColumnsAndBarsToTheLargest) {
  Rig rig;
  rig.load(
      {rec("DEP", "1", "2", "Pay", "INC", "1000.00", "", "X"),
       rec("101", "1", "3", "Rent", "RNT", "400.00"), rec("102", "2", "3", "Rent", "rnt", "400.00"),
       rec("103", "2", "9", "Food", "FUD", "100.00"), rec("104", "3", "9", "Food", "FUD", "10.00"),
       rec("105", "13", "9", "Odd", "", "0.01")});
  YearReport r = build_year_report(rig.t->store, rig.t->balances, 2026);
  const std::vector<ReportLine> lines = month_lines(r, kScreenBars);
  ASSERT_EQ(lines.size(), 15u);  // no opening; twelve months, No date, Year, Cleared
  const std::string full(21, '\xDB');
  // The largest month out, February's 500.00, fills all 21 cells. January's 400.00 comes to 16.8
  // cells and is drawn as 17.
  EXPECT_EQ(lines[0].text, " January       1000.00      400.00      600.00      600.00 " +
                               std::string(17, '\xDB') + "    ");
  EXPECT_EQ(lines[0].period, 0);
  EXPECT_EQ(lines[1].text, " February         0.00      500.00     -500.00      100.00 " + full);
  // 10.00 of 500.00 is 0.84 of a cell: one half cell.
  EXPECT_EQ(lines[2].text.substr(59), std::string("\xDD") + std::string(20, ' '));
  // A month without money out has no bar; the smallest amount has a half cell.
  EXPECT_EQ(lines[3].text.substr(59), std::string(21, ' '));
  EXPECT_EQ(lines[12].text.substr(0, 12), " No date    ");
  // The balance column stays blank on this row, since records without a month have no place in the
  // order of balances. Its 0.01 still gets the smallest bar.
  EXPECT_EQ(lines[12].text.substr(46), std::string(13, ' ') + "\xDD" + std::string(20, ' '));
  EXPECT_EQ(lines[12].period, kUndatedPeriod);
  // Money out is 400.00 + 400.00 + 100.00 + 10.00 + 0.01 = 910.01, which leaves 89.99 of the
  // 1000.00.
  EXPECT_EQ(lines[13].text,
            " Year          1000.00      910.01       89.99       89.99" + std::string(22, ' '));
  EXPECT_EQ(lines[14].text,
            " Cleared       1000.00        0.00     1000.00     1000.00" + std::string(22, ' '));

  const CategoryNames names =
      parse_category_names("RNT Rent and a long name that is cut\n", pc::kCp437ToUnicode);
  const std::vector<std::string> year = category_lines(r, names, kWholeYear, kTextBars);
  ASSERT_EQ(year.size(), 5u);
  // The codes "RNT" and "rnt" are one category, hence 800.00, and 800.00 of 910.01 is 87.9%. As
  // the largest category it fills all 30 cells, and a name too long for its column is cut.
  EXPECT_EQ(year[0], " RNT Rent and a long name tha       800.00  87.9% " + std::string(30, '#'));
  EXPECT_EQ(year[1].substr(0, 50), " FUD                                110.00  12.1% ");
  EXPECT_EQ(year[1].substr(50), std::string(4, '#') + std::string(26, ' '));  // 4.125 cells
  EXPECT_EQ(year[2].substr(0, 49), "     (no category)                    0.01   0.0%");
  EXPECT_EQ(year[3], " Money in" + std::string(71, ' '));
  EXPECT_EQ(year[4].substr(0, 49), " INC                               1000.00 100.0%");
  // One month: February's categories only.
  const std::vector<std::string> february = category_lines(r, names, 1, kScreenBars);
  ASSERT_EQ(february.size(), 3u);
  EXPECT_EQ(february[0].substr(0, 49), " RNT Rent and a long name tha       400.00  80.0%");
  EXPECT_EQ(february[1].substr(0, 49), " FUD                                100.00  20.0%");
  EXPECT_EQ(february[1].substr(50, 8), std::string(7, '\xDB') + "\xDD");  // 7.5 cells
  // The heading stands even though February has no money in.
  EXPECT_EQ(february[2].substr(0, 9), " Money in");
}

TEST(YearReport, AFigureTooWideForItsColumnShowsStars) {
  Rig rig;
  std::vector<std::string> records;
  for (int i = 0; i < 20; ++i) records.push_back(rec("DEP", "1", "2", "Pay", "INC", "9999999.99"));
  rig.load(records);
  YearReport r = build_year_report(rig.t->store, rig.t->balances, 2026);
  EXPECT_EQ(cents_text(r.total.in), "199999999.80");
  // The sum takes 12 characters and the column holds 11. Stars replace the whole figure, so that
  // no cut number can be taken for the real one, while the value in the report stays exact.
  EXPECT_EQ(month_lines(r, kTextBars)[0].text.substr(10, 12), " ***********");
}

TEST(CategoryNames, LinesAreTheCodeABlankAndTheName) {
  const CategoryNames n = parse_category_names(
      "# my categories\n"
      "UTL Utilities\n"
      "\n"
      "inc  Salary  \r\n"
      "A   Allowance\n"
      "XY\n"
      "FUDFood\n"
      "CAF Caf\xC3\xA9 \xE2\x82\xAC \x01x\n"
      "UTL Gas and power\n"
      "BAD \n"
      "CAR Car:Fuel",
      pc::kCp437ToUnicode);
  // Comments and blank lines count towards the line numbers but are not bad. A line is bad if it
  // has no name (6 and 10) or no blank after the code (7).
  EXPECT_EQ(n.bad_lines, (std::vector<int>{6, 7, 10}));
  EXPECT_EQ(category_name(n, {'U', 'T', 'L'}), "Gas and power");  // the later line holds
  // The code was written in small letters and is stored in capitals. The blanks around the name
  // and the carriage return are dropped.
  EXPECT_EQ(category_name(n, {'I', 'N', 'C'}), "Salary");
  EXPECT_EQ(category_name(n, {'A', ' ', ' '}), "Allowance");
  // Names are turned into code page 437: the accented letter has a place there, the euro sign has
  // none and becomes "?", and the control character becomes a blank.
  EXPECT_EQ(category_name(n, {'C', 'A', 'F'}), "Caf\x82 ?  x");
  EXPECT_EQ(category_name(n, {'C', 'A', 'R'}), "Car:Fuel");
  // A code from a bad line is not stored, and an unknown code gives an empty name rather than an
  // error.
  EXPECT_EQ(category_name(n, {'F', 'U', 'D'}), "");
}

}  // namespace
}  // namespace tal
