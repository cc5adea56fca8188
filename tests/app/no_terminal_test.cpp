// Started where no terminal can be had, a run on a register stops with one
// message once the register has been read, before anything is written or
// created; what needs no terminal still works.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

class NoTerminal : public test::MemoryDiskTest {};

TEST_F(NoTerminal, ARunOnARegisterStopsBeforeAnythingIsWritten) {
  const std::string records = rec("101", "1", "4", "CITY WATER", "UTL", "45.20");
  const std::string told = " needs a terminal; tal --export and tal --help work without one\n";
  const struct Case {
    std::vector<std::string> args;
    int status;
    std::string stderr_text;
  } cases[] = {
      {{"CHECKS.26"}, 1, "tal: CHECKS.26" + told},
      {{"checks.26"}, 1, "tal: checks.26" + told},  // named as given
      {{"./CHECKS.26", "/VN:5"}, 1, "tal: ./CHECKS.26" + told},
      {{"NEW.26"}, 1, "tal: NEW.26" + told},  // no create question either
      // The command line and the register's own faults are told first.
      {{"CHECKS.TXT"}, 2, "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n"},
      {{"FOLDER.26"},
       1,
       "CANNOT OPEN CHECK REGISTER FILE FOLDER.26 FOR READING AND WRITING: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    write("CHECKS.26", records);
    write("checks.26", records);
    write("CHECKS.26B", "the backup");
    disk_->put_folder(path("FOLDER.26"));
    const auto files = names();
    test::Rig rig{disk_};
    rig.m.terminal = false;
    rig.m.console_input = "y";
    rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, c.args), c.status);
    EXPECT_EQ(rig.m.stderr_text, c.stderr_text);
    EXPECT_EQ(rig.m.stdout_text, "");
    EXPECT_EQ(rig.m.full_screen_begins, 0);
    EXPECT_EQ(rig.m.console_input, "y");
    EXPECT_EQ(names(), files);
    EXPECT_EQ(read("CHECKS.26"), records);
    EXPECT_EQ(read("CHECKS.26B"), "the backup");
    EXPECT_FALSE(read("TAL.PAR").has_value());
  }
}

TEST_F(NoTerminal, TheParameterDisplayHelpAndExportNeedNone) {
  write("CHECKS.26", rec("101", "1", "4", "CITY WATER", "UTL", "45.20"));
  const std::vector<std::vector<std::string>> runs = {
      {}, {"--help"}, {"--export", "csv", "CHECKS.26"}};
  for (const auto& args : runs) {
    test::Rig rig{disk_};
    rig.m.terminal = false;
    EXPECT_EQ(program_entry(*rig.t, args), 0);
    EXPECT_NE(rig.m.stdout_text, "");
    EXPECT_EQ(rig.m.stderr_text, "");
  }
}

// Standard output that cannot be written (a full disk) makes any command
// fail with the reason; a reader that stopped reading (`| head -1`) is no
// failure and nothing to tell.
TEST_F(NoTerminal, AFailedWriteOnStandardOutputIsTold) {
  const std::string csv = "Date,Description,Amount\n2026-01-31,SERVICE FEE,-3.50\n";
  const std::vector<std::vector<std::string>> commands = {
      {},
      {"--help"},
      {"--version"},
      {"--import", "stmt.csv", "--yes", "CHECKS.26"},
      {"--new-year", "CHECKS.26"},
      {"--export", "csv", "CHECKS.26"},
      {"--report", "CHECKS.26"},
  };
  struct Case {
    int error;
    int status;
    std::string told;
  };
  const Case cases[] = {
      {ENOSPC, 1, "No space left on device\n"},
      {EPIPE, 0, ""},
  };
  for (const Case& c : cases) {
    for (const auto& args : commands) {
      SCOPED_TRACE((args.empty() ? "(none)" : args[0]) + " " + std::strerror(c.error));
      for (const auto& n : names()) remove(n);
      write("CHECKS.26", rec("101", "1", "4", "CITY WATER", "UTL", "45.20"));
      write("stmt.csv", csv);
      test::Rig rig{disk_};
      rig.m.terminal = false;
      rig.m.out_error = c.error;
      rig.m.export_error = c.error;
      EXPECT_EQ(program_entry(*rig.t, args), c.status);
      EXPECT_TRUE(rig.m.stderr_text.ends_with(c.told)) << rig.m.stderr_text;
      EXPECT_EQ(rig.m.stderr_text.find("tal:") != std::string::npos, !c.told.empty())
          << rig.m.stderr_text;
    }
  }
}

}  // namespace
}  // namespace tal
