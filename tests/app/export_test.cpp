/*
 * Checks the export of a check register as CSV and as a journal of dated entries, byte for byte.
 * Tests of the text load records straight into a rig and call export_register, giving the year
 * separately because a record holds month and day alone. The ExportRun tests put files on a memory
 * disk and call run_export, which adds the command words, the reading of the file, the messages
 * and the exit status. There a fresh rig serves each run while the disk carries over, so its files
 * can be compared afterwards.
 */
#include "app/export.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "pc/cp437.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

std::string exported(const std::vector<std::string>& records, ExportFormat format,
                     std::string year = "2026") {
  Rig rig;
  rig.load(records);
  rig.t->file.year_text = year;
  return export_register(*rig.t, format);
}

// Used for both formats. The third record has month "13", no day and blanks after the payee; the
// last has no amount.
const std::vector<std::string> kRegister = {
    rec("DEP", "1", "2", "Salary, January", "SAL", "2500.00", "", "X"),
    rec("101", "1", "3", "Rent; flat", "rnt", "950.00", "for Jan", "X"),
    rec("102", "13", "", "Grocer   ", "", ".99", "", "P"),
    rec("CM", "2", "1", "Refund \"A\"", "A B", "5.00"),
    rec("DM", "2", "3", "Bank fee", "FEE", "1554.01", "", "W"),
    rec("103", "2", "4", "Void"),
};

TEST(Export, CsvRowsCarrySignedAmountsAndTheRunningBalance) {
  // The kind gives the sign: 2500.00 less 950.00 is 1550.00, less 0.99 is 1549.01, plus 5.00 is
  // 1554.01, and the bank fee brings it to 0.00. The void check has an empty amount cell, not
  // 0.00, and repeats the balance.
  EXPECT_EQ(exported(kRegister, ExportFormat::csv),
            "number,date,payee,category,amount,memo,mark,balance\r\n"
            "DEP,2026-01-02,\"Salary, January\",SAL,2500.00,,X,2500.00\r\n"
            "101,2026-01-03,Rent; flat,rnt,-950.00,for Jan,X,1550.00\r\n"
            "102,,Grocer,,-0.99,,P,1549.01\r\n"
            "CM,2026-02-01,\"Refund \"\"A\"\"\",A B,5.00,,,1554.01\r\n"
            "DM,2026-02-03,Bank fee,FEE,-1554.01,,W,0.00\r\n"
            "103,2026-02-04,Void,,,,,0.00\r\n");
}

TEST(Export, CsvQuotesOnlyTheCellsThatNeedIt) {
  struct Case {
    std::string payee;
    std::string cell;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"bare\nnewline", "\"bare\nnewline\""},
      {"kept; (as) is", "kept; (as) is"},
      {"  inner  blanks  ", "  inner  blanks"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = exported({rec("", "", "", c.payee)}, ExportFormat::csv);
    // Cuts after the first line end, that of the header; line ends inside a quoted payee come
    // later and stay in the row. Number and date are empty, so the payee follows two commas.
    std::string row = out.substr(out.find("\r\n") + 2);
    EXPECT_EQ(row, ",," + c.cell + ",,,,,0.00\r\n") << c.payee;
  }
}

TEST(Export, DatesAreTheRegisterYearsOwn) {
  struct Case {
    std::string year, month, day, date;
  };
  // A date the year does not have leaves the cell empty instead of moving to a near day. 2/29
  // passes for 2024 and 2000 but not for 1900, a century year that 400 does not divide. A leading
  // zero is accepted, as in "05", while a letter or a blank beside the digit, "1a" or " 1", spoils
  // the date.
  const Case cases[] = {
      {"2026", "1", "2", "2026-01-02"},
      {"2026", "05", "07", "2026-05-07"},
      {"2026", "12", "31", "2026-12-31"},
      {"2026", "13", "1", ""},
      {"2026", "0", "5", ""},
      {"2026", "2", "0", ""},
      {"2026", "", "", ""},
      {"2026", "4", "", ""},
      {"2026", "2", "30", ""},
      {"2026", "2", "29", ""},
      {"2024", "2", "29", "2024-02-29"},
      {"2000", "2", "29", "2000-02-29"},
      {"1900", "2", "29", ""},
      {"2026", "4", "31", ""},
      {"2026", "1a", "1", ""},
      {"2026", " 1", "1", ""},
  };
  for (const Case& c : cases) {
    std::string out = exported({rec("101", c.month, c.day)}, ExportFormat::csv, c.year);
    std::string row = out.substr(out.find("\r\n") + 2);
    EXPECT_EQ(row, "101," + c.date + ",,,,,,0.00\r\n") << c.year << " " << c.month << "/" << c.day;
  }
}

TEST(Export, JournalPostsEachRecordAgainstTheCheckingAccount) {
  // The category's side carries the amount with the sign turned: the deposit of 2500.00 is
  // $-2500.00 of income, the check of 950.00 is $950.00 of expenses. Mark X becomes "*", while P
  // and W become comment lines. The check with month "13" takes the date of the record before it,
  // 2026-01-03, and keeps what was entered in a comment. A ";" in the payee turns into ",", since
  // it could be read as the start of a comment.
  EXPECT_EQ(exported(kRegister, ExportFormat::journal),
            "2026-01-02 * Salary, January\n"
            "    income:SAL  $-2500.00\n"
            "    assets:checking\n\n"
            "2026-01-03 * (101) Rent, flat\n"
            "    ; for Jan\n"
            "    expenses:RNT  $950.00\n"
            "    assets:checking\n\n"
            "2026-01-03 (102) Grocer\n"
            "    ; entered as month \"13\" day \"\"\n"
            "    ; mark: P\n"
            "    expenses:uncategorized  $0.99\n"
            "    assets:checking\n\n"
            "2026-02-01 Refund \"A\"\n"
            "    income:A_B  $-5.00\n"
            "    assets:checking\n\n"
            "2026-02-03 Bank fee\n"
            "    ; mark: W\n"
            "    expenses:FEE  $1554.01\n"
            "    assets:checking\n\n"
            "2026-02-04 (103) Void\n"
            "    expenses:uncategorized  $0.00\n"
            "    assets:checking\n\n");
}

TEST(Export, JournalNamesAccountsAndPostsTheOpeningToEquity) {
  Rig rig;
  rig.load(
      {rec("DEP", "1", "1", "Balance forward", "", "1842.33", "From 2025", "X"),
       rec("DEP", "1", "2", "Pay", "inc", "100.00"), rec("101", "1", "3", "Power", "UTL", "42.00"),
       rec("102", "1", "4", "Fuel", "CAR", "30.00"), rec("103", "1", "5", "Odd", "ODD", "1.00"),
       rec("104", "1", "6", "Rent", "RNT", "9.00")});
  rig.t->file.year_text = "2026";
  // Runs of blanks shrink to one and those around "::" go, so CAR gives the account Car:Fuel and
  // oil. The codes are found whatever their case: the record's "inc" takes the name of INC.
  const CategoryNames names = parse_category_names(
      "UTL Utilities\nINC Salary\nCAR  Car :: Fuel  and  oil \nODD ::\nRNT Rent\t; x\n",
      pc::kCp437ToUnicode);
  const std::string out = export_register(*rig.t, ExportFormat::journal, names);
  // Returns the first posting line after the description, without its indent: the 5 steps over the
  // line end and four blanks. The description must occur in the export, and its first occurrence
  // must be in the entry wanted, so a payee that also stands in an earlier entry would give the
  // wrong line.
  auto posting = [&out](std::string_view description) {
    size_t line = out.find("\n    ", out.find(description)) + 5;
    while (out[line] == ';') line = out.find("\n    ", line) + 5;  // a comment
    return out.substr(line, out.find('\n', line) - line);
  };
  EXPECT_EQ(posting("Balance forward"), "equity:opening balances  $-1842.33");
  EXPECT_EQ(posting("Pay"), "income:Salary  $-100.00");
  EXPECT_EQ(posting("Power"), "expenses:Utilities  $42.00");
  EXPECT_EQ(posting("Fuel"), "expenses:Car:Fuel and oil  $30.00");
  EXPECT_EQ(posting("Odd"), "expenses:ODD  $1.00");  // a name of no text: the code
  EXPECT_EQ(posting("Rent"), "expenses:Rent , x  $9.00");
  // A record carried from last year is part of the opening too.
  rig.load({rec("DEP", "1", "1", "Balance forward", "", "10.00", "From 2025", "X"),
            rec("1356", "1", "1", "Bank", "MTG", "45.20", "from 12/28/25"),
            rec("1357", "1", "1", "Bank", "MTG", "1.00", "from 12/28/24")});
  const std::string carried = export_register(*rig.t, ExportFormat::journal);
  // The date in the memo decides: 12/28/25 lies in the year before the register's, so the check
  // goes to equity in spite of its category MTG. The amount keeps the sign of a payment, $45.20.
  EXPECT_NE(carried.find("2026-01-01 (1356) Bank\n    ; from 12/28/25\n"
                         "    equity:opening balances  $45.20\n"),
            std::string::npos)
      << carried;
  // One of two years before is no record of last year's.
  EXPECT_NE(carried.find("(1357) Bank\n    ; from 12/28/24\n    expenses:MTG  $1.00\n"),
            std::string::npos)
      << carried;
  // A Balance forward below zero is a debit memo: still the opening.
  rig.load({rec("DM", "1", "1", "Balance forward", "", "5.00", "From 2025", "X")});
  EXPECT_EQ(export_register(*rig.t, ExportFormat::journal),
            "2026-01-01 * Balance forward\n"
            "    ; From 2025\n"
            "    equity:opening balances  $5.00\n"
            "    assets:checking\n\n");
}

TEST(Export, JournalTextsCannotChangeWhatTheToolsRead) {
  struct Case {
    std::string record;
    std::string first_lines;
  };
  // A record without a check number gets an empty code "()" when its payee begins with "*", "!" or
  // "(", so that the sign is read as text. In "(104) *star" the number already stands between.
  // Brackets inside the number would end the code early and become "_": "1)(" is written as (1__).
  const Case cases[] = {
      // A description that would read as a status or a code.
      {rec("DEP", "3", "1", "*not cleared"), "2026-03-01 () *not cleared\n"},
      {rec("", "3", "1", "!pending"), "2026-03-01 () !pending\n"},
      {rec("DM", "3", "1", "(memo) fee"), "2026-03-01 () (memo) fee\n"},
      {rec("104", "3", "1", "*star"), "2026-03-01 (104) *star\n"},
      // An undated first record takes January 1st.
      {rec("105", "", "9", "Early"),
       "2026-01-01 (105) Early\n    ; entered as month \"\" day \"9\"\n"},
      // No description at all.
      {rec("106", "3", "1"), "2026-03-01 (106)\n"},
      // Line ends of a damaged record stay on one line.
      {rec("107", "3", "1", "a\r\nb", "", "", "m\nn"), "2026-03-01 (107) a  b\n    ; m n\n"},
      {rec("1)(", "3", "1", "x"), "2026-03-01 (1__) x\n"},
  };
  for (const Case& c : cases) {
    std::string out = exported({c.record}, ExportFormat::journal);
    EXPECT_EQ(out.substr(0, c.first_lines.size()), c.first_lines) << out;
  }
  // Categories: folded as the category totals compare them; blanks and
  // the sub-account separator kept out of the name.
  struct Account {
    std::string category, account;
  };
  const Account accounts[] = {
      {"abc", "expenses:ABC"}, {"A B", "expenses:A_B"},        {" A", "expenses:_A"},
      {"a:b", "expenses:A_B"}, {"", "expenses:uncategorized"}, {"1;2", "expenses:1;2"},
  };
  for (const Account& a : accounts) {
    std::string out =
        exported({rec("101", "3", "1", "x", a.category, "1.00")}, ExportFormat::journal);
    // The indent and the two blanks before the amount are part of the search, so an account name
    // that is longer or shorter does not match.
    EXPECT_NE(out.find("\n    " + a.account + "  $1.00\n"), std::string::npos) << out;
  }
}

TEST(Export, AnOddAmountIsTheValueTheBalancesGiveIt) {
  struct Case {
    std::string amount, value;
  };
  // The digits are read as cents and the point is passed over, so "1.5" is 15 cents and ten nines
  // are 99999999.99. The bytes 1 and 0 are worth the same as the digits "1" and "0" and make 10
  // cents; the length 2 is given because a C string would end at the zero byte. A zero amount
  // shows no minus.
  const Case cases[] = {
      {"12.3x", "-12.38"},  // "x" counts as its low four bits, 8: 1238 cents
      {"1.5", "-0.15"},     // the decimals are the last two digits
      {"5", "-0.05"},
      {"0.00", "0.00"},
      {"9999999999", "-99999999.99"},
      {std::string("\x01\x00", 2), "-0.10"},
  };
  for (const Case& c : cases) {
    std::string out = exported({rec("101", "1", "1", "x", "", c.amount)}, ExportFormat::csv);
    EXPECT_EQ(out.substr(out.find("\r\n") + 2),
              "101,2026-01-01,x,," + c.value + ",,," + c.value + "\r\n")
        << c.amount;
  }
}

TEST(Export, AnEmptyRegisterIsJustTheHeader) {
  EXPECT_EQ(exported({}, ExportFormat::csv),
            "number,date,payee,category,amount,memo,mark,balance\r\n");
  EXPECT_EQ(exported({}, ExportFormat::journal), "");
}

class ExportRun : public test::MemoryDiskTest {
 protected:
  int run(const std::vector<std::string>& words) {
    rig = std::make_unique<Rig>(disk_);
    return run_export(*rig->t, words);
  }
  std::unique_ptr<Rig> rig;
};

// A register that holds impossible dates exports as before, and each such
// record is named on standard error with where it went; a record without
// a date is none.
TEST_F(ExportRun, EachRecordWithAnImpossibleDateIsNamed) {
  write("CHECKS.26", rec("101", "1", "5", "Water") + rec("DEP", "", "", "Cash") +
                         rec("102", "2", "30", "Rent") + rec("DM", "13", "1") +
                         rec("", "4", "", "Fee") + rec("103", "12", "31", "Gas"));
  // Records count from 1, and the brackets hold what the record has of number and payee. Record 2
  // has neither month nor day and is passed in silence; record 5 has a month but no day, which
  // counts as impossible.
  const std::string named[] = {"record 3 (102 Rent) has no date of 2026: month \"2\" day \"30\"",
                               "record 4 (DM) has no date of 2026: month \"13\" day \"1\"",
                               "record 5 (Fee) has no date of 2026: month \"4\" day \"\""};
  for (const char* format : {"csv", "journal"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(run({format, "CHECKS.26"}), 0);
    const std::string where = std::string(format) == "csv"
                                  ? "; its date is left empty\n"
                                  : "; it stands under the date of the record before it\n";
    EXPECT_EQ(rig->m.stderr_text,
              "tal: " + named[0] + where + "tal: " + named[1] + where + "tal: " + named[2] + where);
    EXPECT_NE(rig->m.stdout_text.find("Rent"), std::string::npos);
  }
}

TEST_F(ExportRun, WritesTheFileAndChangesNothing) {
  const std::string bytes = kRegister[0] + kRegister[1];
  write("CHECKS.26", bytes);
  disk_->change_mode(path("CHECKS.26"), 0444);  // a year put away read-only
  // Another program holding the register does not stop an export.
  pc::FileHandle held = -1;
  ASSERT_EQ(disk_->open(path("CHECKS.26"), pc::FileAccess::read, held), 0);
  ASSERT_EQ(disk_->lock(held), 0);
  EXPECT_EQ(run({"csv", "checks.26"}), 1);  // the name is as typed: case counts
  EXPECT_EQ(rig->m.stderr_text, "CHECK REGISTER FILE NOT FOUND: checks.26\n");
  EXPECT_EQ(run({"csv", "CHECKS.26"}), 0);
  EXPECT_EQ(rig->m.stderr_text, "");
  // The file's export must equal that of the same two records loaded in memory, so neither the
  // read-only mode nor the lock held above may change a byte.
  EXPECT_EQ(rig->m.stdout_text, exported({kRegister[0], kRegister[1]}, ExportFormat::csv));
  EXPECT_EQ(rig->t->file.fd, -1);
  EXPECT_EQ(run({"journal", "CHECKS.26"}), 0);
  EXPECT_TRUE(rig->m.stdout_text.starts_with("2026-01-02 * Salary"));
  disk_->close(held);
  EXPECT_EQ(read("CHECKS.26"), bytes);
  EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
}

TEST_F(ExportRun, RefusalsHaveTheStartUpMessagesAndStatus) {
  write("FULL.26", std::string(901 * kRecordSize, 'x'));
  // Nine hundred records of kLineEnd characters and a line end fill the register to its limit, and
  // "more" behind the Ctrl-Z is not counted as another. FULL.26 has one record too many and is
  // refused.
  std::string big;
  for (int i = 0; i < 900; ++i) big += std::string(kLineEnd, 'x') + "\r\n";
  write("BIG.26", big + "\x1a" + "more");
  disk_->put_folder(path("DIR.26"));
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string message;
  };
  // Status 2 is for words that cannot be right as typed, 1 for a file that fails when it is looked
  // for or read. The extension is checked before the file is sought: A.TXT does not exist either,
  // yet the message is about its extension.
  const Case cases[] = {
      {{"xml", "A.26"}, 2, "tal: use tal --export csv|journal FILE\n"},
      {{"csv"}, 2, "tal: use tal --export csv|journal FILE\n"},
      {{}, 2, "tal: use tal --export csv|journal FILE\n"},
      {{"csv", "A.26", "B.26"}, 2, "tal: use tal --export csv|journal FILE\n"},
      {{"csv", ""}, 2, "CHECK REGISTER FILE NOT SPECIFIED\n"},
      {{"csv", "A.TXT"}, 2, "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n"},
      {{"csv", "A.26"}, 1, "CHECK REGISTER FILE NOT FOUND: A.26\n"},
      {{"csv", "NO/A.26"}, 1, "CHECK REGISTER FILE NOT FOUND: NO/A.26\n"},
      {{"csv", "DIR.26"}, 1, "CHECK REGISTER FILE IS NOT A REGULAR FILE: DIR.26\n"},
      {{"csv", "FULL.26"}, 1, "CHECK REGISTER FILE HOLDS MORE THAN 900 RECORDS: FULL.26\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.words), c.status) << c.message;
    EXPECT_EQ(rig->m.stderr_text, c.message);
    EXPECT_EQ(rig->m.stdout_text, "") << c.message;
  }
  EXPECT_EQ(run({"csv", "BIG.26"}), 0);  // a Ctrl-Z ends the data
  EXPECT_EQ(names(), (std::set<std::string>{"BIG.26", "DIR.26", "FULL.26"}));
}

TEST_F(ExportRun, FailedReadsAreToldAndWriteNothing) {
  write("CHECKS.26", kRegister[0]);
  struct Case {
    pc::FileCall call;
    int error;
    std::string message;
  };
  const Case cases[] = {
      {pc::FileCall::open, EACCES,
       "CANNOT OPEN CHECK REGISTER FILE CHECKS.26 FOR READING: Permission denied\n"},
      {pc::FileCall::read, EIO, "DISK I/O ERROR\n"},
  };
  for (const Case& c : cases) {
    rig = std::make_unique<Rig>(disk_);
    // The disk outlives the rig, so the fault of the case before is removed first; otherwise the
    // failing open would hide the failing read.
    disk_->faults.clear();
    disk_->fail(c.call, c.error);
    EXPECT_EQ(run_export(*rig->t, {"journal", "CHECKS.26"}), 1);
    EXPECT_EQ(rig->m.stderr_text, c.message);
    EXPECT_EQ(rig->m.stdout_text, "");
  }
}

TEST_F(ExportRun, AFailedWriteIsNoSuccess) {
  write("CHECKS.26", kRegister[0]);
  struct Case {
    int error;
    std::string message;
    int status;
  };
  const Case cases[] = {
      {ENOSPC, "tal: cannot write the export: No space left on device\n", 1},
      {EPIPE, "", 0},  // the reader stopped reading (`| head`): nothing to tell
  };
  for (const Case& c : cases) {
    rig = std::make_unique<Rig>(disk_);
    rig->m.export_error = c.error;
    EXPECT_EQ(run_export(*rig->t, {"csv", "CHECKS.26"}), c.status);
    EXPECT_EQ(rig->m.stderr_text, c.message);
    // The register must be closed again even when the output fails; -1 means that no file is open.
    EXPECT_EQ(rig->t->file.fd, -1);
  }
}

}  // namespace
}  // namespace tal
