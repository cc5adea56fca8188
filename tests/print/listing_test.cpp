// The register listing as a byte stream: record lines column by column,
// wrapped records, pages, the paper-load pause, the statement line and the
// category section.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

std::string sp(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// A printed line: texts placed at columns counted from 1, blank between,
// ending in column `end`, then CR LF.
std::string line(std::initializer_list<std::pair<int, std::string_view>> parts, int end = 76) {
  // The text overwrites as many blanks as it is long, so the line keeps its width as long as every
  // part ends by column `end`; a part running past it would lengthen the line.
  std::string s = sp(end);
  for (auto [column, text] : parts) s.replace(static_cast<size_t>(column - 1), text.size(), text);
  return s + "\r\n";
}

// The heading takes four lines, two of them blank, which the page arithmetic in the tests below
// relies on. The page number ends in column 76: 70 blanks and "Page 9", or 69 blanks and "Page
// 10".
std::string heading(int page, bool partial = false) {
  return "\r\n" + sp(page >= 10 ? 69 : 70) + "Page " + std::to_string(page) + "\r\n" + "     " +
         (partial ? "PARTIAL LISTING of " : "") + "CHECKS.89 on 9/25/89\r\n\r\n";
}

// 41 is the length of the sentence with its final blank, and the amount ends in column 76. For
// "-45.20" the amount starts in 71 and the sentence in 30. With the blank line in front, the
// statement needs two lines of the page.
std::string statement(std::string_view amount) {
  return "\r\n" + line({{77 - 41 - static_cast<int>(amount.size()),
                         "The last statement balance should be --> "},
                        {77 - static_cast<int>(amount.size()), amount}});
}

std::string category_title() {
  return "\r\n\r\n" + sp(61) + "CATEGORY TOTALS\r\n\r\n";
}
// The code must be passed in its full three characters, padded with blanks, because the total is
// set flush right in the 12 columns after it: 61 + 3 + 12 = 76.
std::string category_line(std::string_view code, std::string_view total) {
  return sp(61) + std::string(code) + sp(12 - static_cast<int>(total.size())) + std::string(total) +
         "\r\n";
}

struct Listing : ::testing::Test {
  test::Rig rig;
  Tal& t = *rig.t;
  pc::HeadlessMachine& m = rig.m;

  // The heading prints the file name and the machine's date, so both are fixed here to match the
  // text built by heading().
  Listing() {
    t.file.gathered_name = "CHECKS.89";
    m.date = {1989, 9, 25};
  }
  void set(Param p, int v) { t.params.working[p] = static_cast<uint8_t>(v); }
  // Only the bytes of this listing are returned, so a test can list several times and compare each
  // run by itself.
  std::string list() {
    const size_t from = m.printed.size();
    print_listing(t);
    return m.printed.substr(from);
  }
};

TEST_F(Listing, RecordLinesStatementAndCategoriesOfAFullListing) {
  rig.load({rec("DEP", "9", "1", "OPENING", "", "1000.00"),
            rec("101", "4", "9", "ELECTRIC CO", "UTL", "45.20", "", "X")});
  // The statement balance counts only marked records: the deposit has no Mark, so the marked check
  // alone gives -45.20, while the running balance takes both, 1000.00 - 45.20 = 954.80. The
  // deposit has no category and adds no line to the totals.
  const std::string expected = heading(1) +
                               line({{8, "DEP"},
                                     {14, "9"},
                                     {15, "-"},
                                     {16, "1"},
                                     {20, "OPENING"},
                                     {54, "+"},
                                     {55, "1000.00"},
                                     {65, "     1000.00"}}) +
                               // 101 in 8-10, 4 in 14, "-" in 15, 9 in 16, the payee from 20, {UTL}
                               // in 32-36, a blank sign in 56, 45.20 in 57-61, the Mark in 64, the
                               // balance in 71-76.
                               line({{8, "101"},
                                     {14, "4"},
                                     {15, "-"},
                                     {16, "9"},
                                     {20, "ELECTRIC CO"},
                                     {32, "{UTL}"},
                                     {57, "45.20"},
                                     {64, "X"},
                                     {71, "954.80"}}) +
                               statement("-45.20") + category_title() +
                               category_line("UTL", "45.20") + "\f";
  EXPECT_EQ(list(), expected);
  ASSERT_EQ(m.jobs.size(), 1u);
  EXPECT_EQ(m.jobs[0], expected);
  EXPECT_EQ(rig.row(kMenuRow, kMenuCol, 56),
            "          PRINTING FULL CHECK REGISTER LISTING          ");
  // The listing started at the first record, which is what makes it a full one, and the position
  // is the same afterwards.
  EXPECT_EQ(t.store.current, kFirstPosition);
}

TEST_F(Listing, SignsDatesAndBracesParts) {
  set(kParamMemo, 1);  // /IM
  // A deposit and a CM add and show "+", a DM subtracts and shows "-", and a numbered check
  // subtracts with no sign. The balance runs 100.00, 97.50, 98.75, 95.75, 94.76, and the last
  // record, having no amount, leaves it there.
  rig.load({
      rec("DEP", "12", "25", "PAY", "", "100.00"),    // Month in 13-14, Day in 16-17
      rec("DM", "1", "", "FEE", "", "2.50"),          // one-digit Month in 14
      rec("CM", "", "", "REFUND", "", "1.25"),        // no date, no "-"
      rec("7", "", "5", "", "FUD", "3.00"),           // no payee: braces from 20
      rec("8", "3", "3", "SHOP", "", ".99", "RENT"),  // memo only
      rec("12345", "3", "4", "A_B", "GAS", "", "M"),  // no amount; underscore
  });
  // Numbers end in column 10 and amounts in 61, with the sign directly before the amount, so it
  // shifts with the length. The braces follow the payee after one blank: SHOP ends in 23 and its
  // braces open in 25. GAS gets a total of 0.00 although its only record has no amount.
  const std::string expected =
      heading(1) +
      line({{8, "DEP"},
            {13, "12"},
            {15, "-"},
            {16, "25"},
            {20, "PAY"},
            {55, "+"},
            {56, "100.00"},
            {71, "100.00"}}) +
      line({{9, "DM"}, {14, "1"}, {15, "-"}, {20, "FEE"}, {57, "-"}, {58, "2.50"}, {72, "97.50"}}) +
      line({{9, "CM"}, {20, "REFUND"}, {57, "+"}, {58, "1.25"}, {72, "98.75"}}) +
      line({{10, "7"}, {16, "5"}, {20, "{FUD}"}, {58, "3.00"}, {72, "95.75"}}) +
      line({{10, "8"},
            {14, "3"},
            {15, "-"},
            {16, "3"},
            {20, "SHOP"},
            {25, "{RENT}"},
            {59, ".99"},
            {72, "94.76"}}) +
      line({{6, "12345"},
            {14, "3"},
            {15, "-"},
            {16, "4"},
            {20, "A B"},
            {24, "{GAS/M}"},
            {72, "94.76"}}) +
      statement("0.00") + category_title() + category_line("FUD", "3.00") +
      category_line("GAS", "0.00") + "\f";
  EXPECT_EQ(list(), expected);

  set(kParamMemo, 0);  // /XM: no memo, so the memo-only record has no braces part
  // The same register can be listed again in full because the first listing left the position at
  // the first record.
  const std::string listed = list();
  EXPECT_NE(
      listed.find(line(
          {{10, "8"}, {14, "3"}, {15, "-"}, {16, "3"}, {20, "SHOP"}, {59, ".99"}, {72, "94.76"}})),
      std::string::npos);
  EXPECT_NE(listed.find("{GAS}"), std::string::npos);
}

TEST_F(Listing, ABracesPartReachingTheSignWrapsTheRecord) {
  // These 27 characters fill columns 20 to 46, so a braces part can start in 48 at the earliest.
  // The first line of the wrapped record ends right after the payee, and the amount and balance
  // move to the second line with the braces.
  const std::string payee = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1";
  rig.load({rec("101", "4", "9", payee, "UTL", "45.20", "RENT")});
  set(kParamMemo, 1);
  // {UTL/RENT} would stand in 48-57 with the sign in 56.
  EXPECT_EQ(list(),
            heading(1) + line({{8, "101"}, {14, "4"}, {15, "-"}, {16, "9"}, {20, payee}}, 46) +
                line({{20, "{UTL/RENT}"}, {57, "45.20"}, {71, "-45.20"}}) + statement("0.00") +
                category_title() + category_line("UTL", "45.20") + "\f");
  set(kParamMemo, 0);
  // Without the memo the part is {UTL} in 48-52, clear of the sign column, and the record fits on
  // one line again.
  EXPECT_EQ(list(), heading(1) +
                        line({{8, "101"},
                              {14, "4"},
                              {15, "-"},
                              {16, "9"},
                              {20, payee},
                              {48, "{UTL}"},
                              {57, "45.20"},
                              {71, "-45.20"}}) +
                        statement("0.00") + category_title() + category_line("UTL", "45.20") +
                        "\f");
}

TEST_F(Listing, PartialListingBeginsAtTheCurrentRecordWithTheTrueBalance) {
  rig.load({rec("DEP", "9", "1", "OPENING", "", "1000.00"), rec("101", "", "", "A", "", "10.00"),
            rec("102", "", "", "B", "", "20.00")});
  // Standing on any record but the first makes the listing partial. The deposit before it is not
  // printed but is still counted, so the first balance is 1000.00 - 10.00 = 990.00 and not -10.00.
  rig.go_to(2);
  EXPECT_EQ(list(), heading(1, true) +
                        line({{8, "101"}, {20, "A"}, {57, "10.00"}, {71, "990.00"}}) +
                        line({{8, "102"}, {20, "B"}, {57, "20.00"}, {71, "970.00"}}) +
                        statement("0.00") + "\f");
  EXPECT_EQ(rig.row(kMenuRow, kMenuCol, 56),
            "         PRINTING PARTIAL CHECK REGISTER LISTING        ");
  // Printing walks to the end of the register, yet the current record is the one the listing began
  // with.
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
}

TEST_F(Listing, PagesOfTenLinesHoldTheHeadingAndSixRecords) {
  set(kParamPageSize, 10);
  std::vector<std::string> records;
  for (int i = 1; i <= 13; ++i) records.push_back(rec(std::to_string(i), "", "", "P"));
  rig.load(records);
  std::string expected = heading(1);
  // Four heading lines and six records fill the ten lines, so the page turns after records 6 and
  // 12; i / 6 + 1 gives pages 2 and 3. Page 3 has one record and room for the statement.
  for (int i = 1; i <= 13; ++i) {
    const std::string n = std::to_string(i);
    expected += line({{11 - static_cast<int>(n.size()), n}, {20, "P"}, {73, "0.00"}});
    if (i == 6 || i == 12) expected += "\f" + heading(i / 6 + 1);
  }
  expected += statement("0.00") + "\f";
  EXPECT_EQ(list(), expected);
}

TEST_F(Listing, StatementAndCategoriesMoveToANewPageWhenTheyDoNotFit) {
  set(kParamPageSize, 10);
  auto one = [](int i) { return rec(std::to_string(i), "", "", "", "", ""); };
  auto record_line = [](int i) { return line({{10, std::to_string(i)}, {73, "0.00"}}); };
  // Five records: 9 lines, no room for the blank line and the statement.
  rig.load({one(1), one(2), one(3), one(4), one(5)});
  // Four heading lines and five records make 9, and the statement needs two more, 11 in all. It
  // moves as a whole, so the blank line in front of it is not left behind on page 1.
  std::string expected = heading(1);
  for (int i = 1; i <= 5; ++i) expected += record_line(i);
  EXPECT_EQ(list(), expected + "\f" + heading(2) + statement("0.00") + "\f");
  // Three records and a category: the totals go on a page of their own,
  // without their title.
  rig.load({one(1), one(2), rec("3", "", "", "", "RNT")});
  // Here the statement still fits, 4 + 3 + 2 = 9 lines, and only the totals move. Compared with
  // category_title(), the new page has neither the title nor its blank lines.
  expected = heading(1) + record_line(1) + record_line(2) +
             line({{10, "3"}, {20, "{RNT}"}, {73, "0.00"}}) + statement("0.00") + "\f" +
             heading(2) + category_line("RNT", "0.00") + "\f";
  EXPECT_EQ(list(), expected);
}

TEST_F(Listing, PageNumbersEndInColumn76AndCountModulo100) {
  set(kParamPageSize, 10);
  // Six records a page fill 99 pages, and the one record more opens the hundredth, which is
  // numbered 0. Being a single digit, that number has 70 blanks in front like page 9.
  std::vector<std::string> records(99 * 6 + 1, rec("1"));
  rig.load(records);
  const std::string listed = list();
  EXPECT_NE(listed.find("\f\r\n" + sp(70) + "Page 9\r\n"), std::string::npos);
  EXPECT_NE(listed.find("\f\r\n" + sp(69) + "Page 10\r\n"), std::string::npos);
  EXPECT_NE(listed.find("\f\r\n" + sp(69) + "Page 99\r\n"), std::string::npos);
  EXPECT_NE(listed.find("\f\r\n" + sp(70) + "Page 0\r\n"), std::string::npos);
  EXPECT_EQ(listed.find("Page 100"), std::string::npos);
}

TEST_F(Listing, SingleSheetsPauseForPaperBeforeEveryPage) {
  set(kParamPageSize, 10);
  set(kParamPaper, 1);
  // Seven records are one more than a page of ten lines holds, so there are exactly two pages and
  // two prompts.
  std::vector<std::string> records(7, rec("1"));
  rig.load(records);
  std::vector<std::string> prompts;
  // Keys typed ahead are lost while printing, so each page's space bar
  // comes when its prompt is up.
  m.on_key_wait = [&](pc::HeadlessMachine& hm) {
    // Each entry joins the prompt on the screen with the number of bytes sent so far, which shows
    // when the printer was held. The hook runs at every wait, also when a key is already queued.
    prompts.push_back(hm.row_text(kMenuRow, kMenuCol, 56) + "|" +
                      std::to_string(hm.printed.size()));
    if (hm.keys.empty()) hm.key(pc::kKeySpace);
  };
  // ESCAPE and other keys only click at the prompt.
  m.key(pc::kKeyEscape);
  // Together with the ESCAPE above, these make three waits at the first prompt, all before any
  // byte is sent; only the blank at the end starts the page.
  m.type("a ");
  const std::string listed = list();
  const std::string prompt = "           LOAD PAPER AND STRIKE THE SPACE BAR          ";
  // The second prompt comes up when exactly this many bytes are out: the form feed of page 1 has
  // gone, the heading of page 2 has not.
  const size_t page_two = listed.find('\f') + 1;
  EXPECT_EQ(prompts, (std::vector<std::string>{prompt + "|0", prompt + "|0", prompt + "|0",
                                               prompt + "|" + std::to_string(page_two)}));
  EXPECT_EQ(listed.substr(page_two, heading(2).size()), heading(2));
  EXPECT_EQ(listed.back(), '\f');
  EXPECT_EQ(rig.row(kMenuRow, kMenuCol, 56),
            "          PRINTING FULL CHECK REGISTER LISTING          ");
  // The listing's own click, three at the first prompt and one at the second.
  const auto clicks = std::count_if(m.tones.begin(), m.tones.end(),
                                    [&](const pc::Tone& x) { return x == m.tones[0]; });
  // The tone count below is also 5, so no sound other than the click was made.
  EXPECT_EQ(clicks, 5);
  EXPECT_EQ(m.tones.size(), 5u);

  // With continuous forms there is no prompt.
  set(kParamPaper, 0);
  prompts.clear();
  list();
  EXPECT_TRUE(prompts.empty());
}

TEST_F(Listing, CategoriesFoldedAndInByteOrderOnlyTheFirst200) {
  std::vector<std::string> records = {
      rec("1", "", "", "", "abc", "1.00"), rec("2", "", "", "", "A", "2.00"),
      rec("3", "", "", "", "AA", "4.00"), rec("4", "", "", "", "ABC", "8.00"),
      rec("5", "", "", "", "9Z", "16.00")};
  // The five records above give four codes, since abc and ABC are one. These 196 all end in q and
  // differ from those and from each other, which makes exactly 200.
  for (int i = 0; i < 196; ++i) {
    std::string code = {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26), 'q'};
    records.push_back(rec("6", "", "", "", code));
  }
  records.push_back(rec("7", "", "", "", "ZZZ", "32.00"));  // the 201st: not listed
  rig.load(records);
  const std::string listed = list();
  // 200 totals do not fit on the page: a page of their own, without title.
  const std::string first = "\f" + heading(5) + category_line("9Z ", "16.00") +
                            category_line("A  ", "2.00") + category_line("AA ", "4.00") +
                            category_line("AAQ", "0.00");
  const size_t section = listed.find(first);
  ASSERT_NE(section, std::string::npos);
  EXPECT_EQ(listed.find(category_title()), std::string::npos);
  // Both spellings are added into one line: 1.00 + 8.00 = 9.00.
  EXPECT_NE(listed.find(category_line("ABC", "9.00")), std::string::npos);
  // The 61 blanks matter: the record itself prints {ZZZ} in its braces part, and only a line of
  // totals has the code in column 62.
  EXPECT_EQ(listed.find(sp(61) + "ZZZ"), std::string::npos);
  size_t lines = 0;
  // Each line of totals is 78 bytes long, 76 columns and CR LF. The count starts after the form
  // feed and heading and stops at the first line not opening with 61 blanks, so it also shows that
  // no other heading breaks up the 200 totals.
  for (size_t p = section + 1 + heading(5).size(); listed.compare(p, 61, sp(61)) == 0;
       p += 61 + 3 + 12 + 2)
    ++lines;
  EXPECT_EQ(lines, 200u);
}

TEST_F(Listing, EscapeEndsTheListingAtOnceWithoutAFormFeed) {
  rig.load({rec("DEP", "9", "1", "OPENING", "", "1000.00"), rec("101", "", "", "A", "", "10.00"),
            rec("102", "", "", "B", "UTL", "20.00")});
  rig.go_to(2);
  // The printer takes 150 bytes and then stays busy with ESCAPE waiting. The partial heading is
  // 128 bytes long, so the listing is cut 22 bytes into the line of record 101.
  m.printer_status_fn = [](pc::HeadlessMachine& hm) -> uint8_t {
    if (hm.printed.size() < 150) return pc::kPrinterReady;
    if (hm.keys.empty()) hm.key(pc::kKeyEscape);
    return 0;
  };
  const std::string listed = list();
  // The size is exact because the status is asked before each byte; nothing more goes out once
  // ESCAPE is seen, not even the rest of the line.
  EXPECT_EQ(listed.size(), 150u);
  EXPECT_EQ(listed.find('\f'), std::string::npos);
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
  // The job is closed with what was sent, so the broken-off text is one complete job.
  EXPECT_EQ(m.jobs, std::vector<std::string>{listed});

  // A printer that is not ready from the start: nothing is sent.
  m.printer_status_fn = nullptr;
  m.printer_status_value = 0;
  m.key(pc::kKeyEscape);
  EXPECT_EQ(list(), "");
  // A job is opened and closed even though it holds no bytes.
  EXPECT_EQ(m.jobs.size(), 2u);
  EXPECT_EQ(t.store.current, 2 * kRecordSize);
}

}  // namespace
}  // namespace tal
