// The statements remembered beside the register: imports out of order and
// twice, each compared with the register as of its own period; the file
// written with the save only, read never trusted; tal --statements.
#include "app/statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "support/import.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

// Three months of 2026, nothing cleared but the opening.
const std::string kRegister =
    rec("DEP", "1", "1", "BALANCE FORWARD", "", "1000.00", "", "X") +
    rec("101", "10", "5", "RENT", "", "100.00") + rec("DEP", "10", "15", "PAY", "", "500.00") +
    rec("102", "10", "20", "GROCER", "", "50.00") + rec("103", "11", "3", "RENT", "", "200.00") +
    rec("DEP", "11", "15", "PAY", "", "500.00") + rec("104", "12", "2", "RENT", "", "75.49") +
    rec("DEP", "12", "10", "PAY", "", "300.00") + rec("105", "12", "20", "GROCER", "", "40.00");

const std::string kOctober =
    "Date,Description,Amount,Balance\n"
    "2026-10-05,CHECK 101,-100.00,900.00\n"
    "2026-10-15,PAY,500.00,1400.00\n"
    "2026-10-20,CHECK 102,-50.00,1350.00\n";
const std::string kNovember =
    "Date,Description,Amount,Balance\n"
    "2026-11-03,CHECK 103,-200.00,1150.00\n"
    "2026-11-15,PAY,500.00,1650.00\n";
const std::string kDecember =
    "Date,Description,Amount,Balance\n"
    "2026-12-02,CHECK 104,-75.49,1574.51\n"
    "2026-12-10,PAY,300.00,1874.51\n"
    "2026-12-20,CHECK 105,-40.00,1834.51\n";

// Downloaded on 12/15: the period ends at its balance's date.
const std::string kMidDecember =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248"
    "<ACCTID>4417803321<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20261201\n"
    "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261202<TRNAMT>-75.49<FITID>1<CHECKNUM>104</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEP<DTPOSTED>20261210<TRNAMT>300.00<FITID>2<NAME>PAY</STMTTRN>\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>1874.51<DTASOF>20261215120000</LEDGERBAL>"
    "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

class Statements : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    keep("XDG_DATA_HOME", path("data"));
    write("CHECKS.26", kRegister);
    write("oct.csv", kOctober);
    write("nov.csv", kNovember);
    write("dec.csv", kDecember);
    write("mid.ofx", kMidDecember);
  }

  struct Run {
    int status;
    std::string out, err;
  };
  Run yes(const std::string& statement) {
    Rig rig{disk_};
    rig.m.terminal = false;
    const int status = program_entry(*rig.t, {"--import", statement, "--yes", "CHECKS.26"});
    return {status, rig.m.stdout_text, rig.m.stderr_text};
  }
  static std::string line_of(const std::string& out, const std::string& label) {
    const size_t at = out.find("\n" + label);
    if (at == std::string::npos) return "";
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
  }
};

// The order users take: October, a mid-December download (before
// November is in: its balance holds November's lines), November, October
// again, then December's statement. Each reconciles as of its end.
TEST_F(Statements, ImportsOutOfOrderAndTwiceEachReconcile) {
  struct Step {
    const char* statement;
    int status;
    std::string difference;
    std::string result;
  };
  const Step steps[] = {
      {"oct.csv", 0, "0.00", "RECONCILED as of 10/20"},
      {"mid.ofx", 3, "300.00", "NOT RECONCILED: the closing balance differs by 300.00 as of 12/15"},
      {"nov.csv", 0, "0.00", "RECONCILED as of 11/15"},
      {"oct.csv", 0, "0.00", "RECONCILED as of 10/20"},
      {"dec.csv", 0, "0.00", "RECONCILED as of 12/20"},
  };
  for (const Step& s : steps) {
    const Run r = yes(s.statement);
    EXPECT_EQ(r.status, s.status) << s.statement << "\n" << r.out << r.err;
    EXPECT_EQ(line_of(r.out, "Difference:"), "Difference:       " + s.difference) << s.statement;
    EXPECT_EQ(line_of(r.out, "Result:"), "Result:           " + s.result) << s.statement;
  }
  EXPECT_EQ(mode("CHECKS.26.statements"), 0600u);
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--statements", "CHECKS.26"}), 0) << rig.m.stderr_text;
  EXPECT_EQ(rig.m.stdout_text,
            "2026-10-05 to 2026-10-20  begins 1000.00  closes 1350.00  lines 3  agrees\n"
            "2026-12-01 to 2026-12-15  account 121000248 4417803321  begins ?  closes 1874.51  "
            "lines 2  agrees\n"
            "2026-11-03 to 2026-11-15  begins 1350.00  closes 1650.00  lines 2  agrees\n"
            "2026-10-05 to 2026-10-20  begins 1000.00  closes 1350.00  lines 3  agrees\n"
            "2026-12-02 to 2026-12-20  begins 1650.00  closes 1834.51  lines 3  agrees\n");
}

// Without the memory, November again after December differs by December's
// records: what the memory mends.
TEST_F(Statements, AMissingOrDamagedMemoryComparesWithEveryClearedRecord) {
  for (const char* s : {"oct.csv", "nov.csv", "dec.csv"}) EXPECT_EQ(yes(s).status, 0) << s;
  remove("CHECKS.26.statements");
  Run r = yes("nov.csv");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(line_of(r.out, "Difference:"), "Difference:       -184.51");
  EXPECT_EQ(r.err, "");

  const std::string damaged = "tal statements 1\nstatement\tsoon\n";
  write("CHECKS.26.statements", damaged);
  r = yes("oct.csv");
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_EQ(r.err,
            "tal: CHECKS.26.statements: line 2: a statement is FROM, TO, BEGINNING, CLOSING, "
            "LINES, BANKID, "
            "ACCTID; the statements remembered are left out, the file kept\n");
  EXPECT_EQ(read("CHECKS.26.statements"), damaged);  // never written over
}

// F10 leaves the memory as it was; Q writes it with the register, without
// an import that F4 took back.
TEST_F(Statements, TheMemoryIsWrittenWithTheSaveOnly) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;      // after ENTER in the review and in the reconcile
    const char* last;                // typed last: Q, or Y after F10
    std::optional<bool> remembered;  // nothing: no file
  };
  const Case cases[] = {
      {"Q saves", {}, "Q", true},
      {"F10 quits without saving", {pc::kKeyF10}, "Y", std::nullopt},
      {"F4 takes the import back", {pc::kKeyF4}, "Q", false},
  };
  for (const Case& c : cases) {
    write("CHECKS.26", kRegister);
    remove("CHECKS.26.statements");
    Rig rig{disk_};
    rig.m.key(pc::kKeyEnter);  // the review
    rig.m.key(pc::kKeyEnter);  // the reconcile
    for (uint16_t k : c.keys) rig.m.key(k);
    rig.m.type(c.last);
    EXPECT_EQ(program_entry(*rig.t, {"--import", "oct.csv", "CHECKS.26"}), 0) << c.what;
    const std::optional<std::string> memory = read("CHECKS.26.statements");
    EXPECT_EQ(memory.has_value(), c.remembered.has_value()) << c.what;
    if (memory && c.remembered) {
      EXPECT_EQ(memory->find("\nstatement\t2026-10-05") != std::string::npos, *c.remembered)
          << c.what << *memory;
    }
  }
}

// A beginning balance that is not the register's cleared balance before
// the statement is told with both figures, in the summary and on the
// review's message row, and keeps the statement from being reconciled.
TEST_F(Statements, ABeginningBalanceIsComparedWithTheClearedBalanceBefore) {
  const std::string statement =
      "Date,Description,Amount,Balance\n2026-01-05,CHECK 101,-100.00,7217.65\n";
  const std::string check = rec("101", "1", "5", "RENT", "", "100.00");
  struct Case {
    const char* opening;  // the register's Balance forward, marked "X"
    int status;
    std::string beginning;  // the summary's line; empty for none
    std::string row2;       // the review's message rows
    std::string row3;       // (checked when not empty)
  };
  const Case cases[] = {
      {"7317.65", 0, "", " Closing balance 7217.65 from the statement", ""},
      {"7310.50", 3,
       "Beginning:        the statement begins at 7317.65; the register's cleared balance before "
       "it is 7310.50, a difference of 7.15",
       " The statement begins at 7317.65; the register's cleared balance before it is",
       " 7310.50, a difference of 7.15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opening);
    const std::string opening = rec("DEP", "1", "1", "BALANCE FORWARD", "", c.opening, "", "X");
    write("jan.csv", statement);
    write("CHECKS.26", opening + check);
    remove("CHECKS.26.statements");
    const Run r = yes("jan.csv");
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(line_of(r.out, "Beginning:"), c.beginning);

    write("CHECKS.26", opening + check);
    remove("CHECKS.26.statements");
    Rig rig{disk_};
    std::string row2, row3;
    rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
      if (!row2.empty()) return;
      row2 = test::trimmed(rig.row(2));
      row3 = test::trimmed(rig.row(3));
    };
    rig.m.key(pc::kKeyEscape);
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"--import", "jan.csv", "CHECKS.26"}), 0);
    EXPECT_EQ(row2, c.row2);
    if (!c.row3.empty()) {
      EXPECT_EQ(row3, c.row3);
    }
  }
}

// F3 opens with the last statement's day and closing balance; a plain F3
// reconciled to 0.00 is remembered as a statement of today.
TEST_F(Statements, F3ShowsTheLastStatementAndRemembersOneReconciled) {
  yes("oct.csv");
  Rig rig{disk_};
  rig.m.date = {2026, 11, 20};
  std::string row2;
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    if (row2.empty() && test::trimmed(rig.row(1)).starts_with(" Closing balance of the bank"))
      row2 = test::trimmed(rig.row(2));
  };
  rig.m.key(pc::kKeyF3);
  rig.m.type("1650.00");
  rig.m.key(pc::kKeyEnter);
  // The first two records not cleared: November's.
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyDown);
  rig.m.key(pc::kKeySpace);
  rig.m.key(pc::kKeyEnter);
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0) << rig.m.stderr_text;
  EXPECT_EQ(row2, " Last statement 10/20/2026: closing balance 1350.00");
  Rig list{disk_};
  EXPECT_EQ(program_entry(*list.t, {"--statements", "CHECKS.26"}), 0);
  EXPECT_EQ(list.m.stdout_text,
            "2026-10-05 to 2026-10-20  begins 1000.00  closes 1350.00  lines 3  agrees\n"
            "2026-11-20 to 2026-11-20  begins ?  closes 1650.00  lines 2  agrees\n");
}

// Deleting a record a statement cleared is told on row 23 at once; F4
// brings it back and says nothing of it.
TEST_F(Statements, ARecordAStatementTookIsToldWhenItGoes) {
  yes("oct.csv");
  Rig rig{disk_};
  std::vector<std::string> rows;
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) { rows.push_back(test::trimmed(rig.row(23))); };
  rig.m.key(pc::kKeyDown);  // 101 of 10/5, on the October statement
  rig.m.key(pc::kKeyDelete);
  rig.m.type("Y");
  rig.m.key(pc::kKeyF4);
  rig.m.key(pc::kKeyF10);
  rig.m.type("Y");
  EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0);
  ASSERT_GE(rows.size(), 6u);
  const std::string told = "ON THE 10/20 STATEMENT: F4 TAKES IT BACK";
  EXPECT_EQ(rows[2].find(told), std::string::npos);  // the deletion's question
  EXPECT_NE(rows[3].find(told), std::string::npos) << rows[3];
  EXPECT_EQ(rows[4].find(told), std::string::npos) << rows[4];
}

// The start-up, B and F3 say whether the register still agrees with the
// last statement: here 101, which October cleared, lost its X outside tal.
TEST_F(Statements, TheStartUpBAndF3SayWhetherTheLastStatementAgrees) {
  struct Case {
    bool changed;
    std::string start;  // row 23 at the first key
    std::string after_b;
    std::string f3;  // row 2 as F3 asks for the closing balance
  };
  const std::string last = " Last statement 10/20/2026: closing balance 1350.00";
  const std::string differs = "THE 10/20 STATEMENT DIFFERS BY -100.00: 1 OF ITS RECORDS CHANGED";
  const Case cases[] = {
      {false, "", "AGREES WITH THE 10/20 STATEMENT", last},
      {true, differs, differs, last + "; it differs by -100.00 now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed);
    write("CHECKS.26", kRegister);
    remove("CHECKS.26.statements");
    yes("oct.csv");
    if (c.changed) {
      std::string r = *read("CHECKS.26");
      r[kRecordSize + kMark.offset] = '~';
      write("CHECKS.26", r);
    }
    Rig rig{disk_};
    std::vector<std::string> row23, row2;
    rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
      std::string r = test::trimmed(rig.row(23));
      row23.push_back(r.substr(std::min(r.find_first_not_of('\0'), r.size())));
      row2.push_back(test::trimmed(rig.row(2)));
    };
    rig.m.type("B");
    rig.m.key(pc::kKeyF3);
    rig.m.key(pc::kKeyEscape);
    rig.m.key(pc::kKeyF10);
    rig.m.type("Y");
    EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0);
    ASSERT_GE(row23.size(), 3u);
    if (c.start.empty()) {
      EXPECT_EQ(row23[0].find("STATEMENT"), std::string::npos) << row23[0];
    } else {
      EXPECT_EQ(row23[0], c.start);
    }
    EXPECT_EQ(row23[1], c.after_b);
    EXPECT_EQ(row2[2], c.f3);
  }
}

// --new-year before December's statement is in says so, and still makes
// next year's register.
TEST_F(Statements, TheNewYearBeforeDecembersStatementSaysSo) {
  for (const char* s : {"oct.csv", "nov.csv", "mid.ofx"}) yes(s);
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--new-year", "CHECKS.26"}), 0);
  EXPECT_EQ(rig.m.stdout_text, "CHECKS.27: 2 records\n");
  EXPECT_EQ(rig.m.stderr_text,
            "tal: CHECKS.26: the year's last statement is not in yet (no statement remembered "
            "reaches past 12/24; 1 December record is not cleared): CHECKS.27 carries those "
            "records as they are\n");
  EXPECT_TRUE(read("CHECKS.27").has_value());
}

TEST_F(Statements, TheListAsCsvAndItsCommandLine) {
  yes("oct.csv");
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--statements", "csv", "CHECKS.26"}), 0);
  EXPECT_EQ(rig.m.stdout_text,
            "From,To,Account,Beginning,Closing,Lines,Cleared,Agrees\n"
            "2026-10-05,2026-10-20,,1000.00,1350.00,3,1350.00,yes\n");
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--statements"}, {"--statements", "pdf", "CHECKS.26"}}) {
    Rig bad{disk_};
    EXPECT_EQ(program_entry(*bad.t, words), 2);
    EXPECT_EQ(bad.m.stderr_text, "tal: use tal --statements [csv] FILE\n");
  }
}

}  // namespace
}  // namespace tal
