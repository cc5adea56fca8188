// Records are read at their CR LF: a file of 67-character lines ending in
// LF alone is read as records, any other file whose records do not end in
// CR LF is refused by the start-up and the export alike.
#include <gtest/gtest.h>

#include "app/export.h"
#include "register/file.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

std::string records(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += rec(std::to_string(100 + i), "1", "4", "PAYEE " + std::to_string(i), "UTL", "45.20");
  return s;
}

// The records with CR LF turned into LF alone.
std::string lf_only(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

class LineEnds : public test::MemoryDiskTest {};

TEST_F(LineEnds, LinesOfSixtySevenCharactersEndingInLfAreReadAsRecords) {
  struct Case {
    const char* what;
    std::string file;
    std::string saved;
  };
  const Case cases[] = {
      {"three lines", lf_only(records(3)), records(3)},
      {"900 lines", lf_only(records(900)), records(900)},
      {"lines, ctrl-z and more", lf_only(records(2)) + "\x1a" + "more\n", records(2)},
      // The last line without its LF: a short last record, completed as
      // one of CR LF records is.
      {"lines without the last LF", lf_only(records(3)).substr(0, 3 * 68 - 1), records(3)},
      {"a short last line without LF", lf_only(records(3)).substr(0, 2 * 68 + 30),
       records(2) + records(3).substr(2 * 69, 30) + std::string(37, '~') + "\r\n"},
      {"the CR LF register with that short last record", records(3).substr(0, 2 * 69 + 30),
       records(2) + records(3).substr(2 * 69, 30) + std::string(37, '~') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& n : names()) remove(n);
    write("LF.26", c.file);
    Rig rig{disk_};
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"LF.26"}), 0);
    EXPECT_EQ(rig.m.stderr_text, "");
    EXPECT_EQ(read("LF.26"), c.saved);
    EXPECT_EQ(read("LF.26B"), c.file);
    // The export reads it the same way.
    Rig exported{disk_};
    write("LF.26", c.file);
    EXPECT_EQ(run_export(*exported.t, {"csv", "LF.26"}), 0);
    Rig from_records{disk_};
    write("CR.26", c.saved);
    EXPECT_EQ(run_export(*from_records.t, {"csv", "CR.26"}), 0);
    EXPECT_EQ(exported.m.stdout_text, from_records.m.stdout_text);
  }
}

TEST_F(LineEnds, AnyOtherFileIsRefusedWithTheFirstRecordAtFault) {
  const std::string long_line = rec("103", "1", "4", "ONE CHARACTER TOO MANY").insert(10, "x");
  struct Case {
    const char* what;
    std::string file;
    int record;  // the first at fault
  };
  const Case cases[] = {
      {"a record one byte too long", records(2) + long_line + records(2), 3},
      {"a record one byte short", records(4) + records(1).substr(1) + records(1), 5},
      {"an LF line one byte too long", lf_only(records(4) + long_line), 5},
      {"an LF line one byte short", lf_only(records(1) + records(1).substr(1) + records(1)), 2},
      {"an LF file with one CR LF record", lf_only(records(2)) + records(1), 3},
      {"LF lines, the last one byte short and ended",
       lf_only(records(3)).substr(0, 3 * 68 - 2) + "\n", 3},
      {"LF lines, a short line before the last",
       lf_only(records(1)).substr(0, 30) + "\n" + lf_only(records(1)).substr(0, 30), 1},
      {"a text file", "Caf\xc3\xa9 1, 12.50\nCaf\xc3\xa9 2, 3.10\n", 1},
      {"one short text line", "hello\n", 1},
      {"records, then a short text line", records(2) + "hello\n", 3},
      {"records, then a blank line", records(2) + "\r\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& n : names()) remove(n);
    write("BAD.26", c.file);
    const std::string message = "CHECK REGISTER FILE RECORD " + std::to_string(c.record) +
                                " IS NOT 67 CHARACTERS AND A LINE END: BAD.26\n";
    Rig rig{disk_};
    rig.m.console_input = "y";
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"BAD.26", "/VN:7"}), 1);
    EXPECT_EQ(rig.m.stderr_text, message);
    EXPECT_EQ(rig.m.full_screen_begins, 0);
    EXPECT_EQ(read("BAD.26"), c.file);
    EXPECT_EQ(names(), std::set<std::string>{"BAD.26"});
    EXPECT_FALSE(disk_->exists(path("TAL.PAR")));
    Rig exported{disk_};
    EXPECT_EQ(run_export(*exported.t, {"journal", "BAD.26"}), 1);
    EXPECT_EQ(exported.m.stderr_text, message);
    EXPECT_EQ(exported.m.stdout_text, "");
    EXPECT_EQ(disk_->open_count(), 0u);
  }
}

// More LF lines than the capacity holds are refused as too many records.
TEST_F(LineEnds, MoreLfLinesThanTheCapacityAreTooMany) {
  write("LF.26", lf_only(records(901)));
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"LF.26"}), 1);
  EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE HOLDS MORE THAN 900 RECORDS: LF.26\n");
  EXPECT_EQ(names(), std::set<std::string>{"LF.26"});
}

}  // namespace
}  // namespace tal
