// The save under faults and kills: a complete register under its name at
// every instant, a register changed by another program kept, and the traces
// of an interrupted save found at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/startup.h"
#include "register/file.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::FileCall;
using test::rec;
using test::Rig;

const std::string r1 = rec("101", "1", "4", "CITY WATER", "UTL", "45.20", "JAN BILL", "X");
const std::string r2 = rec("DEP", "1", "15", "SALARY", "INC", "2150.00");
const std::string kOld = r1 + r2;
const std::string kOlderBackup = "older backup";
// The register after the change every case makes: the water bill cleared.
const std::string kNew = [] {
  std::string s = r1;
  s[66] = 'P';
  return s + r2;
}();

// Five seconds after the in-memory disk's first change.
constexpr int64_t kThen = pc::MemoryFiles::kStartNs + 5'000'000'000;

class Save : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    // The kept versions' names are in local time.
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (old_tz_) {
      ::setenv("TZ", old_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    MemoryDiskTest::TearDown();
  }

  // A fresh folder with the register and an older backup, the register
  // loaded into `rig` and changed.
  void start(Rig& rig) {
    for (const auto& n : names()) remove(n);
    write("CHECKS.26", kOld);
    write("CHECKS.26B", kOlderBackup);
    rig.t->file.file_name = "CHECKS.26";
    rig.t->file.gathered_name = "CHECKS.26";
    set_up_record_area(*rig.t);
    ASSERT_TRUE(load_register_file(*rig.t));
    rig.t->store.area[69 + 66] = 'P';
  }
  // The save, its reasons as tal tells them.
  bool save(Rig& rig, std::vector<std::string>& errors) {
    const size_t before = errors.size();
    const bool saved = save_register_file(*disk_, rig.t->file, rig.t->store, errors, {"/tmp"});
    for (size_t i = before; i < errors.size(); ++i) errors[i] = error_text(errors[i]);
    return saved;
  }
  // The names in the folder but the register and its backup.
  std::set<std::string> others() const {
    auto n = names();
    n.erase("CHECKS.26");
    n.erase("CHECKS.26B");
    return n;
  }
  // The number of file calls of a whole save.
  uint64_t calls_of_a_save() {
    Rig rig{disk_};
    start(rig);
    disk_->calls = 0;
    std::vector<std::string> errors;
    EXPECT_TRUE(save(rig, errors));
    uint64_t n = disk_->calls;
    release_register_file(*disk_, rig.t->file);
    return n;
  }

 private:
  std::optional<std::string> old_tz_;
};

// Every call of the save fails in turn, with hard links and without (where
// every link is refused and the backup is a copy): the name always holds
// the old or the new register, a refused save leaves its contents in a
// rescue file, no temporary file is left, and nothing stays open.
TEST_F(Save, EachCallThatFailsKeepsACompleteRegister) {
  for (bool links : {true, false}) {
    disk_->faults.clear();
    if (!links) disk_->fail(FileCall::link, EPERM, 1, "", 1 << 20);
    const uint64_t n = calls_of_a_save();
    ASSERT_GT(n, 5u);
    for (uint64_t at = 1; at <= n; ++at) {
      SCOPED_TRACE(std::string(links ? "links" : "no links") + ", call " + std::to_string(at));
      Rig rig{disk_};
      start(rig);
      disk_->calls = 0;
      disk_->fail_at = at;
      std::vector<std::string> errors;
      bool ok = save(rig, errors);
      disk_->fail_at.reset();
      release_register_file(*disk_, rig.t->file);
      std::string now = read("CHECKS.26").value_or("(none)");
      EXPECT_TRUE(now == kOld || now == kNew) << now;
      EXPECT_EQ(disk_->open_count(), 0u);
      // Nothing is left but a file the save names.
      for (const auto& name : names()) {
        if (name[0] != '.') continue;
        const std::string told = "left as ./" + name + "; it may be removed";
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&](const std::string& e) { return e.ends_with(told); }))
            << "left: " << name;
      }
      if (ok) {
        // A failed call the save can do without (the lock, the owner, the
        // removal of the older backup once the new register stands).
        EXPECT_EQ(now, kNew);
        EXPECT_EQ(read("CHECKS.26B"), kOld);
        EXPECT_LE(errors.size(), 1u);
        continue;
      }
      ASSERT_EQ(errors.size(), 2u);
      EXPECT_TRUE(errors[0].starts_with("tal: check register file not saved: ")) << errors[0];
      if (now == kNew) {
        EXPECT_EQ(errors[1], "tal: the new contents are in CHECKS.26 but may not be safe on disk");
        continue;
      }
      // A failed save leaves the backup as it was: it is renewed only
      // once the new register stands.
      EXPECT_EQ(read("CHECKS.26B"), kOlderBackup);
      auto rest = others();
      if (errors[1].starts_with("tal: the register was written to ")) {
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_TRUE(rest.begin()->starts_with("CHECKS.26.rescue."));
        EXPECT_EQ(read(*rest.begin()), kNew);
      } else {
        EXPECT_EQ(errors[1],
                  "tal: no rescue file could be written; the changes of this run are lost");
        EXPECT_TRUE(rest.empty());
      }
    }
  }
}

// The program is killed before each call of the save in turn (the disk
// stays as that call found it): a complete register is under the name at
// every cut, and the next start loads it without the create question,
// naming the temporary file that the cut save left.
TEST_F(Save, AKillBeforeAnyCallLeavesACompleteRegister) {
  for (bool links : {true, false}) {
    disk_->faults.clear();
    if (!links) disk_->fail(FileCall::link, EPERM, 1, "", 1 << 20);
    const uint64_t n = calls_of_a_save();
    for (uint64_t at = 1; at <= n + 1; ++at) {
      SCOPED_TRACE(std::string(links ? "links" : "no links") + ", killed at call " +
                   std::to_string(at));
      {
        Rig rig{disk_};
        start(rig);
        disk_->calls = 0;
        disk_->stop_at = at;
        std::vector<std::string> errors;
        bool killed = false;
        try {
          save(rig, errors);
        } catch (const pc::FilesStopped&) {
          killed = true;
        }
        disk_->stop_at.reset();
        EXPECT_EQ(killed, at <= n);
        disk_->close_all();
      }
      std::string now = read("CHECKS.26").value_or("(none)");
      EXPECT_TRUE(now == kOld || now == kNew) << now;
      auto backup = read("CHECKS.26B");
      ASSERT_TRUE(backup);
      EXPECT_TRUE(*backup == kOlderBackup || *backup == kOld) << *backup;
      std::set<std::string> temps;
      for (const auto& name : others()) {
        // The register's temporary file, or the backup's copy's.
        EXPECT_TRUE(name.starts_with(".CHECKS.26.") || name.starts_with(".CHECKS.26B.")) << name;
        temps.insert(name);
      }
      Rig next{disk_};
      next.m.console_input = "n";
      next.m.type("Q");
      std::string row23;
      next.m.on_key_wait = [&](pc::HeadlessMachine& m) { row23 = m.row_text(23, 0, 80); };
      EXPECT_EQ(program_entry(*next.t, {"CHECKS.26"}), 0);
      // The first file on row 23 until the key, every one after the run.
      std::string told;
      for (const auto& temp : temps) {
        told += "tal: an interrupted save of CHECKS.26 left the file " + temp +
                (temp.starts_with(".CHECKS.26B.")
                     ? ", a copy of the register it made for the backup; it may be removed\n"
                     : "; it may hold the edits of that run: to recover them, end tal with F10 "
                       "and rename it to CHECKS.26\n");
      }
      EXPECT_EQ(next.m.stderr_text, told);
      if (temps.empty()) {
        EXPECT_EQ(row23.substr(11, 7), "F1 keys");
      } else if (temps.begin()->starts_with(".CHECKS.26B.")) {
        EXPECT_NE(row23.find(*temps.begin() + " is an interrupted save's copy of CHECKS.26"),
                  std::string::npos)
            << row23;
      } else {
        EXPECT_NE(row23.find(*temps.begin() +
                             " may hold an interrupted run's edits: F10, rename it CHECKS.26"),
                  std::string::npos)
            << row23;
      }
      EXPECT_EQ(read("CHECKS.26"), now);
    }
  }
}

// The file an interrupted save left stands on row 23 inside the full
// screen until the next key, which brings the notice back; after the run
// it is told again on standard error. A long name gives the shorter form.
TEST_F(Save, AnInterruptedSaveIsToldOnRowTwentyThreeUntilTheNextKey) {
  const std::string notice =
      "F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit";
  struct Case {
    std::string name;
    std::string temp;
    std::string shown;
  };
  const Case cases[] = {
      {"CHECKS.26", ".CHECKS.26.a1B2c3",
       ".CHECKS.26.a1B2c3 may hold an interrupted run's edits: F10, rename it CHECKS.26"},
      {"HOUSEHOLD.26", ".HOUSEHOLD.26.a1B2c3",
       ".HOUSEHOLD.26.a1B2c3 may hold an interrupted run's edits"},
      {"CHECKS.26", ".CHECKS.26B.a1B2c3",
       ".CHECKS.26B.a1B2c3 is an interrupted save's copy of CHECKS.26; it may go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp);
    for (const auto& n : names()) remove(n);
    write(c.name, kOld);
    write(c.temp, kNew);
    Rig rig{disk_};
    rig.m.type("FQ");
    std::vector<std::string> rows;
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) { rows.push_back(m.row_text(23, 0, 80)); };
    EXPECT_EQ(program_entry(*rig.t, {c.name}), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find(c.shown), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1].substr(11, notice.size()), notice);
    EXPECT_TRUE(rig.m.stderr_text.starts_with("tal: an interrupted save of " + c.name +
                                              " left the file " + c.temp))
        << rig.m.stderr_text;
    EXPECT_EQ(read(c.temp), kNew);
  }
}

// Without hard links the backup is a copy put in place atomically.
TEST_F(Save, WithoutHardLinksTheBackupIsACopy) {
  for (int error : {EPERM, EXDEV, ENOTSUP, EMLINK}) {
    disk_->faults.clear();
    disk_->fail(FileCall::link, error, 1, "", 100);
    Rig rig{disk_};
    start(rig);
    std::vector<std::string> errors;
    EXPECT_TRUE(save(rig, errors)) << error;
    release_register_file(*disk_, rig.t->file);
    EXPECT_EQ(read("CHECKS.26"), kNew);
    EXPECT_EQ(read("CHECKS.26B"), kOld);
    pc::FileInfo a, b;
    ASSERT_EQ(disk_->info(path("CHECKS.26B"), a), 0);
    ASSERT_EQ(disk_->info(path("CHECKS.26"), b), 0);
    EXPECT_FALSE(a.same_file(b));
    EXPECT_TRUE(others().empty());
    EXPECT_TRUE(errors.empty());
  }
}

// Another program changes the register while tal has it open, in place or
// by putting a new file under the name: its version is kept under the name
// and its modification time, the backup is that version too, and tal's
// version is saved; the kept file is never replaced by a later save.
TEST_F(Save, AFileChangedByAnotherProgramIsKept) {
  const std::string theirs = r2 + r1;
  struct Case {
    const char* what;
    bool in_place;
    bool links;
  };
  const Case cases[] = {{"changed in place", true, true},
                        {"replaced by a new file", false, true},
                        {"replaced, no hard links", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk_->faults.clear();
    if (!c.links) disk_->fail(FileCall::link, EPERM, 1, "", 100);
    Rig rig{disk_};
    start(rig);
    disk_->now_ns = kThen;
    if (c.in_place) {
      disk_->put(path("CHECKS.26"), theirs);
    } else {
      disk_->put_new(path("CHECKS.26"), theirs);
    }
    std::vector<std::string> errors;
    EXPECT_TRUE(save(rig, errors));
    release_register_file(*disk_, rig.t->file);
    EXPECT_EQ(read("CHECKS.26"), kNew);
    EXPECT_EQ(read("CHECKS.26B"), theirs);
    EXPECT_EQ(read("CHECKS.26.20261222-093010"), theirs);
    EXPECT_EQ(others(), std::set<std::string>{"CHECKS.26.20261222-093010"});
    EXPECT_EQ(errors, std::vector<std::string>{
                          "tal: CHECKS.26 was changed by another program while tal had it open; "
                          "that version is kept as CHECKS.26.20261222-093010"});
  }

  // A second change in the same second takes the next free name; a save of
  // an unchanged register leaves the kept versions alone.
  disk_->faults.clear();
  for (int run = 0; run < 3; ++run) {
    Rig rig{disk_};
    rig.t->file.file_name = "CHECKS.26";
    set_up_record_area(*rig.t);
    ASSERT_TRUE(load_register_file(*rig.t));
    disk_->now_ns = kThen;
    if (run < 2) disk_->put(path("CHECKS.26"), r1);
    std::vector<std::string> errors;
    EXPECT_TRUE(save(rig, errors));
    release_register_file(*disk_, rig.t->file);
    EXPECT_EQ(errors.size(), run < 2 ? 1u : 0u);
  }
  EXPECT_EQ(others(),
            (std::set<std::string>{"CHECKS.26.20261222-093010", "CHECKS.26.20261222-093010-2",
                                   "CHECKS.26.20261222-093010-3"}));
  EXPECT_EQ(read("CHECKS.26.20261222-093010"), theirs);
  EXPECT_EQ(read("CHECKS.26.20261222-093010-2"), r1);
  EXPECT_EQ(read("CHECKS.26.20261222-093010-3"), r1);
}

// When the other version cannot be kept the register is not replaced.
TEST_F(Save, AChangedFileThatCannotBeKeptStopsTheSave) {
  Rig rig{disk_};
  start(rig);
  disk_->put(path("CHECKS.26"), r2);
  disk_->fail(FileCall::link, EACCES);
  std::vector<std::string> errors;
  EXPECT_FALSE(save(rig, errors));
  release_register_file(*disk_, rig.t->file);
  EXPECT_EQ(read("CHECKS.26"), r2);
  EXPECT_EQ(read("CHECKS.26B"), kOlderBackup);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(
      errors[0].starts_with("tal: check register file not saved: cannot keep the version "
                            "of CHECKS.26 another program wrote as CHECKS.26.2026"))
      << errors[0];
  EXPECT_TRUE(errors[0].ends_with(": Permission denied")) << errors[0];
  EXPECT_TRUE(errors[1].starts_with("tal: the register was written to ")) << errors[1];
}

// The whole program: the change during the run is told after the full
// screen, and the run ends with status 0.
TEST_F(Save, TheKeptVersionIsToldAfterTheFullScreen) {
  write("CHECKS.26", kOld);
  Rig rig{disk_};
  rig.m.on_key_wait = [this](pc::HeadlessMachine& m) {
    if (m.keys.size() == 1) disk_->put_new(path("CHECKS.26"), r2);
  };
  rig.m.type("Q");
  disk_->now_ns = pc::MemoryFiles::kStartNs + 3'600'000'000'000;  // an hour on
  EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0);
  EXPECT_FALSE(rig.m.full_screen);
  EXPECT_EQ(rig.m.stderr_text,
            "tal: CHECKS.26 was changed by another program while tal had it open; that version "
            "is kept as CHECKS.26.20261222-103005\n");
  EXPECT_EQ(read("CHECKS.26.20261222-103005"), r2);
  EXPECT_EQ(read("CHECKS.26"), kOld);
}

// A name that is not there: the create question only when nothing shows
// that a register was there, else the file to recover from is named.
TEST_F(Save, AMissingRegisterIsToldWithTheFileToRecoverFrom) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string told;                                        // empty: the create question
  };
  const std::string missing = "CHECK REGISTER FILE IS MISSING: CHECKS.26\n";
  const Case cases[] = {
      {"a backup", {{"CHECKS.26B", kOld}}, missing + "RECOVER IT FROM ITS BACKUP CHECKS.26B\n"},
      {"a temporary file",
       {{".CHECKS.26.a1B2c3", kNew}},
       missing + "RECOVER IT FROM THE FILE OF AN INTERRUPTED SAVE .CHECKS.26.a1B2c3\n"},
      {"both, and two temporary files",
       {{"CHECKS.26B", kOld}, {".CHECKS.26.000001", kNew}, {".CHECKS.26.000002", kNew}},
       missing + "RECOVER IT FROM ITS BACKUP CHECKS.26B\n"
                 "OR FROM THE FILE OF AN INTERRUPTED SAVE .CHECKS.26.000001\n"
                 "OR FROM THE FILE OF AN INTERRUPTED SAVE .CHECKS.26.000002\n"},
      {"other names only",
       {{"CHECKS.26.rescue.123456", kNew},
        {".CHECKS.26.12345", kNew},
        {".CHECKS.26.1234567", kNew},
        {".CHECKS.26.12-456", kNew},
        {"CHECKS.26.20261222-093010", kNew},
        {".CHECKS.25.123456", kNew},
        {"CHECKS.25B", kNew}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& n : names()) remove(n);
    for (const auto& [name, bytes] : c.files) write(name, bytes);
    const auto before = names();
    Rig rig{disk_};
    rig.m.console_input = "y";
    rig.m.type("Q");
    int status = program_entry(*rig.t, {"CHECKS.26"});
    if (c.told.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(rig.m.stderr_text, "CREATE NEW CHECK REGISTER FILE (Y/N): y\n");
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(rig.m.stderr_text, c.told);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(rig.m.full_screen_begins, 0);
  }
}

// A symbolic link to a file that is not there is told before any question.
TEST_F(Save, ADanglingSymbolicLinkIsTold) {
  disk_->put_link(path("CHECKS.26"), "gone/REAL.26");
  disk_->put_link(path("LINK.26"), "NOWHERE.26");
  for (const char* name : {"CHECKS.26", "LINK.26"}) {
    Rig rig{disk_};
    rig.m.console_input = "y";
    EXPECT_EQ(program_entry(*rig.t, {name}), 1) << name;
    EXPECT_EQ(rig.m.stderr_text,
              std::string("CHECK REGISTER FILE IS A SYMBOLIC LINK TO A FILE THAT IS NOT THERE: ") +
                  name + "\n");
    EXPECT_EQ(names(), (std::set<std::string>{"CHECKS.26", "LINK.26"}));
    EXPECT_TRUE(is_link(name));
  }
}

}  // namespace
}  // namespace tal
