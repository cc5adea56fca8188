// Checks as byte streams: the layout of each item, the date text, the
// amount in words or framed figures, and the vertical moves.
#include <gtest/gtest.h>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

std::string sp(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}
std::string times(int n, std::string_view s) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// There are seven moves for six items: each item has the move before it, and the last one, /VX,
// follows the memo. kColumn is indexed by item number further down, so its entries must stay in
// printing order.
constexpr Param kVertical[] = {kParamVN, kParamVY, kParamVP, kParamVA,
                               kParamVD, kParamVM, kParamVX};
constexpr Param kColumn[] = {kParamHN, kParamHY, kParamHP, kParamHA, kParamHD, kParamHM};

struct CheckPrint : ::testing::Test {
  test::Rig rig;
  Tal& t = *rig.t;
  pc::HeadlessMachine& m = rig.m;

  // The cast stores a negative move as its two's complement byte: -3 becomes 253, and the check
  // must still answer it with three reverse line feeds.
  void set(Param p, int v) { t.params.working[p] = static_cast<uint8_t>(v); }
  // Every move 0 and every item left out, so a test switches on what it looks at.
  void bare_layout() {
    for (Param p : kVertical) set(p, 0);
    for (Param p : kColumn) set(p, 0);
  }
  // The record becomes the whole register, and only the bytes of this check are returned.
  // m.printed keeps growing from call to call, so its size is noted first; that lets one test
  // print many records in a loop.
  std::string print(const std::string& record) {
    rig.load({record});
    const size_t from = m.printed.size();
    EXPECT_EQ(print_check(t), CheckResult::printed);
    return m.printed.substr(from);
  }
};

TEST_F(CheckPrint, DeliveredLayoutPrintsEveryItemInPlaceAndMarksTheCheck) {
  // The blanks before the date follow from the year's column: 35 blanks and the 17 characters of
  // "September 25th,  " put 89 in column 53. The category UTL is in the record but does not appear
  // on the check.
  const std::string r = rec("101", "9", "25", "ELECTRIC CO", "UTL", "45.20", "ACCT 1234");
  const std::string expected = "\n\n\n" + sp(39) + "101\r" +                      // /VN 3 /HN 40
                               "\n\n" + sp(35) + "September 25th,  89\r" +        // year at 53
                               "\n\n" + sp(4) + "ELECTRIC CO\r" +                 // /VP 2 /HP 5
                               sp(44) + "45.20\r" +                               // /VA 0 /HA 45
                               "\n\n" + sp(4) + "-- Forty-five & 20/100s --\r" +  // /VD 2 /HD 5
                               "\n\n\n\n" + sp(4) + "ACCT 1234\r" +               // /VM 4 /HM 5
                               "\n\n\n\n";                                        // /VX 4
  EXPECT_EQ(print(r), expected);
  ASSERT_EQ(m.jobs.size(), 1u);
  EXPECT_EQ(m.jobs[0], expected);
  // Printing changes one byte of the record: the Mark at offset 66 becomes P, and everything
  // before it stays as loaded.
  EXPECT_EQ(rig.record(1), r.substr(0, 66) + "P" + "\r\n");
}

TEST_F(CheckPrint, WordsLineAndFramedFigures) {
  // 9999.99 is the highest amount here written in words; from 10000.00 on the line holds figures
  // with commas between five asterisks on each side. A part that is zero is dropped, as the
  // hundreds in 5019.00, but an amount below one dollar says Zero and the cents always have two
  // digits.
  const struct {
    const char* amount;
    const char* text;
  } cases[] = {
      {"1234.56", "-- One-thousand two-hundred thirty-four & 56/100s --"},
      {"1200.00", "-- One-thousand two-hundred & 00/100s --"},
      {"1005.00", "-- One-thousand five & 00/100s --"},
      {"1000.00", "-- One-thousand & 00/100s --"},
      {"100.00", "-- One-hundred & 00/100s --"},
      {"40.10", "-- Forty & 10/100s --"},
      {"21.00", "-- Twenty-one & 00/100s --"},
      {"20.00", "-- Twenty & 00/100s --"},
      {"10.00", "-- Ten & 00/100s --"},
      {"13.00", "-- Thirteen & 00/100s --"},
      {"7.00", "-- Seven & 00/100s --"},
      {".75", "-- Zero & 75/100s --"},
      {"9999.99", "-- Nine-thousand nine-hundred ninety-nine & 99/100s --"},
      {"5019.00", "-- Five-thousand nineteen & 00/100s --"},
      {"10000.00", "*****$10,000.00*****"},
      {"12345.67", "*****$12,345.67*****"},
      {"123456.78", "*****$123,456.78*****"},
      {"1234567.89", "*****$1,234,567.89*****"},
  };
  // With /HD as the only column set, the amount in figures is left out and the words begin at the
  // margin, so the output is the text and one carriage return.
  bare_layout();
  set(kParamHD, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(print(rec("101", "", "", "", "", c.amount)), std::string(c.text) + "\r");
  }
}

TEST_F(CheckPrint, AmountInFiguresGetsALeadingZeroBeforeThePoint) {
  bare_layout();
  set(kParamHA, 3);
  // Column 3 means two blanks whatever the length of the amount: figures start in their column and
  // are not aligned on the point. The added zero takes column 3 itself.
  EXPECT_EQ(print(rec("101", "", "", "", "", ".50")), "  0.50\r");
  EXPECT_EQ(print(rec("101", "", "", "", "", "1234.56")), "  1234.56\r");
}

TEST_F(CheckPrint, EmptyAmountPrintsOnlyTheCarriageReturnAndNoWords) {
  bare_layout();
  set(kParamHA, 1);
  set(kParamVD, 2);
  set(kParamHD, 5);
  // The carriage return belongs to the empty figures. The two line feeds are the /VD move, which
  // is made although no words follow; the words item then sends neither its four blanks nor a
  // carriage return.
  EXPECT_EQ(print(rec("101", "9", "25", "X")), "\r\n\n");
}

TEST_F(CheckPrint, DateText) {
  // Month numbers outside 1 to 12 print as typed, and days outside 1 to 31 get no suffix and no
  // comma. The day is not checked against the month, so February 31st passes. A two-digit year has
  // a second blank only after the comma: "13 5th,  89" but "February 00 89".
  const struct {
    const char* month;
    const char* day;
    int digits;
    const char* text;
  } cases[] = {
      {"9", "25", 4, "September 25th, 1989"},
      {"09", "25", 2, "September 25th,  89"},
      {"1", "2", 4, "January 2nd, 1989"},
      {"01", "02", 2, "January 2nd,  89"},
      {"13", "5", 4, "13 5th, 1989"},
      {"13", "5", 2, "13 5th,  89"},
      {"5", "", 4, "May    1989"},
      {"5", "", 2, "May    89"},
      {"0", "1", 4, "0  1st, 1989"},
      {"00", "1", 4, "00 1st, 1989"},
      {"", "3", 4, "   3rd, 1989"},
      {"12", "11", 4, "December 11th, 1989"},
      {"12", "12", 4, "December 12th, 1989"},
      {"12", "13", 4, "December 13th, 1989"},
      {"12", "21", 4, "December 21st, 1989"},
      {"12", "22", 4, "December 22nd, 1989"},
      {"12", "23", 4, "December 23rd, 1989"},
      {"2", "31", 4, "February 31st, 1989"},
      {"2", "0", 4, "February 0  1989"},
      {"2", "00", 2, "February 00 89"},
      {"2", "32", 4, "February 32 1989"},
      {"", "", 4, "      1989"},
  };
  bare_layout();
  set(kParamHY, 1);  // the date text does not fit before column 1: it starts there
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.month) + "/" + c.day);
    set(kParamYearDigits, c.digits);
    EXPECT_EQ(print(rec("101", c.month, c.day)), std::string(c.text) + "\r");
  }
}

TEST_F(CheckPrint, YearStandsInItsColumnWithTheDateTextInFront) {
  bare_layout();
  set(kParamYearDigits, 4);
  t.file.year_text = "2005";
  const std::string r = rec("101", "1", "2");  // "January 2nd, " is 13 characters
  set(kParamHY, 14);
  // The blanks are the year's column less 1 less the text in front: 14 - 1 - 13 = 0 here, 16 - 1 -
  // 13 = 2 next, and 16 - 1 - 14 = 1 with two digits.
  EXPECT_EQ(print(r), "January 2nd, 2005\r");
  set(kParamHY, 16);
  EXPECT_EQ(print(r), "  January 2nd, 2005\r");
  set(kParamYearDigits, 2);  // one more blank: 14 characters
  EXPECT_EQ(print(r), " January 2nd,  05\r");
}

TEST_F(CheckPrint, AnItemInColumnZeroIsLeftOutButItsMoveIsMade) {
  const char* items[] = {"101\r",   "September 25th,  89\r",        "ELECTRIC_CO\r",
                         "45.20\r", "-- Forty-five & 20/100s --\r", "ACCT $1234\r"};
  const std::string r = rec("101", "9", "25", "ELECTRIC_CO", "UTL", "45.20", "ACCT $1234");
  // Pass -1 leaves nothing out and is the reference; passes 0 to 5 each drop one item together
  // with its carriage return, while its line feed stays.
  for (int left_out = -1; left_out < 6; ++left_out) {
    SCOPED_TRACE(left_out);
    for (Param p : kVertical) set(p, 1);
    for (Param p : kColumn) set(p, 1);
    if (left_out >= 0) set(kColumn[left_out], 0);
    std::string expected;
    for (int i = 0; i < 6; ++i) {
      expected += "\n";
      // An underscore never reaches the printer; "$" is printed.
      if (i != left_out) expected += i == 2 ? "ELECTRIC CO\r" : items[i];
    }
    // This is the /VX move after the memo, an ordinary line feed because /VX is 1.
    expected += "\n";
    EXPECT_EQ(print(r), expected);
  }
}

TEST_F(CheckPrint, EndOfCheckIsAFormFeedForVx127AndAMoveOtherwise) {
  bare_layout();
  set(kParamHN, 1);
  set(kParamVX, 127);
  // Only 127 stands for the form feed; 126 below is still counted out in line feeds. The meaning
  // belongs to the end of the check, since a plain move of 127 in VerticalMoves goes 127 lines.
  EXPECT_EQ(print(rec("7")), "7\r\f");
  set(kParamVX, -3);
  EXPECT_EQ(print(rec("7")), "7\r" + times(3, "\x1b\n"));
  set(kParamVX, 126);
  EXPECT_EQ(print(rec("7")), "7\r" + times(126, "\n"));
}

TEST_F(CheckPrint, VerticalMoves) {
  // Each /DP move other than 0 ends with this sequence, so the next line feed does not inherit the
  // spacing of the move. A move of 0 sends nothing, not even this.
  const std::string reset = "\x1b\x1e\x09";
  // Under /DP the byte after 1b 1e is the distance plus 1, and one line feed covers at most 40
  // lines. 100 is 40 + 40 + 20: spacing 29 hex (41) once for two line feeds, then 15 hex (21) for
  // the third. Upward moves differ only in the escape before each line feed.
  const struct {
    int lines;  // 0: /GP, 1: /DP
    int v;
    std::string bytes;
  } cases[] = {
      {0, -5, times(5, "\x1b\n")},
      {0, 0, ""},
      {0, 5, times(5, "\n")},
      {0, 40, times(40, "\n")},
      {0, 100, times(100, "\n")},
      {1, -5, "\x1b\x1e\x06\x1b\n" + reset},
      {1, 0, ""},
      {1, 5, "\x1b\x1e\x06\n" + reset},
      {1, 40, "\x1b\x1e\x29\n" + reset},
      {1, 100, "\x1b\x1e\x29\n\n\x1b\x1e\x15\n" + reset},
      {1, -100, "\x1b\x1e\x29\x1b\n\x1b\n\x1b\x1e\x15\x1b\n" + reset},
      {1, 127, "\x1b\x1e\x29\n\n\n\x1b\x1e\x08\n" + reset},
      {1, 39, "\x1b\x1e\x28\n" + reset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " " + std::to_string(c.v));
    set(kParamCheckMoves, c.lines);
    const size_t from = m.printed.size();
    move_vertically(t, static_cast<int8_t>(c.v));
    EXPECT_EQ(m.printed.substr(from), c.bytes);
  }
}

TEST_F(CheckPrint, DeliveredLayoutOnALineSpacingPrinter) {
  set(kParamCheckMoves, 1);
  // The delivered moves of 2, 3 and 4 lines each become one line feed, with spacing bytes 3, 4 and
  // 5.
  const std::string dp2 = "\x1b\x1e\x03\n\x1b\x1e\x09";
  const std::string dp3 = "\x1b\x1e\x04\n\x1b\x1e\x09";
  const std::string dp4 = "\x1b\x1e\x05\n\x1b\x1e\x09";
  // /VA is 0, so nothing stands between the payee's carriage return and the figures. The shorter
  // date takes 37 blanks, which again puts the year in column 53. The empty memo still sends its
  // blanks and carriage return.
  EXPECT_EQ(print(rec("2001", "12", "1", "GAS", "", "5.00")),
            dp3 + sp(39) + "2001\r" + dp2 + sp(37) + "December 1st,  89\r" + dp2 + sp(4) + "GAS\r" +
                sp(44) + "5.00\r" + dp2 + sp(4) + "-- Five & 00/100s --\r" + dp4 + sp(4) + "\r" +
                dp4);
}

}  // namespace
}  // namespace tal
