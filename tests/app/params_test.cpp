/*
 * Feeds command-line tails to parse_parameters and checks three results: the working parameter
 * block, the stored block and the text on standard error. Expected blocks start from
 * delivered_parameter_block() and get one or two bytes changed, so comparing whole blocks also
 * catches a write to a wrong offset. The later tests print the block through
 * show_parameter_display and look at both the printed lines and the screen cells behind them.
 * State lives in a Rig, so cases that must not influence each other each build a new one.
 */
#include "app/params.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "support/rig.h"

namespace tal {
namespace {

using test::Rig;

// The message field decides how a row is read. When it is nullptr the parse must succeed, and
// offset and value say which byte changes. Otherwise the parse must fail and offset and value are
// not looked at.
struct ParamCase {
  const char* tail;
  Param offset;                 // success: the byte that changes
  int value;                    // its value (signed values as typed)
  const char* message;          // failure: the message without its newline
  // May stay nullptr in a failure row too: "/m3" expects the message line alone, while "/HN:-5"
  // expects the message and then the range line.
  const char* range = nullptr;  // and the line that names the setting's range
};

// Each tail applied to the values as delivered.
constexpr ParamCase kCases[] = {
    {"/vn:5", kParamVN, 5, nullptr},
    {"/VN:5", kParamVN, 5, nullptr},
    {"/Vn:-5", kParamVN, -5, nullptr},
    {"/HN:-5", kParamHN, 0, "INVALID OPTION \"/HN:-5\"", "tal: /HN takes a value from 0 to 127"},
    {"/HN:+5", kParamHN, 0, "INVALID OPTION \"/HN:+5\"", "tal: /HN takes a value from 0 to 127"},
    {"/VN:127", kParamVN, 127, nullptr},
    {"/VN:-127", kParamVN, -127, nullptr},
    {"/VN:128", kParamVN, 0, "INVALID OPTION \"/VN:128\"",
     "tal: /VN takes a value from -127 to 127"},
    {"/VN:-128", kParamVN, 0, "INVALID OPTION \"/VN:-128\"",
     "tal: /VN takes a value from -127 to 127"},
    {"/VN:0127", kParamVN, 127, nullptr},
    {"/VN:-00000000000000000009", kParamVN, -9, nullptr},
    {"/VN:2601", kParamVN, 0, "INVALID OPTION \"/VN:2601\"",
     "tal: /VN takes a value from -127 to 127"},
    {"/VN:99999999999999999999", kParamVN, 0, "INVALID OPTION \"/VN:9999999\"",
     "tal: /VN takes a value from -127 to 127"},
    {"/VN", kParamVN, 0, "INVALID OPTION \"/VN\"", "tal: /VN takes a value from -127 to 127"},
    {"/VN:", kParamVN, 0, "INVALID OPTION \"/VN:\"", "tal: /VN takes a value from -127 to 127"},
    {"/VN=5", kParamVN, 0, "INVALID OPTION \"/VN=5\"", "tal: /VN takes a value from -127 to 127"},
    {"/VN:-", kParamVN, 0, "INVALID OPTION \"/VN:-\"", "tal: /VN takes a value from -127 to 127"},
    {"/VN:--5", kParamVN, 0, "INVALID OPTION \"/VN:--5\"",
     "tal: /VN takes a value from -127 to 127"},
    {"/VN: 5", kParamVN, 0, "INVALID OPTION \"/VN: 5\"", "tal: /VN takes a value from -127 to 127"},
    {"/VN:5X", kParamVN, 5, nullptr},
    {"/VN:5 CHECKS.26", kParamVN, 5, nullptr},
    {"/PS:9", kParamPageSize, 0, "INVALID OPTION \"/PS:9\"",
     "tal: /PS takes a value from 10 to 127"},
    {"/PS:10", kParamPageSize, 10, nullptr},
    {"/PS:127", kParamPageSize, 127, nullptr},
    {"/PS:128", kParamPageSize, 0, "INVALID OPTION \"/PS:128\"",
     "tal: /PS takes a value from 10 to 127"},
    {"/KC:3", kParamKeyCase, 3, nullptr},
    {"/KC:4", kParamKeyCase, 0, "INVALID OPTION \"/KC:4\"", "tal: /KC takes a value from 0 to 3"},
    {"/TC:0", kParamTone, 0, nullptr},
    {"/TC:4", kParamTone, 0, "INVALID OPTION \"/TC:4\"", "tal: /TC takes a value from 0 to 3"},
    {"/LP:1", kParamLargePrint, 1, nullptr},
    {"/LP:2", kParamLargePrint, 0, "INVALID OPTION \"/LP:2\"",
     "tal: /LP takes a value from 0 to 1"},
    {"/HN:0", kParamHN, 0, nullptr},
    {"/HN:105", kParamHN, 105, nullptr},
    {"/VX:127", kParamVX, 127, nullptr},
    {"/M2", kParamDisplayMode, 2, nullptr},
    {"/M2/M1X", kParamDisplayMode, 1, nullptr},
    {"/m3", kParamDisplayMode, 0, "INVALID OPTION \"/m3\""},
    {"/Y4", kParamYearDigits, 4, nullptr},
    {"/Y4/y2", kParamYearDigits, 2, nullptr},
    {"/Y3", kParamYearDigits, 0, "INVALID OPTION \"/Y3\""},
    {"/dp", kParamCheckMoves, 1, nullptr},
    {"/DP/GP", kParamCheckMoves, 0, nullptr},
    {"/SS", kParamPaper, 1, nullptr},
    {"/SS/cf", kParamPaper, 0, nullptr},
    {"/XM", kParamMemo, 0, nullptr},
    {"/XM/IM", kParamMemo, 1, nullptr},
    // Given twice, the later value counts.
    {"/VN:5/vn:-7", kParamVN, -7, nullptr},
    {"/HA:1 /HA:2 /HA:3", kParamHA, 3, nullptr},
    // The message: up to ten characters as typed, blanks included, up to
    // the next "/"; the first invalid parameter is the one reported.
    {"/ZZ:5 /VN:3", kParamVN, 0, "INVALID OPTION \"/ZZ:5 \""},
    {"/ABCDEFGHIJKLM", kParamVN, 0, "INVALID OPTION \"/ABCDEFGHIJ\""},
    {"/ABCDEFGHIJ", kParamVN, 0, "INVALID OPTION \"/ABCDEFGHIJ\""},
    {"/ABCDEFGHI", kParamVN, 0, "INVALID OPTION \"/ABCDEFGHI\""},
    {"/zz:5/M3", kParamVN, 0, "INVALID OPTION \"/zz:5\""},
    {"/VN:5/M3", kParamVN, 0, "INVALID OPTION \"/M3\""},
    {"/", kParamVN, 0, "INVALID OPTION \"/\""},
    {"/V", kParamVN, 0, "INVALID OPTION \"/V\""},
    {"/VN:5/", kParamVN, 0, "INVALID OPTION \"/\""},
    {"/VN:5//TC:1", kParamVN, 0, "INVALID OPTION \"/\""},
};

// Runs each row of the table on its own machine and splits into a success and a failure branch.
TEST(Parameters, EachCaseGivesItsValueOrItsMessage) {
  for (const ParamCase& c : kCases) {
    // A new Rig per row, because parsed values stay in the working block and would show up in the
    // next row's comparison.
    Rig rig;
    Tal& t = *rig.t;
    bool ok = parse_parameters(t, c.tail);
    if (c.message == nullptr) {
      EXPECT_TRUE(ok) << c.tail;
      EXPECT_EQ(rig.m.stderr_text, "") << c.tail;
      // Some rows set a byte to the value it already has, such as "/SS/cf" ending at 0; for those
      // the expected block equals the delivered one.
      ParameterBlock expected = delivered_parameter_block();
      // Negative values are stored as two's complement in one byte: -5 becomes 251, and -127
      // becomes 129.
      expected[c.offset] = static_cast<uint8_t>(c.value);
      EXPECT_EQ(t.params.working, expected) << c.tail;
    } else {
      // The working block is not compared here, since parameters ahead of the bad one have already
      // taken effect: "/VN:5/M3" fails on "/M3" after VN was accepted.
      EXPECT_FALSE(ok) << c.tail;
      // The comparison is exact, so a second complaint about a later parameter in the same tail
      // would fail the row.
      EXPECT_EQ(rig.m.stderr_text,
                std::string(c.message) + "\n" + (c.range ? std::string(c.range) + "\n" : ""))
          << c.tail;
    }
    // Nothing reaches the stored copy.
    EXPECT_EQ(t.params.stored, delivered_parameter_block()) << c.tail;
  }
}

// Gives each of the thirteen layout settings a value and checks that it lands in its own byte and
// in no other.
TEST(Parameters, EveryLayoutParameterReachesItsByte) {
  const std::pair<const char*, Param> layout[] = {
      {"VN", kParamVN}, {"HN", kParamHN}, {"VY", kParamVY}, {"HY", kParamHY}, {"VP", kParamVP},
      {"HP", kParamHP}, {"VA", kParamVA}, {"HA", kParamHA}, {"VD", kParamVD}, {"HD", kParamHD},
      {"VM", kParamVM}, {"HM", kParamHM}, {"VX", kParamVX}};
  for (auto [name, offset] : layout) {
    // The first letter of the name stands for the range: names with V accept a sign, names with H
    // do not.
    bool vertical = name[0] == 'V';
    Rig rig;
    // The test values differ from all the delivered ones, so a parameter that was accepted but not
    // stored cannot pass.
    std::string tail = std::string("/") + name + (vertical ? ":-17" : ":117");
    ASSERT_TRUE(parse_parameters(*rig.t, tail)) << tail;
    ParameterBlock expected = delivered_parameter_block();
    // -17 is kept as the byte 239, while 117 is below 128 and has the same byte whether read as
    // signed or unsigned.
    expected[offset] = vertical ? static_cast<uint8_t>(-17) : 117;
    EXPECT_EQ(rig.t->params.working, expected) << tail;
    // Reads the byte back through the signed reader: 239 must return as -17, and 117 must stay
    // 117.
    EXPECT_EQ(param_signed(*rig.t, offset), vertical ? -17 : 117) << tail;
    // A horizontal value takes no sign.
    if (!vertical) {
      // The same Rig can be used again because this is the last check of the round and looks at
      // the return value alone.
      EXPECT_FALSE(parse_parameters(*rig.t, std::string("/") + name + ":-1"));
    }
  }
}

// Parsing goes from left to right and stops at the first bad parameter without undoing earlier
// ones. The caller must therefore act on the false result, because the working block may already
// be half changed.
TEST(Parameters, AValidParameterBeforeAnInvalidOneChangesOnlyTheWorkingCopy) {
  Rig rig;
  Tal& t = *rig.t;
  EXPECT_FALSE(parse_parameters(t, "/VN:9 /QQ"));
  // The 9 given before the failure is still in the working block.
  EXPECT_EQ(param(t, kParamVN), 9);
  EXPECT_EQ(t.params.stored, delivered_parameter_block());
  EXPECT_EQ(rig.m.stderr_text, "INVALID OPTION \"/QQ\"\n");
}

// The cursor choice goes to t.screen and not into the parameter block, so it cannot reach the
// settings file with the block.
TEST(Parameters, BlockCursorIsForThisRunOnly) {
  for (bool mono : {false, true}) {
    Rig rig;
    Tal& t = *rig.t;
    // Set ahead of parse_parameters, because the shape for /vc depends on the kind of screen and
    // is checked straight after the parse.
    t.screen.monochrome = mono;
    ASSERT_TRUE(parse_parameters(t, "/vc/VN:5"));
    EXPECT_EQ(t.screen.menu_shape, mono ? 0x000D : 0x0007);
    // VN is the one byte that may differ; a trace of /vc anywhere in the block would fail the
    // comparison.
    ParameterBlock expected = delivered_parameter_block();
    expected[kParamVN] = 5;
    EXPECT_EQ(t.params.working, expected);
  }
  // The counter-check: a tail without /vc leaves the menu cursor hidden.
  Rig rig;
  ASSERT_TRUE(parse_parameters(*rig.t, "/VN:5"));
  EXPECT_EQ(rig.t->screen.menu_shape, pc::kShapeHidden);
}

// The readers take the whole tail and the index of the "/" that starts the parameter. They return
// the index of the last digit, from which a caller can tell where the value ended.
TEST(Parameters, ValueReadersGiveThePositionOfTheLastDigit) {
  // Counting from 0, the sign stands at 4 and the digits 0127 at 5 to 8, so last is 8 and the X at
  // 9 is not part of the value. The leading zero does not change the result, -127.
  ValueRead v = read_signed_value("/VN:-0127X", 0);
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(v.value, -127);
  EXPECT_EQ(v.last, 8u);
  // Starts at index 1, past the X. The digit 7 stands at index 5, which shows that last counts
  // from the start of the text and not from the "/".
  v = read_unsigned_value("X/HN:7/", 1);
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(v.value, 7);
  EXPECT_EQ(v.last, 5u);
  // The unsigned reader refuses the sign itself, before any range could matter.
  EXPECT_FALSE(read_unsigned_value("/HN:-7", 0).ok);
}

// Pins the block's layout twice: the delivered bytes at their raw offsets, then the Param names
// against those offsets. Settings files hold the block byte for byte, so moving an offset would
// change the meaning of files already written.
TEST(ParameterBlock, DeliveredValuesStandAtTheirOffsets) {
  // Offset and value of every byte that is not 0 as delivered.
  const std::pair<int, uint8_t> bytes[] = {
      {33, 0x84}, {34, 0x03},                                                 // capacity 900
      {38, 7},    {39, 1},    {41, 3}, {42, 1},  {44, 2}, {46, 1}, {47, 58},  // colours, options
      {48, 3},    {49, 40},   {50, 2}, {51, 53}, {52, 2}, {53, 5}, {54, 0},   // check layout
      {55, 45},   {56, 2},    {57, 5}, {58, 4},  {59, 5}, {60, 4}};
  // The braces set all bytes to 0, so a delivered byte that is not 0 and not in the table makes
  // the comparison fail. The capacity takes two bytes, low byte first: 0x84 + 3 * 256 = 900.
  ParameterBlock expected{};
  for (auto [offset, value] : bytes) expected[offset] = value;
  EXPECT_EQ(delivered_parameter_block(), expected);
  // Offsets 36 and 37 have no name here, so the numbers do not simply run on from one name to the
  // next.
  const std::pair<Param, int> names[] = {
      {kParamCapacity, 33},    {kParamLargePrint, 35}, {kParamForeground, 38},
      {kParamBackground, 39},  {kParamKeyCase, 40},    {kParamTone, 41},
      {kParamDisplayMode, 42}, {kParamCheckMoves, 43}, {kParamYearDigits, 44},
      {kParamPaper, 45},       {kParamMemo, 46},       {kParamPageSize, 47},
      {kParamVN, 48},          {kParamHN, 49},         {kParamVY, 50},
      {kParamHY, 51},          {kParamVP, 52},         {kParamHP, 53},
      {kParamVA, 54},          {kParamHA, 55},         {kParamVD, 56},
      {kParamHD, 57},          {kParamVM, 58},         {kParamHM, 59},
      {kParamVX, 60}};
  for (auto [name, offset] : names) EXPECT_EQ(static_cast<int>(name), offset);
}

// --- Parameter display -------------------------------------------------

// A line of text from pieces placed at columns.
std::string line(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  // Pieces must come in rising column order and must not overlap.
  std::string s;
  for (auto [col, text] : pieces) {
    // Pads with blanks up to the column: "/VN:3" from column 7 ends at length 12, and a next piece
    // at 17 adds five blanks. If the text were already longer than the column, resize would cut it
    // instead.
    s.resize(static_cast<size_t>(col), ' ');
    s += text;
  }
  return s;
}

// Holds a machine for the tests that look at one screen, and the helpers that turn printed output
// into lines and build the lines to expect.
struct Display : ::testing::Test {
  Rig rig;
  // Refers into rig, so it has to be declared after it; members are initialised in the order of
  // their declaration.
  Tal& t = *rig.t;

  // The lines printed on a machine, without their newlines.
  static std::vector<std::string> printed(const pc::HeadlessMachine& m) {
    std::vector<std::string> lines;
    // A view of the machine's own text: cutting lines off its front copies nothing and leaves
    // stdout_text whole.
    std::string_view out = m.stdout_text;
    while (!out.empty()) {
      size_t nl = out.find('\n');
      EXPECT_NE(nl, std::string_view::npos) << "last line without newline";
      // Needed to end the loop. With npos, nl + 1 would wrap round to 0, nothing would be removed
      // and the loop would run for ever.
      if (nl == std::string_view::npos) break;
      // Two newlines in a row give an empty string here, which keeps the list index equal to the
      // screen row.
      lines.emplace_back(out.substr(0, nl));
      out.remove_prefix(nl + 1);
    }
    return lines;
  }

  // The 24 lines of the display, given the rows that carry values.
  static std::vector<std::string> expected(const std::string& row10, const std::string& row12,
                                           const std::string& row14, const std::string& row15,
                                           const std::string& row16, const std::string& row17,
                                           const std::string& row19) {
    // The position in this list is the screen row, so row10 has to stay at index 10. Removing or
    // adding an empty string would shift all the rows after it.
    return {"",
            "",
            "",
            line({{4, "The KESTREL CHECKBOOK Program"}, {66, "Version 1A"}}),
            line({{66, "   9-25-89"}}),
            line({{4, "TAL command line formats:"}}),
            line({{7, "\"TAL\" to produce this information"}}),
            line({{7, "\"TAL <FILE NAME>\" to run TAL"}}),
            line({{7, "\"TAL <FILE NAME> <PARAMETERS>\" to run TAL with new parameters"}}),
            "",
            row10,
            "",
            row12,
            "",
            row14,
            row15,
            row16,
            row17,
            "",
            row19,
            "",
            "",
            "",
            "TAL PARAMETER DISPLAY"};
  }
};

// The rows that carry values, for the values as delivered and for values
// changed on the command line.
TEST_F(Display, ShowsTheValuesInForce) {
  // The expected text of one display, split into the parts that depend on the parameters; the
  // fixed labels are added where the lines are compared.
  struct Case {
    const char* tail;     // nullptr: the values as delivered
    const char* entry;    // row 10, after "Current data entry parameters:  "
    const char* listing;  // row 12, after "... register printing parameters:  "
    const char* check;    // row 14, after "Current check printing parameters:  "
    std::array<const char*, 6> vertical, horizontal;  // rows 15 and 16, from column 7
    const char* vx;                                   // row 17
    const char* large_print;                          // row 19
  };
  // The second case changes the entry, printing and large print settings together with some of the
  // layout. Settings missing from its tail, such as HP and HA, must still show their delivered 5
  // and 45.
  const Case cases[] = {
      {nullptr,
       "/KC:0   /TC:3   /M1",
       "/CF  /IM  /PS:58",
       "/GP  /Y2",
       {"/VN:3", "/VY:2", "/VP:2", "/VA:0", "/VD:2", "/VM:4"},
       {"/HN:40", "/HY:53", "/HP:5", "/HA:45", "/HD:5", "/HM:5"},
       "/VX:4",
       "NO LARGE PRINT DISPLAY OPTION"},
      {"/HN:105/PS:100/VN:-127/VM:-5/VX:127/SS/XM/DP/Y4/M2/LP:1/KC:3/TC:0/HY:0",
       "/KC:3   /TC:0   /M2",
       "/SS  /XM  /PS:100",
       "/DP  /Y4",
       {"/VN:-127", "/VY:2", "/VP:2", "/VA:0", "/VD:2", "/VM:-5"},
       {"/HN:105", "/HY:0", "/HP:5", "/HA:45", "/HD:5", "/HM:5"},
       "/VX:127",
       "LARGE PRINT DISPLAY OPTION INCLUDED"},
  };
  // Six values ten columns apart from column 7.
  auto six = [](const std::array<const char*, 6>& v) {
    return line({{7, v[0]}, {17, v[1]}, {27, v[2]}, {37, v[3]}, {47, v[4]}, {57, v[5]}});
  };
  for (const Case& c : cases) {
    // Adds the tail to the message of a failure in this round, also when it is raised inside
    // printed().
    SCOPED_TRACE(c.tail ? c.tail : "as delivered");
    // Used in place of the fixture's rig, so that the second case starts from delivered values and
    // with no output.
    Rig fresh;
    if (c.tail != nullptr) {
      ASSERT_TRUE(parse_parameters(*fresh.t, c.tail));
    }
    show_parameter_display(*fresh.t);
    // The second column of each pair is where its label ends: the data entry label is 32
    // characters long from column 4, so the values start at 36.
    EXPECT_EQ(
        printed(fresh.m),
        expected(line({{4, "Current data entry parameters:  "}, {36, c.entry}}),
                 line({{4, "Current check register printing parameters:  "}, {49, c.listing}}),
                 line({{4, "Current check printing parameters:  "}, {40, c.check}}),
                 six(c.vertical), six(c.horizontal), line({{7, c.vx}}),
                 line({{4, c.large_print}})));
    EXPECT_EQ(fresh.m.stderr_text, "");
  }
}

// The printed lines cannot tell a written blank from a cell that was left alone, so this test
// looks at the cells.
TEST_F(Display, WritesCharactersOnlyOnAClearedScreen) {
  show_parameter_display(t);
  // Characters only, on a screen cleared to 00h with attribute 07h; the
  // items' blanks are written cells.
  EXPECT_EQ(rig.cell(0, 0), (pc::Cell{0x00, 0x07}));
  EXPECT_EQ(rig.cell(3, 40), (pc::Cell{0x00, 0x07}));
  // The values of row 10 start at column 36 and "/KC:0" fills 36 to 40, so column 41 is the first
  // of the written blanks.
  EXPECT_EQ(rig.cell(10, 41), (pc::Cell{' ', 0x07}));
  // "/M1" fills columns 52 to 54 and is followed by two written blanks. Column 57 is the first
  // cell left at 00h, and the printed line shows none of these.
  EXPECT_EQ(rig.cell(10, 56), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(rig.cell(10, 57), (pc::Cell{0x00, 0x07}));
  EXPECT_EQ(rig.cell(17, 16), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(rig.cell(17, 17), (pc::Cell{0x00, 0x07}));
  EXPECT_EQ(rig.row(23, 0, 21), "TAL PARAMETER DISPLAY");
  // The cursor ends on the first character of the last text line.
  EXPECT_EQ(rig.m.cursor_row, 23);
  EXPECT_EQ(rig.m.cursor_col, 0);
  EXPECT_EQ(rig.m.stderr_text, "");
}

TEST_F(Display, AnyNonZeroLargePrintValueCountsAsOn) {
  // Written straight into the block because /LP accepts 0 and 1 only. The value 0x80 would be
  // negative as a signed byte, so a test for 1 or for greater than 0 would miss it.
  t.params.working[kParamLargePrint] = 0x80;
  show_parameter_display(t);
  EXPECT_EQ(rig.row(19, 4, 35), "LARGE PRINT DISPLAY OPTION INCLUDED");
}

TEST(ScreenText, DropsTrailingBlanksAndEmptyRowsAtTheEnd) {
  // All characters start as 00h, as on a cleared screen; screen_text has to treat them like
  // blanks.
  pc::ScreenBuffer cells{};
  EXPECT_EQ(screen_text(cells), "");
  auto put = [&cells](int row, int col, std::string_view s) {
    // Changes the character and leaves the attribute; col is the lambda's own copy and moves along
    // with the text.
    for (char c : s) cells[row * pc::kCols + col++].ch = static_cast<uint8_t>(c);
  };
  put(0, 2, "A");
  put(2, 0, "B   ");
  put(2, 10, "C");
  put(3, 0, "    ");
  cells[24 * pc::kCols + 79].ch = ' ';
  // Row 1 stays as an empty line because row 2 has text below it. In row 2 the untouched cells
  // between B and C come out as blanks, nine in all. Row 3 and the last row hold nothing but
  // blanks and are dropped.
  EXPECT_EQ(screen_text(cells), "  A\n\nB         C\n");
  put(24, 79, "Z");
  std::string text = screen_text(cells);
  // One character in the last cell brings back all the rows. The last line is 79 blanks, the Z and
  // the newline, 81 characters.
  EXPECT_EQ(text.substr(text.size() - 81), std::string(79, ' ') + "Z\n");
}

}  // namespace
}  // namespace tal
