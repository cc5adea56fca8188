// tal --report [csv] FILE: the text and CSV bytes of the sample register,
// the names of the categories file, and the refusals.
#include "app/report_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/options.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

// Reads from the source tree on the real disk, in binary so that the line ends of the CSV sample
// stay as they are. A file that cannot be opened gives an empty text and no error of its own.
std::string source_file(const std::string& name) {
  std::ifstream in(std::string(TAL_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the report command against files in memory. XDG_CONFIG_HOME points to /cfg, so the names of
// the categories are looked for in /cfg/tal/categories.
class ReportRun : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    keep("XDG_CONFIG_HOME", "/cfg");
    disk_->put_folder("/cfg");
    disk_->put_folder("/cfg/tal");
  }
  // The whole command line, as tal gets it.
  int run(const std::vector<std::string>& args) {
    // A new machine per run starts with empty output, while disk_ carries the files over.
    // References into the previous rig's text end here.
    rig = std::make_unique<Rig>(disk_);
    std::vector<std::string> rest;
    bool help = false;
    // No status from take_options becomes -1, which none of the tests expects, so a command line
    // that was not taken as a report fails.
    return take_options(*rig->t, args, rest, help).value_or(-1);
  }
  std::unique_ptr<Rig> rig;
};

TEST_F(ReportRun, TheSampleRegistersTextAndCsv) {
  write("SAMPLE.26", source_file("examples/SAMPLE.26"));
  EXPECT_EQ(run({"--report", "SAMPLE.26"}), 0);
  EXPECT_EQ(rig->m.stderr_text, "");
  EXPECT_EQ(rig->m.stdout_text, source_file("tests/app/report_sample.txt"));
  EXPECT_EQ(run({"--report", "csv", "SAMPLE.26"}), 0);
  EXPECT_EQ(rig->m.stderr_text, "");
  EXPECT_EQ(rig->m.stdout_text, source_file("tests/app/report_sample.csv"));
  EXPECT_EQ(names(), std::set<std::string>{"SAMPLE.26"});  // nothing written
}

TEST_F(ReportRun, NamesStandBesideTheCodesAndCsvCellsAreSafe) {
  // The code utl is typed in small letters, and the report must list it as UTL. Of the 50.00 paid
  // out it has 40.00, hence the 80.0% below.
  write("CHECKS.26", rec("DEP", "1", "2", "Pay", "INC", "100.00") +
                         rec("101", "1", "3", "Power", "utl", "40.00") +
                         rec("102", "2", "3", "Odd", "=AB", "10.00"));
  // The third line has no blank between code and name: it is reported by its number, and the lines
  // around it still count.
  disk_->put("/cfg/tal/categories", "UTL Utilities\nINC -Salary, net\ntoolong\n=AB @odd\n");
  EXPECT_EQ(run({"--report", "CHECKS.26"}), 0);
  EXPECT_EQ(rig->m.stderr_text,
            "tal: /cfg/tal/categories line 3: not a category (the code, a blank, the name)\n");
  const std::string& text = rig->m.stdout_text;
  EXPECT_NE(text.find("\n UTL Utilities                       40.00  80.0% " +
                      std::string(30, '#') + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n INC -Salary, net" + std::string(19, ' ') + "100.00 100.0% "),
            std::string::npos);
  EXPECT_EQ(run({"--report", "csv", "CHECKS.26"}), 0);
  const std::string& csv = rig->m.stdout_text;
  // Codes and names that begin with =, @ or - get an apostrophe in front, so that a spreadsheet
  // takes them as text and not as a formula. The amount -10.00 stays a plain number, and the comma
  // in the name makes the quotes necessary.
  EXPECT_NE(csv.find("\r\ncategory,2026,'=AB,'@odd,0.00,10.00,-10.00,\r\n"
                     "category,2026,INC,\"'-Salary, net\",100.00,0.00,100.00,\r\n"
                     "category,2026,UTL,Utilities,0.00,40.00,-40.00,\r\n"),
            std::string::npos)
      << csv;
  // A categories file that cannot be read is told; the report goes on.
  disk_->remove("/cfg/tal/categories");
  disk_->put_folder("/cfg/tal/categories");
  EXPECT_EQ(run({"--report", "CHECKS.26"}), 0);
  EXPECT_EQ(rig->m.stderr_text, "tal: /cfg/tal/categories: not a regular file\n");
}

TEST_F(ReportRun, RefusalsHaveTheStartUpMessagesAndStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 is for a command line that cannot be used, 1 for a file that is not there. A.TXT does
  // not exist either, yet gets the message about its extension, so the name is checked first.
  const Case cases[] = {
      {{"--report"}, 2, "tal: use tal --report [csv] FILE\n"},
      {{"--report", "xml", "A.26"}, 2, "tal: use tal --report [csv] FILE\n"},
      {{"--report", "csv", "A.26", "B.26"}, 2, "tal: use tal --report [csv] FILE\n"},
      {{"--report", "A.TXT"}, 2, "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n"},
      {{"--report", "csv", "A.26"}, 1, "CHECK REGISTER FILE NOT FOUND: A.26\n"},
      {{"--import", "S.csv", "--report", "A.26"}, 2, "tal: --report does not go with --import\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.message;
    EXPECT_EQ(rig->m.stderr_text, c.message);
    EXPECT_EQ(rig->m.stdout_text, "") << c.message;
  }
  write("CHECKS.26", rec("DEP", "1", "2", "Pay", "INC", "100.00"));
  rig = std::make_unique<Rig>(disk_);
  rig->m.export_error = ENOSPC;
  // Called directly, because run() would build a new Rig and lose the export_error just set.
  EXPECT_EQ(run_report(*rig->t, {"CHECKS.26"}), 1);
  EXPECT_EQ(rig->m.stderr_text, "tal: cannot write the report: No space left on device\n");
}

}  // namespace
}  // namespace tal
