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
  // The year is fixed to the one SetUp gives the register. Cents are signed: -4520 is 45.20 paid
  // out, 250 is 2.50 received.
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
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) {
      std::vector<std::string> rows;
      const int shown = m.large_view ? m.large_view_extent.rows : pc::kRows;
      for (int r = 0; r < shown; ++r) rows.push_back(trimmed(rig.row(r, 0, kWidest)));
      screens.push_back(rows);
    };
  }
  // The review of the proposals, with the warning the import gives it: the
  // user's decisions, or nothing at ESCAPE.
  static constexpr int kWidest = 400;  // columns of a row as the tests read it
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
  // Three layouts, from roomy to tight. The taken figure is matches plus new records only: 10 + 25
  // = 35, 12 + 11 = 23. With four-digit counts the short layout would grow from 70 columns to 88,
  // so its nine blanks before the numbers go, which leaves 79.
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
        // These kinds refer to a register record and get a valid index; the others carry -1 for
        // none.
        const bool on_record = kind == K::match || kind == K::already_cleared ||
                               kind == K::conflict || kind == K::close_match;
        proposals.push_back({kind, on_record ? 0 : -1});
      }
    // All cases share one fixture, so without this screens[0] would still be the first case's
    // screen. ESCAPE imports nothing, which leaves the register unchanged for the next case.
    screens.clear();
    rig.m.key(pc::kKeyEscape);
    run(s, proposals);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0][1], c.row) << c.what;
    // The row shown was just found equal to c.row, so this bounds the real row too.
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
  EXPECT_EQ(screens[1][22], " record marked X; M matches it to a record by hand");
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
  // The width includes the three dots. At 20, 17 characters remain, "CITY WATER DEPT O", and the
  // cut goes back to the end of DEPT. A text that just fits stays whole, a single long word is cut
  // inside, and width 3 leaves only the dots.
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
  // The left part takes 56 columns, the gap 12 and the line counter 11, 79 in all, so the counter
  // ends one column short of the edge. Only the last four digits of the account number appear.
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
  EXPECT_EQ(screens[1][23], " NOTHING CAN BE IMPORTED: ESCAPE BACK");  // SPACE, then ENTER
  EXPECT_EQ(screens[2][23], screens[1][23]);
  EXPECT_EQ(error_tones(), 2);
  EXPECT_EQ(record_count(t.store), 2);
}

TEST_F(Review, ACsvThatMatchesNothingIsWarnedOf) {
  Statement s;
  // The two dates enclose both records, 1/4 and 1/18, which gives the warning its "2 records of
  // 1/3-1/25".
  s.lines = {line(1, 3, -777, "ELSEWHERE"), line(1, 25, -888, "ELSEWHERE")};
  rig.m.key(pc::kKeyEscape);
  run(s, {{K::new_record}, {K::new_record}});
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0][2],
            " No line matches the 2 records of 1/3-1/25: another account's statement?");
}

// Records typed in March and the bank's lines of them, for the keys that
// leave the decision to the user: two equal payments typed on one day,
// the second paid 14 days later under another text; a check written for
// 120.00 and paid as 102.00; a subscription that came again 79 days on.
class ReviewKeys : public Review {
 protected:
  void SetUp() override {
    Review::SetUp();
    rig.load({rec("DM", "3", "2", "Gym", "", "30.00"), rec("DM", "3", "2", "Gym", "", "30.00"),
              rec("103", "3", "1", "Gas Co", "UTL", "120.00", "", "P"),
              rec("DM", "1", "5", "Netflix", "TV", "15.49")});
    s.lines = {line(3, 3, -3000, "GYM"),
               line(3, 16, -3000, "ONLINE PMT 88213"),
               line(3, 20, -10200, "CHECK", "", "103"),
               line(3, 25, -1549, "NETFLIX.COM"),
               line(3, 28, -800, "FEE"),
               line(3, 30, -100, "OLD")};
    s.lines.back().date.year = 2025;
  }
  Statement s;
};

TEST_F(ReviewKeys, EachKeyDecides) {
  const std::vector<Proposal> offered = {{K::match, 0},    {K::new_record},
                                         {K::conflict, 2}, {K::possible_match, 3},
                                         {K::new_record},  {K::outside_year}};
  ASSERT_EQ(match_statement(s, register_records(t.store), 2026), offered);
  using namespace pc;
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // before ENTER
    std::vector<bool> taken;
    std::vector<Proposal> proposals;  // as the user left them: as offered when empty
    int refused = 0;                  // keys refused with the error tone
  };
  auto with = [&](size_t line, Proposal p) {
    std::vector<Proposal> v = offered;
    v[line] = p;
    return v;
  };
  const std::vector<bool> as_opened = {true, true, false, false, true, false};
  const Case cases[] = {
      {"as the review opens: no conflict, no possible match", {}, as_opened, {}},
      {"M matches by hand to the nearest in amount, then in date (the first is held)",
       {kKeyDown, 'm'},
       as_opened,
       with(1, {K::by_hand, 1})},
      {"M, DOWN: the record of the amount nearest after it",
       {kKeyDown, 'm', kKeyDown},
       as_opened,
       with(1, {K::by_hand, 3})},
      {"M, ESCAPE: back, nothing matched", {kKeyDown, 'm', kKeyEscape, 0}, as_opened, {}},
      {"a record matched by hand is not taken again by SPACE on the possible match",
       {kKeyDown, 'm', kKeyDown, kKeyEnter, kKeyDown, kKeyDown, kKeySpace},
       as_opened,
       with(1, {K::by_hand, 3}),
       1},
      {"SPACE undoes a match by hand", {kKeyDown, 'm', kKeyEnter, kKeySpace}, as_opened, offered},
      {"M on a possible match",
       {kKeyDown, kKeyDown, kKeyDown, 'M'},
       {true, true, false, true, true, false},
       with(3, {K::by_hand, 3})},
      {"SPACE takes the conflict",
       {kKeyDown, kKeyDown, kKeySpace},
       {true, true, true, false, true, false},
       {}},
      {"SPACE takes the possible match",
       {kKeyDown, kKeyDown, kKeyDown, kKeySpace},
       {true, true, false, true, true, false},
       {}},
      {"N makes the possible match a new record",
       {kKeyDown, kKeyDown, kKeyDown, 'n'},
       {true, true, false, true, true, false},
       with(3, {K::new_record})},
      {"N again: the possible match as it was",
       {kKeyDown, kKeyDown, kKeyDown, 'n', 'N'},
       as_opened,
       {}},
      {"N on a new line, M outside the year: refused",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, 'n', kKeyDown, 'm'},
       as_opened,
       {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.sleeps.clear();
    for (uint16_t k : c.keys) {
      if (k == 0) continue;
      if (k < 0x80) {
        rig.m.type(std::string(1, static_cast<char>(k)));
      } else {
        rig.m.key(k);
      }
    }
    // M's list: ENTER takes its record; then ENTER imports.
    const bool listing = std::count(c.keys.begin(), c.keys.end(), 'm') +
                             std::count(c.keys.begin(), c.keys.end(), 'M') >
                         0;
    const bool escaped = std::find(c.keys.begin(), c.keys.end(), 0) != c.keys.end();
    const bool entered = std::find(c.keys.begin(), c.keys.end(), kKeyEnter) != c.keys.end();
    if (listing && !escaped && !entered && c.refused == 0) rig.m.key(kKeyEnter);
    rig.m.key(kKeyEnter);
    const std::optional<ReviewDecision> d = run(s, offered);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->taken, c.taken);
    EXPECT_EQ(d->proposals, c.proposals.empty() ? offered : c.proposals);
    EXPECT_EQ(error_tones(), c.refused);
  }
}

// Each refused key says why on the notice row until the next key, in the
// review and in M's list; with the sound off the screen flashes too, the
// tones asked the same.
TEST_F(ReviewKeys, ARefusedKeyIsSaidUntilTheNextKey) {
  using namespace pc;
  const std::string notice =
      " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END";
  const std::string hand_notice =
      " ENTER match the line to this record  ESCAPE back  UP DOWN PAGE HOME END";
  const struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // the last one refused
    std::string said;            // the notice row after it
    uint16_t next;               // a key that is carried out
    std::string after;           // the notice row after that
  } cases[] = {
      {"UP on the first line", {kKeyUp}, " THIS IS THE FIRST ROW", kKeyDown, notice},
      {"DOWN on the last line", {kKeyEnd, kKeyDown}, " THIS IS THE LAST ROW", kKeyUp, notice},
      {"N on a match", {'n'}, " N IS FOR A POSSIBLE MATCH", kKeyDown, notice},
      {"SPACE outside the year",
       {kKeyEnd, kKeySpace},
       " THIS LINE CANNOT BE TAKEN",
       kKeyUp,
       notice},
      {"SPACE on a line whose record another line holds",
       {kKeyDown, 'm', kKeyDown, kKeyEnter, kKeyDown, kKeyDown, kKeySpace},
       " ANOTHER TAKEN LINE HOLDS ITS RECORD",
       kKeyUp,
       notice},
      {"M outside the year",
       {kKeyEnd, 'm'},
       " THIS LINE CANNOT BE MATCHED BY HAND",
       kKeyUp,
       notice},
      {"P with no payee proposed",
       {'p'},
       " P IS FOR A NEW RECORD WITH A PAYEE PROPOSED",
       kKeyDown,
       notice},
      {"a key of no command", {'x'}, " NOT A KEY OF THE IMPORT", kKeyDown, notice},
      {"UP on M's first record",
       {kKeyDown, 'm', kKeyUp},
       " THIS IS THE FIRST ROW",
       kKeyDown,
       hand_notice},
      {"a key of no command in M's list",
       {kKeyDown, 'm', 'x'},
       " ENTER MATCHES, ESCAPE BACK",
       kKeyDown,
       hand_notice},
  };
  const std::vector<Proposal> offered = match_statement(s, register_records(t.store), 2026);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> heard;
    for (bool sound_on : {true, false}) {
      rig.m.sound_on = sound_on;
      rig.m.flashes = 0;
      rig.m.sleeps.clear();
      screens.clear();
      for (uint16_t k : c.keys) {
        if (k < 0x80)
          rig.m.type(std::string(1, static_cast<char>(k)));
        else
          rig.m.key(k);
      }
      rig.m.key(c.next);
      if (c.after == hand_notice) rig.m.key(kKeyEscape);
      rig.m.key(kKeyEscape);
      EXPECT_FALSE(run(s, offered));
      const size_t at = c.keys.size();  // the screens: as opened, then after each key
      ASSERT_GT(screens.size(), at + 1);
      EXPECT_EQ(screens[at][23], c.said);
      EXPECT_EQ(screens[at + 1][23], c.after);
      EXPECT_EQ(rig.m.flashes, sound_on ? 0 : 1);
      EXPECT_EQ(error_tones(), 1);
      if (sound_on) heard = rig.m.sleeps;
      EXPECT_EQ(rig.m.sleeps, heard);
    }
  }
}

// M's list in place of the lines, the line still on the detail rows; the
// line then shows the record it was matched to.
TEST_F(ReviewKeys, MatchByHandShowsTheRecordsAndThenTheMatch) {
  rig.m.key(pc::kKeyDown);
  rig.m.type("m");
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeyEnter);
  rig.m.key(pc::kKeyEscape);
  run(s, match_statement(s, register_records(t.store), 2026));
  ASSERT_EQ(screens.size(), 5u);
  const auto& list = screens[2];
  EXPECT_EQ(list[2],
            " Line 2 matched by hand: the open records of its direction, the nearest first");
  EXPECT_EQ(list[3], "     Date        Amount  Number Payee/Note                   Cat");
  // The first Gym is held by line 1; Netflix 14.51 apart; the check 90.00.
  EXPECT_EQ(list[4], "     3/2         -30.00  DM     Gym");
  EXPECT_EQ(list[5], "     1/5         -15.49  DM     Netflix                      TV");
  EXPECT_EQ(list[6], "     3/1        -120.00  103    Gas Co                       UTL");
  EXPECT_EQ(list[7], "");
  EXPECT_EQ(list[21].substr(0, 26), " ONLINE PMT 88213 \xFA new DM");
  EXPECT_EQ(list[23], " ENTER match the line to this record  ESCAPE back  UP DOWN PAGE HOME END");
  const auto& matched = screens[4];
  EXPECT_EQ(matched[5],
            " [X] 2026-03-16      -30.00 ONLINE PMT 88213     matched by hand DM 1/5...");
  EXPECT_EQ(matched[21],
            " ONLINE PMT 88213 \xFA matched by hand DM 1/5 Netflix is 15.49 \xFA the record you");
  EXPECT_EQ(matched[22], " chose: it is marked X, its Amount the bank's; SPACE undoes it");
  EXPECT_EQ(matched[1],
            " Taking 3   match 1  new 1  conflict 1  outside year 1  possible 1  by hand 1");
}

// M with no open record of the line's direction: told until the next key.
TEST_F(Review, MatchByHandWithNothingToMatchIsTold) {
  Statement s;
  s.lines = {line(1, 30, 250, "INTEREST"), line(1, 31, 100, "BONUS")};
  rig.m.type("m");
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeyEscape);
  run(s, {{K::new_record}, {K::new_record}});
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[1][2], " No open record of this direction to match the line to");
  EXPECT_EQ(screens[2][2], " The statement gives no closing balance: the reconcile asks for it");
  EXPECT_EQ(error_tones(), 1);
}

// A long message on two rows, the list a row shorter; the skipped rows of
// the file after the lines, as the summary lists them.
TEST_F(Review, TheMessageShowsWholeAndTheSkippedRowsAreListed) {
  Statement s;
  s.closing_balance = 123456;
  s.date_order = DateOrder::mdy;
  s.lines = {line(1, 30, 250, "INTEREST")};
  s.skipped = {{1, "Beginning balance as of 01/01/2026,,,1234.56"}, {9, "Total,,,-45.20"}};
  rig.m.key(pc::kKeyEnd);
  rig.m.key(pc::kKeyEscape);
  run(s, {{K::new_record}});
  ASSERT_EQ(screens.size(), 2u);
  const auto& rows = screens[0];
  EXPECT_EQ(rows[0].substr(68), "line 1 of 3");
  EXPECT_EQ(rows[2], " Closing balance 1234.56 from the statement; dates read month/day; 2 rows");
  EXPECT_EQ(rows[3], " skipped, listed after the lines");
  EXPECT_EQ(rows[4], " Take Date           Amount Statement line       Proposal");
  EXPECT_EQ(rows[5], " [X] 2026-01-30        2.50 INTEREST             new DEP");
  EXPECT_EQ(rows[6], "     skipped, line 1        Beginning balance as of 01/01/2026,,,1234.56");
  EXPECT_EQ(rows[7], "     skipped, line 9        Total,,,-45.20");
  EXPECT_EQ(screens[1][21],
            " line 9: Total,,,-45.20 \xFA skipped \xFA the row holds no transaction: left out");
}

// A larger terminal: the lines fill its rows, the bank's text is wider and
// the proposal takes the rest; 80 x 25 is the screen as ever.
TEST_F(Review, TheReviewUsesTheWholeTerminal) {
  Statement s;
  for (int i = 1; i <= 40; ++i)
    s.lines.push_back(line(1, 5, -100 * i, "CORNER GROCERY MARKET NUMBER " + std::to_string(i)));
  const std::vector<Proposal> proposals(40, {K::new_record});
  struct Case {
    pc::Extent terminal;
    int notice_row;
    int last_line;  // on the row above the detail rows
  };
  const Case cases[] = {{{25, 80}, 23, 17}, {{40, 120}, 39, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal.cols) + "x" + std::to_string(c.terminal.rows));
    screens.clear();
    rig.m.terminal_size = c.terminal;
    rig.m.key(pc::kKeyEscape);
    run(s, proposals);
    ASSERT_EQ(screens.size(), 1u);
    const auto& rows = screens[0];
    const int detail = c.notice_row - 2;
    const std::string amount = "-" + std::to_string(c.last_line) + ".00";
    EXPECT_EQ(rows[static_cast<size_t>(detail - 1)].substr(0, 27),
              " [X] 2026-01-05" + std::string(12 - amount.size(), ' ') + amount);
    EXPECT_EQ(rows[static_cast<size_t>(c.notice_row)].substr(0, 20), " SPACE take or leave");
    if (c.terminal.cols == 80) {
      EXPECT_EQ(rows[4], " [X] 2026-01-05       -1.00 CORNER GROCERY...    new DM");
    } else {
      EXPECT_EQ(rows[3],
                " Take Date           Amount Statement line" + std::string(27, ' ') + "Proposal");
      EXPECT_EQ(rows[4], " [X] 2026-01-05       -1.00 CORNER GROCERY MARKET NUMBER 1" +
                             std::string(11, ' ') + "new DM");
      EXPECT_EQ(rows[0].substr(107), "line 1 of 40");
    }
  }
}

}  // namespace
}  // namespace tal
