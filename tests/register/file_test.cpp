#include "register/file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pc/keymap.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::FileCall;
using test::rec;
using test::Rig;

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const std::string r1 = rec("101", "1", "4", "CITY WATER", "UTL", "45.20", "JAN BILL", "X");
const std::string r2 = rec("DEP", "1", "15", "SALARY", "INC", "2150.00");
const std::string r3 = rec("102", "1", "20", "CORNER GROCERY", "FOO", ".99", "", "P");

TEST(CheckFileName, YearTextAndTheExtensionRule) {
  struct Case {
    const char* name;
    const char* year;  // nullptr: refused with the extension message
  };
  const Case cases[] = {
      {"CHECKS.89", "1989"},
      {"CHECKS.05", "2005"},
      {"CHECKS.49", "2049"},
      {"CHECKS.50", "1950"},
      {".89", "1989"},
      {"./DATA.OLD/CHECKS.26", "2026"},
      {"../X.26", "2026"},
      {"~/.LOCAL/TAL/A.B/C.00", "2000"},
      {"CHECKS", nullptr},
      {"CHECKS.8", nullptr},
      {"CHECKS.891", nullptr},
      {"CHECKS.8A", nullptr},
      {"C.D.89", nullptr},
      {"CHECKS.89/", nullptr},
      {"DATA.26/CHECKS", nullptr},
      {"89", nullptr},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.t->file.gathered_name = c.name;
    bool ok = check_file_name(*rig.t);
    EXPECT_EQ(ok, c.year != nullptr) << c.name;
    if (c.year) {
      EXPECT_EQ(rig.t->file.year_text, c.year) << c.name;
      EXPECT_EQ(rig.m.stderr_text, "");
    } else {
      EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n")
          << c.name;
    }
  }
  Rig rig;
  EXPECT_FALSE(check_file_name(*rig.t));
  EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE NOT SPECIFIED\n");
  // The file name itself must leave room for the backup's "B".
  for (size_t length : {254u, 255u}) {
    Rig r;
    r.t->file.gathered_name = "DIR/" + std::string(length - 3, 'C') + ".26";
    EXPECT_EQ(check_file_name(*r.t), length < 255) << length;
    EXPECT_EQ(r.m.stderr_text,
              length < 255 ? "" : "CHECK REGISTER FILE NAME TOO LONG FOR ITS BACKUP NAME\n");
  }
}

class RegisterFile : public test::MemoryDiskTest {
 protected:
  // Runs the program on the register; the menu is left at once with Q.
  int run(Rig& rig, const std::string& name = "CHECKS.26") {
    rig.m.type("Q");
    return program_entry(*rig.t, {name});
  }
  // The same with a change first, so that the save writes: a record with
  // a check number added at the end.
  int run_changed(Rig& rig, const std::string& name = "CHECKS.26") {
    rig.m.key(pc::kKeyEnd);
    rig.m.key(pc::kKeyInsert);
    rig.m.type("1");
    rig.m.key(pc::kKeyEscape);
    return run(rig, name);
  }
  // Loads the register into the rig, as start-up does.
  bool load(Rig& rig, const std::string& name = "CHECKS.26") {
    rig.t->file.file_name = name;
    rig.t->file.gathered_name = name;
    set_up_record_area(*rig.t);
    return load_register_file(*rig.t);
  }
};

TEST_F(RegisterFile, LoadTurnsTildesIntoEmptyPositionsAndStopsAtCtrlZ) {
  write("CHECKS.26", r1 + r2 + "\x1A" + r3);
  Rig rig{disk_};
  ASSERT_TRUE(load(rig));
  EXPECT_EQ(rig.t->store.end, 3 * 69);
  EXPECT_EQ(rig.t->store.current, 69);
  EXPECT_EQ(rig.t->store.area[69 + 3], kEmpty);    // "101~~"
  EXPECT_EQ(rig.t->store.area[138 + 66], kEmpty);  // the deposit's Mark
  EXPECT_EQ(rig.t->store.area[69 + 66], 'X');
  EXPECT_EQ(rig.record(1), r1);
  EXPECT_EQ(rig.record(2), r2);
  release_register_file(rig.t->m.files(), rig.t->file);
}

TEST_F(RegisterFile, SaveWritesEmptyPositionsAsTildes) {
  write("CHECKS.26", r1 + r2);
  Rig rig{disk_};
  ASSERT_TRUE(load(rig));
  std::memset(rig.t->store.area.data() + 69 + kMemo.offset, kEmpty, kMemo.width);
  EXPECT_TRUE(save_register_file(*rig.t));
  release_register_file(rig.t->m.files(), rig.t->file);
  std::string expected = rec("101", "1", "4", "CITY WATER", "UTL", "45.20", "", "X") + r2;
  EXPECT_EQ(read("CHECKS.26"), expected);
  EXPECT_EQ(read("CHECKS.26B"), r1 + r2);
  EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B"}));
}

TEST_F(RegisterFile, RoundTripByteForByte) {
  const std::string r900 = repeat(r1, 900);
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"plain records", r1 + r2 + r3, r1 + r2 + r3},
      {"ctrl-z at the end", r1 + r2 + "\x1A", r1 + r2},
      {"ctrl-z in the middle", r1 + "\x1A" + r2 + r3, r1},
      {"ctrl-z first", "\x1A" + r1, ""},
      {"zero bytes", "", ""},
      {"short last record", r1 + r2.substr(0, 20),
       r1 + r2.substr(0, 20) + std::string(47, '~') + "\r\n"},
      {"last record without its line feed", r1 + r2.substr(0, 68), r1 + r2},
      {"last record without its line end", r1 + r2.substr(0, 67), r1 + r2},
      {"900 records", r900, r900},
      {"900 records, ctrl-z and more", r900 + "\x1A" + r2, r900},
  };
  for (const Case& c : cases) {
    remove("CHECKS.26B");
    write("CHECKS.26", c.before);
    Rig rig{disk_};
    EXPECT_EQ(run(rig), 0) << c.what;
    EXPECT_EQ(rig.m.stderr_text, "") << c.what;
    EXPECT_EQ(read("CHECKS.26"), c.after) << c.what;
    // A register read byte for byte as it is saved is not written at all;
    // one read in another form is, with the file as it was as the backup.
    if (c.before == c.after) {
      EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26"})) << c.what;
      continue;
    }
    EXPECT_EQ(read("CHECKS.26B"), c.before) << c.what;
    EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B"})) << c.what;
  }
}

TEST_F(RegisterFile, TheBackupHoldsThePreviousFileOnly) {
  write("CHECKS.26", r1);
  write("CHECKS.26B", "older backup");
  Rig rig{disk_};
  rig.m.key(pc::kKeyInsert);  // a record added
  rig.m.type("1");
  rig.m.key(pc::kKeyEscape);
  ASSERT_EQ(run(rig), 0);
  EXPECT_EQ(read("CHECKS.26B"), r1);
  const std::string saved = read("CHECKS.26").value_or("");
  EXPECT_EQ(saved.size(), 2u * kRecordSize);
  Rig again{disk_};
  again.m.key(pc::kKeyDelete);  // confirmed
  again.m.type("y");
  ASSERT_EQ(run(again), 0);
  EXPECT_EQ(read("CHECKS.26B"), saved);
}

// F10 asks on the status row; Y ends the run with the register, the
// backup and the settings file as they were (a changed register and a
// changed setting included) and status 0; any other key goes back.
TEST_F(RegisterFile, QuitWithoutSavingWritesNothing) {
  struct Case {
    const char* what;
    uint16_t answer;
    bool quits;
  };
  const Case cases[] = {{"y", pc::key_value_for('y'), true},
                        {"Y", pc::key_value_for('Y'), true},
                        {"n", pc::key_value_for('n'), false},
                        {"ENTER", pc::kKeyEnter, false},
                        {"ESCAPE", pc::kKeyEscape, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& n : names()) remove(n);
    remove("TAL.PAR");
    write("CHECKS.26", r1 + r2);
    write("CHECKS.26B", r1);
    Rig rig{disk_};
    rig.m.key(pc::kKeyDelete);  // a change
    rig.m.type("y");
    std::string prompt;
    rig.m.key(pc::kKeyF10);
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
      if (m.keys.size() == 1 + (c.quits ? 0u : 1u)) prompt = m.row_text(kStatusRow, 11, 58);
    };
    rig.m.key(c.answer);
    if (!c.quits) rig.m.type("Q");
    EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26", "/VN:5"}), 0);
    EXPECT_EQ(prompt.find("QUIT WITHOUT SAVING (Y/N)?") != std::string::npos, true) << prompt;
    EXPECT_EQ(rig.m.stderr_text, "");
    EXPECT_FALSE(rig.m.full_screen);
    if (c.quits) {
      EXPECT_EQ(read("CHECKS.26"), r1 + r2);
      EXPECT_EQ(read("CHECKS.26B"), r1);
      EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B"}));
      EXPECT_FALSE(read("TAL.PAR"));
    } else {
      EXPECT_EQ(read("CHECKS.26"), r2);
      EXPECT_EQ(read("CHECKS.26B"), r1 + r2);
      EXPECT_TRUE(read("TAL.PAR"));
    }
  }
  // A register created in the run is not left behind.
  for (const auto& n : names()) remove(n);
  Rig created{disk_};
  created.m.console_input = "y";
  created.m.key(pc::kKeyInsert);
  created.m.type("1");
  created.m.key(pc::kKeyEscape);
  created.m.key(pc::kKeyF10);
  created.m.type("y");
  EXPECT_EQ(program_entry(*created.t, {"NEW.26"}), 0);
  EXPECT_TRUE(names().empty());
}

// Opening a register to look at it, twice, leaves the register, its
// backup and the folder as they were: the backup is still the version
// before the last change.
TEST_F(RegisterFile, AQuitWithNothingChangedWritesNothing) {
  write("CHECKS.26", r1 + r2);
  write("CHECKS.26B", r1);
  const uint64_t inode = [&] {
    pc::FileInfo i;
    disk_->info(path("CHECKS.26"), i);
    return i.inode;
  }();
  for (int run_number = 0; run_number < 2; ++run_number) {
    Rig rig{disk_};
    rig.m.key(pc::kKeyDown);  // a look, no change
    ASSERT_EQ(run(rig), 0);
    EXPECT_EQ(rig.m.stderr_text, "");
    EXPECT_EQ(read("CHECKS.26"), r1 + r2);
    EXPECT_EQ(read("CHECKS.26B"), r1);
    EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B"}));
    pc::FileInfo i;
    ASSERT_EQ(disk_->info(path("CHECKS.26"), i), 0);
    EXPECT_EQ(i.inode, inode);
  }
  // A change taken back with F4 leaves the same bytes: nothing written
  // either.
  Rig undone{disk_};
  undone.m.key(pc::kKeyDelete);
  undone.m.type("y");
  undone.m.key(pc::kKeyF4);
  ASSERT_EQ(run(undone), 0);
  EXPECT_EQ(read("CHECKS.26B"), r1);
  // A file another program changed meanwhile is saved as ever.
  Rig changed{disk_};
  changed.m.on_key_wait = [this](pc::HeadlessMachine& m) {
    if (m.keys.size() == 1) disk_->put(path("CHECKS.26"), r2);
  };
  ASSERT_EQ(run(changed), 0);
  EXPECT_EQ(read("CHECKS.26"), r1 + r2);
  EXPECT_EQ(read("CHECKS.26B"), r2);
}

TEST_F(RegisterFile, MoreThanTheCapacityIsRefusedAndNothingWritten) {
  const std::string too_long[] = {repeat(r1, 901), repeat(r1, 900) + "x", repeat(r1, 900) + "~"};
  for (const std::string& before : too_long) {
    write("CHECKS.26", before);
    Rig rig{disk_};
    EXPECT_EQ(run(rig), 1);
    EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE HOLDS MORE THAN 900 RECORDS: CHECKS.26\n");
    EXPECT_EQ(read("CHECKS.26"), before);
    EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26"}));
    EXPECT_EQ(rig.m.full_screen_begins, 0);
  }
}

TEST_F(RegisterFile, ASmallerCapacityLimitsTheFileToo) {
  write("CHECKS.26", r1 + r2 + r3);
  Rig rig{disk_};
  rig.t->params.working[kParamCapacity] = 2;
  rig.t->params.working[kParamCapacity + 1] = 0;
  set_up_record_area(*rig.t);
  rig.t->file.file_name = "CHECKS.26";
  EXPECT_FALSE(load_register_file(*rig.t));
  EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE HOLDS MORE THAN 2 RECORDS: CHECKS.26\n");
}

TEST_F(RegisterFile, CreateQuestion) {
  struct Case {
    std::string answer;
    int status;
    std::string told;
  };
  const std::string q = "CREATE NEW CHECK REGISTER FILE (Y/N): ";
  const std::string restart = "\r\nRESTART WITH CORRECT FILE SPECIFICATION\n";
  const Case cases[] = {{"y", 0, q + "y\n"},         {"Y", 0, q + "Y\n"},
                        {"n", 1, q + "n" + restart}, {"\r", 1, q + "\r" + restart},
                        {"x", 1, q + "x" + restart}, {"", 1, q + restart}};
  for (const Case& c : cases) {
    remove("NEW.26");
    Rig rig{disk_};
    rig.m.console_input = c.answer;
    EXPECT_EQ(run(rig, "NEW.26"), c.status) << c.answer;
    EXPECT_EQ(rig.m.stderr_text, c.told) << c.answer;
    if (c.status == 0) {
      EXPECT_EQ(read("NEW.26"), "") << c.answer;
      EXPECT_EQ(names(), (std::set<std::string>{"NEW.26"})) << c.answer;
    } else {
      EXPECT_EQ(names(), (std::set<std::string>{})) << c.answer;
    }
  }
}

// A file that is there but cannot be written is no file to create anew.
TEST_F(RegisterFile, AReadOnlyFileIsRefusedWithoutTheCreateQuestion) {
  write("CHECKS.26", r1);
  disk_->change_mode(path("CHECKS.26"), 0444);
  Rig rig{disk_};
  rig.m.console_input = "y";
  EXPECT_EQ(run(rig), 1);
  EXPECT_EQ(
      rig.m.stderr_text,
      "CANNOT OPEN CHECK REGISTER FILE CHECKS.26 FOR READING AND WRITING: Permission denied\n");
  EXPECT_EQ(read("CHECKS.26"), r1);
  EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
}

// A backup without its register is a register gone missing: it is told,
// with the file to recover from, before any create question, and nothing
// is written; the older backup is left alone.
TEST_F(RegisterFile, AMissingRegisterBesideItsBackupIsToldNotCreated) {
  write("NEW.26B", r1);
  Rig rig{disk_};
  rig.m.console_input = "y";
  ASSERT_EQ(run(rig, "NEW.26"), 1);
  EXPECT_EQ(rig.m.stderr_text,
            "CHECK REGISTER FILE IS MISSING: NEW.26\nRECOVER IT FROM ITS BACKUP NEW.26B\n");
  EXPECT_FALSE(read("NEW.26"));
  EXPECT_EQ(read("NEW.26B"), r1);
  EXPECT_EQ(names(), std::set<std::string>{"NEW.26B"});
}

TEST_F(RegisterFile, ANameKeepsItsCaseOnDisk) {
  write("checks.26", r1);
  Rig rig{disk_};
  ASSERT_EQ(run_changed(rig, "check s.26"), 0);
  EXPECT_EQ(rig.t->file.gathered_name, "CHECKS.26");
  EXPECT_EQ(read("checks.26B"), r1);
  EXPECT_EQ(names(), (std::set<std::string>{"checks.26", "checks.26B"}));
}

// An existing register keeps its mode through a save; one that tal
// creates is the owner's only, as a mail folder is, whatever the umask.
TEST_F(RegisterFile, PermissionsOfTheRegisterSurviveTheSave) {
  for (uint32_t before : {0640u, 0644u, 0600u}) {
    write("CHECKS.26", r1);
    disk_->change_mode(path("CHECKS.26"), before);
    Rig rig{disk_};
    ASSERT_EQ(run_changed(rig), 0);
    EXPECT_EQ(mode("CHECKS.26"), before);
  }
  for (bool records : {false, true}) {
    for (const auto& n : names()) remove(n);
    Rig rig{disk_};
    rig.m.console_input = "y";
    ASSERT_EQ(records ? run_changed(rig, "NEW.26") : run(rig, "NEW.26"), 0);
    EXPECT_EQ(read("NEW.26").value_or("(none)").size(), records ? 69u : 0u);
    EXPECT_EQ(mode("NEW.26"), 0600u) << records;
  }
}

TEST_F(RegisterFile, ASymbolicLinkIsFollowedAndStays) {
  disk_->put_folder(path("data"));
  write("data/REAL.26", r1);
  disk_->put_link(path("LINK.26"), "data/REAL.26");
  Rig rig{disk_};
  ASSERT_EQ(run_changed(rig, "LINK.26"), 0);
  EXPECT_TRUE(is_link("LINK.26"));
  EXPECT_EQ(read("data/REAL.26").value_or("").size(), 2u * kRecordSize);
  EXPECT_EQ(read("data/REAL.26B"), r1);
  EXPECT_EQ(names(), (std::set<std::string>{"LINK.26", "data"}));
}

TEST_F(RegisterFile, ASecondProgramOnTheSameFileIsRefused) {
  write("CHECKS.26", r1);
  Rig first{disk_};
  ASSERT_TRUE(load(first));
  Rig second{disk_};
  EXPECT_FALSE(load(second));
  EXPECT_EQ(second.m.stderr_text, "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: CHECKS.26\n");
  // The lock goes over to the new file at the save and is held until the end.
  ASSERT_TRUE(save_register_file(*first.t));
  Rig third{disk_};
  EXPECT_FALSE(load(third));
  release_register_file(first.t->m.files(), first.t->file);
  Rig fourth{disk_};
  EXPECT_TRUE(load(fourth));
  release_register_file(fourth.t->m.files(), fourth.t->file);
}

TEST_F(RegisterFile, AFileLockedElsewhereIsRefusedWithoutWriting) {
  write("CHECKS.26", r1);
  pc::FileHandle fd = -1;
  ASSERT_EQ(disk_->open(path("CHECKS.26"), pc::FileAccess::read, fd), 0);
  ASSERT_EQ(disk_->lock(fd), 0);
  Rig rig{disk_};
  EXPECT_EQ(run(rig), 1);
  EXPECT_EQ(rig.m.stderr_text, "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: CHECKS.26\n");
  EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26"}));
  disk_->close(fd);
}

TEST_F(RegisterFile, ANewFileIsLockedFromStartUp) {
  Rig first{disk_};
  first.m.console_input = "y";
  ASSERT_TRUE(load(first, "NEW.26"));
  Rig second{disk_};
  second.m.console_input = "y";
  EXPECT_FALSE(load(second, "NEW.26"));
  EXPECT_EQ(second.m.stderr_text, "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: NEW.26\n");
  // Given up without a save, the empty file made at start-up goes again.
  release_register_file(first.t->m.files(), first.t->file);
  EXPECT_EQ(names(), (std::set<std::string>{}));
}

// A save that fails at any step keeps the register file and the backup and
// puts the new contents into a rescue file.
TEST_F(RegisterFile, FailedSaveLeavesTheFilesAndWritesARescueFile) {
  // The save's first temporary file, write and flush, the backup's link
  // (a full disk, a disk error, refused) or its copy where no hard links
  // can be made, the backup's rename or the register's: the rescue file is
  // made by the calls after them. Until the register's rename the older
  // backup stays, since the new one is made under a temporary name first.
  struct Step {
    FileCall call;
    int error;
    int nth;
    bool links = true;
  };
  const Step steps[] = {{FileCall::create_temp, EACCES, 1}, {FileCall::write, ENOSPC, 1},
                        {FileCall::sync, EIO, 1},           {FileCall::link, ENOSPC, 1},
                        {FileCall::link, EIO, 1},           {FileCall::link, EACCES, 1},
                        {FileCall::rename, EACCES, 1},      {FileCall::write, ENOSPC, 2, false},
                        {FileCall::sync, EIO, 2, false},    {FileCall::rename, EIO, 1, false},
                        {FileCall::rename, EACCES, 2}};
  for (const Step& step : steps) {
    for (const auto& n : names()) remove(n);
    write("CHECKS.26", r1 + r2);
    write("CHECKS.26B", "older backup");
    Rig rig{disk_};
    ASSERT_TRUE(load(rig));
    rig.t->store.area[69 + 66] = 'P';
    disk_->faults.clear();
    if (!step.links) disk_->fail(FileCall::link, EPERM, 1, "", 100);
    disk_->fail(step.call, step.error, step.nth);
    EXPECT_FALSE(save_register_file(*rig.t));
    release_register_file(rig.t->m.files(), rig.t->file);
    int k = static_cast<int>(step.call) * 10 + step.nth + (step.links ? 0 : 100);
    EXPECT_EQ(read("CHECKS.26"), r1 + r2) << k;
    // The backup is renewed only once the new register stands.
    EXPECT_EQ(read("CHECKS.26B"), "older backup") << k;
    auto files = names();
    files.erase("CHECKS.26");
    files.erase("CHECKS.26B");
    ASSERT_EQ(files.size(), 1u) << k;  // the rescue file; no temporary file is left
    std::string rescue = *files.begin();
    EXPECT_TRUE(rescue.starts_with("CHECKS.26.rescue.")) << rescue;
    std::string changed = r1;
    changed[66] = 'P';
    EXPECT_EQ(read(rescue), changed + r2) << k;
    const auto& errors = rig.t->app.deferred_errors;
    ASSERT_EQ(errors.size(), 2u) << k;
    EXPECT_TRUE(errors[0].starts_with("tal: check register file not saved: cannot ")) << errors[0];
    EXPECT_EQ(errors[1], "tal: the register was written to " + path(rescue)) << k;
  }
}

// A full disk leaves no room for a rescue file either: the register and
// the backup stay, no file is left behind, and the loss is told.
TEST_F(RegisterFile, AFullDiskKeepsTheFilesAndTellsTheLoss) {
  write("CHECKS.26", r1 + r2);
  write("CHECKS.26B", "older backup");
  Rig rig{disk_};
  ASSERT_TRUE(load(rig));
  rig.t->store.area[69 + 66] = 'P';
  disk_->capacity = (r1 + r2).size() + std::string("older backup").size();
  EXPECT_FALSE(save_register_file(*rig.t));
  release_register_file(rig.t->m.files(), rig.t->file);
  EXPECT_EQ(read("CHECKS.26"), r1 + r2);
  EXPECT_EQ(read("CHECKS.26B"), "older backup");
  EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B"}));
  const auto& errors = rig.t->app.deferred_errors;
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(
      errors[0].starts_with("tal: check register file not saved: cannot write ./.CHECKS.26."))
      << errors[0];
  EXPECT_TRUE(errors[0].ends_with(": No space left on device")) << errors[0];
  EXPECT_EQ(errors[1], "tal: no rescue file could be written; the changes of this run are lost");
  EXPECT_EQ(disk_->open_count(), 0u);
}

// The folder flushed after the rename: when it cannot be flushed or opened,
// the new contents are in place but not known to be safe, and that is told.
TEST_F(RegisterFile, AFolderThatCannotBeFlushedIsTold) {
  for (int error : {EIO, EACCES}) {
    for (const auto& n : names()) remove(n);
    disk_->faults.clear();
    write("CHECKS.26", r1 + r2);
    Rig rig{disk_};
    ASSERT_TRUE(load(rig));
    rig.t->store.area[69 + 66] = 'P';
    disk_->fail(FileCall::sync_folder, error);
    EXPECT_FALSE(save_register_file(*rig.t));
    release_register_file(rig.t->m.files(), rig.t->file);
    std::string changed = r1;
    changed[66] = 'P';
    EXPECT_EQ(read("CHECKS.26"), changed + r2) << error;
    EXPECT_EQ(read("CHECKS.26B"), r1 + r2) << error;
    EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "CHECKS.26B"})) << error;
    const auto& errors = rig.t->app.deferred_errors;
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "tal: check register file not saved: cannot flush the directory . to disk: " +
                  std::string(std::strerror(error)));
    EXPECT_EQ(errors[1], "tal: the new contents are in CHECKS.26 but may not be safe on disk");
  }
}

TEST_F(RegisterFile, FailedSaveEndsWithStatusOneAndTellsAfterTheFullScreen) {
  write("CHECKS.26", r1);
  Rig rig{disk_};
  disk_->fail(FileCall::write, ENOSPC, 1, "CHECKS.26");
  EXPECT_EQ(run_changed(rig), 1);
  EXPECT_FALSE(rig.m.full_screen);
  EXPECT_EQ(read("CHECKS.26"), r1);
  EXPECT_FALSE(read("CHECKS.26B"));
  EXPECT_TRUE(rig.m.stderr_text.starts_with("tal: check register file not saved: cannot write "))
      << rig.m.stderr_text;
  EXPECT_NE(rig.m.stderr_text.find("No space left on device\ntal: the register was written to " +
                                   dir_ + "/CHECKS.26.rescue."),
            std::string::npos)
      << rig.m.stderr_text;
}

// The sample register is in the file form throughout, so that a run leaves
// it byte for byte as it was.
TEST_F(RegisterFile, TheSampleRegisterLoadsAndSavesUnchanged) {
  std::ifstream in(std::string(TAL_SOURCE_DIR) + "/examples/SAMPLE.26", std::ios::binary);
  std::ostringstream sample;
  sample << in.rdbuf();
  const std::string bytes = sample.str();
  ASSERT_EQ(bytes.size() % 69, 0u);
  size_t records = bytes.size() / 69;
  EXPECT_GE(records, 150u);
  EXPECT_LE(records, 300u);
  for (size_t i = 0; i < records; ++i) {
    std::string_view r(bytes.data() + 69 * i, 69);
    EXPECT_EQ(r.substr(67), "\r\n") << i;
    for (char c : r.substr(0, 67)) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << i;
  }
  write("SAMPLE.26", bytes);
  Rig rig{disk_};
  EXPECT_EQ(run(rig, "SAMPLE.26"), 0);
  EXPECT_EQ(rig.m.stderr_text, "");
  EXPECT_EQ(read("SAMPLE.26"), bytes);
  EXPECT_EQ(names(), std::set<std::string>{"SAMPLE.26"});  // nothing written
}

}  // namespace
}  // namespace tal
