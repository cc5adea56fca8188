// The import's review on proposals made here (the matching has its own
// tests): close matches, the counts row, the detail rows, the title with
// the account, a refused statement and the warning, all within rows 0-23.
#include "browser/review.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/tal.h"
#include "import/accounts.h"
#include "support/import.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;
using test::trimmed;
using K = ProposalKind;

StatementLine line(int month, int day, int64_t cents, std::string name, std::string memo = "",
                   std::string check = "") {
  StatementLine l;
  l.date = {2026, month, day};
  l.cents = cents;
  l.name = std::move(name);
  l.memo = std::move(memo);
  l.check_number = std::move(check);
  return l;
}

class Review : public ::testing::Test {
 protected:
  void SetUp() override {
    select_screen(t);
    rig.load({rec("DM", "1", "18", "PHONE CO", "", "112.65"),
              rec("101", "1", "4", "CITY WATER", "UTL", "45.20", "", "P")});
    t.file.gathered_name = "CHECKS.26";
    t.file.file_name = "CHECKS.26";
    t.file.year_text = "2026";
    // Row 24 is another terminal's: the review must leave it alone.
    for (int c = 0; c < pc::kCols; ++c) cell_at(t, {24, c}) = pc::Cell{'Z', 0x07};
    rig.m.on_key_wait = [this](pc::HeadlessMachine&) {
      std::vector<std::string> rows;
      for (int r = 0; r < pc::kRows; ++r) rows.push_back(trimmed(rig.row(r)));
      screens.push_back(rows);
    };
  }
  // The review of the proposals, with the warning the import gives it: the
  // user's decisions, or nothing at ESCAPE.
  std::optional<ReviewDecision> run(const Statement& s, const std::vector<Proposal>& proposals,
                                    const std::string& refusal = "") {
    const LinePayees payees(s.lines.size());
    const std::string warning =
        no_match_warning(s, proposals, register_records(t.store), register_year(t.file.year_text));
    ReviewScreen screen(t, ReviewOffer{s, "stmt.csv", proposals, payees, warning, refusal});
    return screen.decide();
  }
  int error_tones() const {
    return static_cast<int>(std::count(rig.m.sleeps.begin(), rig.m.sleeps.end(), 50u));
  }
  Rig rig;
  Tal& t = *rig.t;
  std::vector<std::vector<std::string>> screens;
};

TEST_F(Review, ACloseMatchIsLeftUntilSpaceTakesIt) {
  Statement s;
  s.lines = {line(1, 19, -11256, "PHONE CO"), line(1, 5, -4520, "CITY WATER")};
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyEscape);
  EXPECT_FALSE(run(s, {{K::close_match, 0}, {K::match, 1}}));
  ASSERT_EQ(screens.size(), 2u);
  const auto& before = screens[0];
  // Both amounts on the row: the bank's, and the record's in the proposal.
  EXPECT_EQ(before[4], " [ ] 2026-01-19     -112.56 PHONE CO             close: DM 1/18 is 112.65");
  EXPECT_EQ(before[5], " [X] 2026-01-05      -45.20 CITY WATER           match 101 1/4 CITY WATER");
  // The kinds that are none make way for the close match's count.
  EXPECT_EQ(before[1], " Taking 1   match 1  close 1");
  EXPECT_EQ(
      before[21],
      " PHONE CO \xFA close: DM 1/18 is 112.65 \xFA the register has 112.65, the bank 112.56:");
  EXPECT_EQ(before[22],
            " a typing slip? SPACE takes the bank's amount for the record and marks it X");
  const auto& after = screens[1];
  EXPECT_EQ(after[4].substr(0, 4), " [X]");
  EXPECT_EQ(after[1].substr(0, 9), " Taking 2");
  // ESCAPE: the register as it was.
  EXPECT_EQ(rig.record(1), rec("DM", "1", "18", "PHONE CO", "", "112.65"));
}

// The counts row names every count in 80 columns, however many lines.
TEST_F(Review, TheCountsRowNeverLosesACount) {
  struct Case {
    const char* what;
    std::vector<std::pair<K, int>> counts;
    std::string row;
  };
  const Case cases[] = {
      {"two-digit counts and kinds that are none",
       {{K::match, 10}, {K::new_record, 25}, {K::unreadable, 3}},
       " Taking 35   match 10  new 25  unreadable 3"},
      {"two-digit counts of every kind",
       {{K::match, 12},
        {K::new_record, 11},
        {K::already_cleared, 10},
        {K::conflict, 13},
        {K::outside_year, 14},
        {K::unreadable, 15},
        {K::close_match, 16},
        {K::duplicate, 17}},
       " take 23 match 12 new 11 clr 10 confl 13 out 14 bad 15 close 16 dup 17"},
      {"the most lines a statement holds, of every kind",
       {{K::match, 1250},
        {K::new_record, 1250},
        {K::already_cleared, 1250},
        {K::conflict, 1250},
        {K::outside_year, 1250},
        {K::unreadable, 1250},
        {K::close_match, 1250},
        {K::duplicate, 1250}},
       " take2500 match1250 new1250 clr1250 confl1250 out1250 bad1250 close1250 dup1250"},
  };
  for (const Case& c : cases) {
    Statement s;
    std::vector<Proposal> proposals;
    for (const auto& [kind, n] : c.counts)
      for (int i = 0; i < n; ++i) {
        s.lines.push_back(line(1, 5, -100, "X"));
        if (kind == K::unreadable) s.lines.back().readable = false;
        const bool on_record = kind == K::match || kind == K::already_cleared ||
                               kind == K::conflict || kind == K::close_match;
        proposals.push_back({kind, on_record ? 0 : -1});
      }
    screens.clear();
    rig.m.key(pc::kKeyEscape);
    run(s, proposals);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0][1], c.row) << c.what;
    EXPECT_LE(c.row.size(), 80u);
  }
}

// The highlighted line whole on rows 21 and 22, texts cut at a word.
TEST_F(Review, TheDetailRowsShowTheHighlightedLineWhole) {
  Statement s;
  s.lines = {line(1, 5, -4520, "CITY WATER DEPT OF PUBLIC UTILITIES", "ACCT 5521 JAN", "101"),
             line(1, 30, 250, "INTEREST")};
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeyEscape);
  run(s, {{K::match, 1}, {K::new_record}});
  ASSERT_EQ(screens.size(), 2u);
  const auto& first = screens[0];
  EXPECT_EQ(first[4], " [X] 2026-01-05      -45.20 CITY WATER DEPT...   match 101 1/4 CITY WATER");
  EXPECT_EQ(
      first[21],
      " CITY WATER DEPT OF PUBLIC UTILITIES \xFA memo ACCT 5521 JAN \xFA check 101 \xFA match");
  EXPECT_EQ(first[22],
            " 101 1/4 CITY WATER \xFA the record of this amount nearest in date: it is marked X");
  EXPECT_EQ(screens[1][21],
            " INTEREST \xFA new DEP \xFA no record has this amount near this date: it becomes a");
  EXPECT_EQ(screens[1][22], " record marked X");
  EXPECT_EQ(first[23],
            " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END");
  for (const auto& rows : screens) EXPECT_EQ(rows[24], std::string(80, 'Z'));
}

TEST(CutAtWord, ATextIsCutAfterAWholeWord) {
  struct Case {
    const char* text;
    size_t width;
    const char* cut;
  };
  const Case cases[] = {
      {"CITY WATER", 20, "CITY WATER"},
      {"CITY WATER DEPT OF PUBLIC", 20, "CITY WATER DEPT..."},
      {"match 1201 1/5 Riverside Mortgage", 31, "match 1201 1/5 Riverside..."},
      {"ONE  TWO THREE", 12, "ONE  TWO..."},
      {"ONE   TWOTHREEFOUR", 10, "ONE..."},                    // the blanks before the cut left out
      {"AMAZON.COM*AB12CD34EF9", 20, "AMAZON.COM*AB12CD..."},  // one word: within it
      {"ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
      {"ABCDEFGHIJK", 3, "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_at_word(c.text, c.width), c.cut) << c.text;
}

TEST_F(Review, TheTitleNamesTheAccountAndTheCurrency) {
  Statement s;
  s.format = StatementFormat::ofx2;
  s.account = {"CHECKING", "121000248", "4417803321"};
  s.currency = "USD";
  s.closing_balance = 12345;
  s.lines = {line(1, 30, 250, "INTEREST")};
  rig.m.key(pc::kKeyEscape);
  run(s, {{K::new_record}});
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0][0], " IMPORT \xC4\xC4 stmt.csv into CHECKS.26  CHECKING ...3321 USD" +
                               std::string(12, ' ') + "line 1 of 1");
  EXPECT_EQ(screens[0][2], " Closing balance 123.45 from the statement");
}

// Another account's statement: told, and nothing can be taken.
TEST_F(Review, AStatementOfAnotherAccountIsRefused) {
  Statement s;
  s.lines = {line(1, 5, -4520, "CITY WATER"), line(1, 30, 250, "INTEREST")};
  const std::string refusal =
      "the statement is of account ...1234 at bank 121000248, CHECKS.26 of account ...3321 at "
      "bank 121000248; --new-account takes it";
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEscape);
  // ENTER is refused: ESCAPE ends the review with nothing imported.
  EXPECT_FALSE(run(s, {{K::match, 1}, {K::new_record}}, refusal));
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0][2],
            " the statement is of account ...1234 at bank 121000248, CHECKS.26 of account...");
  EXPECT_EQ(screens[0][21],
            " the statement is of account ...1234 at bank 121000248, CHECKS.26 of account");
  EXPECT_EQ(screens[0][22], " ...3321 at bank 121000248; --new-account takes it");
  EXPECT_EQ(screens[0][4].substr(0, 4), "    ");
  EXPECT_EQ(screens[0][1].substr(0, 9), " Taking 0");
  EXPECT_EQ(error_tones(), 2);
  EXPECT_EQ(record_count(t.store), 2);
}

TEST_F(Review, ACsvThatMatchesNothingIsWarnedOf) {
  Statement s;
  s.lines = {line(1, 3, -777, "ELSEWHERE"), line(1, 25, -888, "ELSEWHERE")};
  rig.m.key(pc::kKeyEscape);
  run(s, {{K::new_record}, {K::new_record}});
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0][2],
            " No line matches the 2 records of 1/3-1/25: another account's statement?");
}

}  // namespace
}  // namespace tal
