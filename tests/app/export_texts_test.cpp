// What the fields of a register may hold cannot change what a spreadsheet
// or the journal tools make of the export: the cases as tables. The tools
// themselves read such registers in tests/e2e/export_test.sh.
#include <gtest/gtest.h>

#include "app/export.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

std::string exported(const std::string& record, ExportFormat format) {
  Rig rig;
  rig.load({record});
  rig.t->file.year_text = "2026";
  return export_register(*rig.t, format);
}

// The one row after the header.
std::string csv_row(const std::string& record) {
  std::string out = exported(record, ExportFormat::csv);
  return out.substr(out.find("\r\n") + 2);
}

TEST(ExportTexts, CsvTextCellsThatASpreadsheetWouldComputeBeginWithAQuote) {
  struct Case {
    std::string text, cell;
  };
  const Case cases[] = {
      {"=1+2", "'=1+2"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},  // quoted for the CR as well
      {"=HYPERLINK(\"a\",\"b\")", "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
      {"-", "'-"},
      {"a=1", "a=1"},  // only the first character counts
      {" =1", " =1"},
      {"1-2", "1-2"},
      {"'quoted'", "'quoted'"},
  };
  for (const Case& c : cases) {
    // In each text field it fits: Number, Payee, Memo.
    if (c.text.size() <= 5) {
      EXPECT_EQ(csv_row(rec(c.text, "", "", "x")), c.cell + ",,x,,,,,0.00\r\n") << c.text;
    }
    EXPECT_EQ(csv_row(rec("", "", "", c.text)), ",," + c.cell + ",,,,,0.00\r\n") << c.text;
    if (c.text.size() <= 17) {
      EXPECT_EQ(csv_row(rec("", "", "", "", "", "", c.text)), ",,,,," + c.cell + ",,0.00\r\n")
          << c.text;
    }
  }
  // Category and Mark.
  EXPECT_EQ(csv_row(rec("", "", "", "", "=1")), ",,,'=1,,,,0.00\r\n");
  EXPECT_EQ(csv_row(rec("", "", "", "", "", "", "", "-")), ",,,,,,'-,0.00\r\n");
  // Amounts and balances stay numbers, their minus sign and all.
  EXPECT_EQ(csv_row(rec("101", "1", "2", "x", "", "5.00")), "101,2026-01-02,x,,-5.00,,,-5.00\r\n");
}

TEST(ExportTexts, JournalDescriptionsAndNotesReadAsThemselves) {
  struct Case {
    std::string record;
    std::string first_lines;
  };
  const Case cases[] = {
      // Blanks before what would read as a status or a code.
      {rec("DEP", "3", "1", "  *not cleared"), "2026-03-01 ()   *not cleared\n"},
      {rec("", "3", "1", " !pending"), "2026-03-01 ()  !pending\n"},
      {rec("DM", "3", "1", "   (memo) fee", "", "", "", "X"), "2026-03-01 * ()    (memo) fee\n"},
      {rec("DM", "3", "1", "  plain"), "2026-03-01   plain\n"},
      // Brackets before a digit or "=" would give the transaction a date.
      {rec("101", "3", "1", "x", "", "", "[2026/01/05]"),
       "2026-03-01 (101) x\n    ; [ 2026/01/05]\n"},
      {rec("101", "3", "1", "x", "", "", "a[=2026/13/45]"),
       "2026-03-01 (101) x\n    ; a[ =2026/13/45]\n"},
      {rec("101", "3", "1", "x", "", "", "[x] [1"), "2026-03-01 (101) x\n    ; [x] [ 1\n"},
      // A first word that ends in "::" would be a value to compute.
      {rec("101", "3", "1", "x", "", "", "a:: 1/0"), "2026-03-01 (101) x\n    ; a: : 1/0\n"},
      {rec("101", "3", "1", "x", "", "", "a::::b"), "2026-03-01 (101) x\n    ; a: : : :b\n"},
      // Month and Day as entered are notes too.
      {rec("101", "[1", "]", "x"),
       "2026-01-01 (101) x\n    ; entered as month \"[ 1\" day \"]\"\n"},
  };
  for (const Case& c : cases) {
    std::string out = exported(c.record, ExportFormat::journal);
    EXPECT_EQ(out.substr(0, c.first_lines.size()), c.first_lines) << out;
  }
}

}  // namespace
}  // namespace tal
