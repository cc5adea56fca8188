/*
 * Takes the settings file through whole program runs: load_parameter_block fills the stored block,
 * copy_parameter_block makes the working one, parameters change the working one, and
 * write_parameter_block saves it when the two differ. The file is a five-byte marker, the 80-byte
 * block and whatever follows it. Files live in a memory disk that outlasts the single runs, so one
 * run can read what another wrote, and calls on it can be made to fail. Trouble while loading goes
 * to standard error at once, while a failed save is kept in deferred_errors. The last tests cover
 * how the file's path is found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/params.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::Rig;

// The files of the rig's machine, held in memory.
pc::MemoryFiles& disk_of(Tal& t) {
  // The cast is not checked at run time: t has to belong to a Rig, whose machine is a
  // HeadlessMachine.
  return *static_cast<pc::HeadlessMachine&>(t.m).disk;
}

std::string block_text(const ParameterBlock& b) {
  // Built from iterators, so the zero bytes in the block are kept and do not end the text.
  return std::string(b.begin(), b.end());
}

// Holds what lasts from one run to the next: the disk and the path of the settings file. Machine
// and parameters belong to a Run and start anew each time.
struct Settings : ::testing::Test {
  std::shared_ptr<pc::MemoryFiles> disk = std::make_shared<pc::MemoryFiles>();
  std::string dir = disk->cwd + "/home";
  std::string path = dir + "/config/tal/TAL.PAR";

  // Creates the home folder alone; config and config/tal are missing until a save or a test makes
  // them.
  Settings() { disk->put_folder(dir); }

  // Does not fail on a missing file, so tests that need to know whether it is there ask exists()
  // as well.
  std::string slurp(const std::string& name) const { return disk->get(name).value_or(""); }
  void spit(const std::string& name, std::string_view data) const { disk->put(name, data); }

  // One run: load, copy, parameters, then the write-back after Q.
  struct Run {
    explicit Run(std::shared_ptr<pc::MemoryFiles> disk) : rig(std::move(disk)) {}
    Rig rig;
    bool parsed = false;
    bool written = false;
  };
  // The callback stands for things that happen while the program is in use. It is a plain function
  // pointer, so its lambdas cannot capture and reach the disk through disk_of.
  std::unique_ptr<Run> run(std::string_view tail, void (*during)(Tal&) = nullptr) {
    auto r = std::make_unique<Run>(disk);
    Tal& t = *r->rig.t;
    // Has to be set before the load, which would otherwise take the path from the environment.
    t.params.settings_path = path;
    load_parameter_block(t);
    // Comes before the parameters: a copy made after them would overwrite what they set.
    copy_parameter_block(t);
    r->parsed = parse_parameters(t, tail);
    if (during != nullptr) during(t);
    // True means that nothing went wrong, which includes the case where there was nothing to save.
    r->written = write_parameter_block(t);
    return r;
  }

  std::vector<std::string> files_in(const std::string& folder) const {
    std::set<std::string> names = disk->names(folder);
    return {names.begin(), names.end()};
  }
};

// Follows three starts on one disk: one without a change, one that changes two values, and one
// that reads them back.
TEST_F(Settings, MissingFileGivesTheDeliveredValuesAndIsCreatedOnAChange) {
  auto first = run("");
  EXPECT_TRUE(first->written);
  EXPECT_FALSE(disk->exists(path)) << "nothing changed, nothing written";
  // The folders are not created either as long as there is nothing to save.
  EXPECT_FALSE(disk->exists(dir + "/config"));
  EXPECT_EQ(first->rig.t->params.stored, delivered_parameter_block());

  auto second = run("/HN:105/VN:-3");
  EXPECT_TRUE(second->written);
  ParameterBlock changed = delivered_parameter_block();
  changed[kParamHN] = 105;
  changed[kParamVN] = static_cast<uint8_t>(-3);
  EXPECT_EQ(slurp(path), "{ZUN}" + block_text(changed));
  // The list must hold this one name, so a temporary file left behind would show.
  EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
  EXPECT_TRUE(second->rig.t->app.deferred_errors.empty());

  // The next run without parameters finds the values, and the display shows them.
  Rig next{disk};
  // This start is written out by hand because it needs neither parameters nor a save.
  Tal& t = *next.t;
  t.params.settings_path = path;
  load_parameter_block(t);
  copy_parameter_block(t);
  EXPECT_EQ(t.params.stored, changed);
  show_parameter_display(t);
  EXPECT_EQ(next.row(16, 7, 7), "/HN:105");
  EXPECT_EQ(next.row(15, 7, 6), "/VN:-3");
}

// What counts is whether the values differ from the stored ones, not whether parameters were
// given.
TEST_F(Settings, RepeatingTheStoredValuesLeavesTheFileUntouched) {
  ASSERT_TRUE(run("/HN:105")->written);
  // The file and its count of writes, so that any rewrite would show.
  pc::FileInfo before;
  ASSERT_EQ(disk->info(path, before), 0);
  uint64_t writes = disk->writes_to(path);
  std::string bytes = slurp(path);

  auto again = run("/HN:105/hn:105");
  EXPECT_TRUE(again->parsed);
  EXPECT_TRUE(again->written);
  pc::FileInfo after;
  ASSERT_EQ(disk->info(path, after), 0);
  // Saving replaces the file by renaming a new one over it, which would give another inode; the
  // count of writes covers writing in place.
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(disk->writes_to(path), writes);
  EXPECT_EQ(slurp(path), bytes);
}

TEST_F(Settings, ColourChangeAloneIsWrittenBack) {
  auto r = run("", [](Tal& t) {
    // Changed in the working block during the run, as opposed to on the command line; the save
    // must notice it all the same.
    t.params.working[kParamForeground] = 14;
    t.params.working[kParamBackground] = 0;
  });
  EXPECT_TRUE(r->written);
  std::string bytes = slurp(path);
  // Five bytes of marker and 80 of block; an offset in the block is therefore found five bytes
  // further on in the file.
  ASSERT_EQ(bytes.size(), 85u);
  EXPECT_EQ(bytes[5 + kParamForeground], 14);
  EXPECT_EQ(bytes[5 + kParamBackground], 0);
}

// Fills the bytes that no setting uses with recognisable values, so that a save which rebuilt the
// file from known settings would lose them.
TEST_F(Settings, BytesOutsideTheBlockAndReservedBytesStayAsRead) {
  disk->put_folder(dir + "/config/tal");
  ParameterBlock block = delivered_parameter_block();
  for (int i = 0; i < 33; ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
  // The capacity becomes 0x1234, or 4660, low byte first. It is in range, so the block is still
  // accepted.
  block[kParamCapacity] = 0x34;
  block[kParamCapacity + 1] = 0x12;
  block[36] = 0xEE;
  block[37] = 0xDD;
  for (int i = 61; i < kBlockSize; ++i) block[i] = static_cast<uint8_t>(i);
  // The length is given because the text contains a zero byte, where a plain literal would end: 16
  // letters and blanks, the zero and 0xFF make 18.
  std::string trailer = std::string("behind the block\0\xFF", 18) + std::string(600, 'x');
  std::string original = "{ZUN}" + block_text(block) + trailer;
  spit(path, original);
  // A new file renamed into place would have its own mode, so the save has to carry this one over.
  disk->change_mode(path, 0640);

  auto r = run("/PS:100");
  EXPECT_EQ(r->rig.t->params.stored, block);
  EXPECT_TRUE(r->written);
  std::string expected = original;
  // The page size is at offset 47 of the block, byte 52 of the file, and is the one byte that may
  // change.
  expected[5 + kParamPageSize] = 100;
  EXPECT_EQ(slurp(path), expected);
  pc::FileInfo info;
  ASSERT_EQ(disk->info(path, info), 0);
  EXPECT_EQ(info.mode, 0640u);
  EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
}

// Such a file may belong to something else, so it is neither read for values nor overwritten.
TEST_F(Settings, FileWithoutAWholeMarkedBlockIsUsedForNothing) {
  const std::string contents[] = {
      "{ZUX}" + block_text(delivered_parameter_block()),  // another marker
      "",                                                 // empty
      "{ZU",                                              // cut in the marker
      "{ZUN}" + std::string(79, '\0'),                    // cut in the block
  };
  for (const std::string& c : contents) {
    disk->put_folder(dir + "/config/tal");
    spit(path, c);
    auto r = run("/HN:105");
    Tal& t = *r->rig.t;
    EXPECT_TRUE(t.params.settings_exists);
    // Also false for the last content, whose marker is right but whose block is one byte short.
    EXPECT_FALSE(t.params.settings_has_marker);
    EXPECT_EQ(t.params.stored, delivered_parameter_block());
    // The parameter still counts for this run; what is refused is the saving.
    EXPECT_EQ(param(t, kParamHN), 105);
    EXPECT_FALSE(r->written);
    EXPECT_EQ(slurp(path), c);
    ASSERT_EQ(t.app.deferred_errors.size(), 1u);
    // Finding the text at position 0 means that the message starts with it; the reason after it is
    // left open here.
    EXPECT_EQ(t.app.deferred_errors[0].find("tal: settings not saved to " + path + ": "), 0u)
        << t.app.deferred_errors[0];
    EXPECT_EQ(t.app.deferred_errors[0].find('\n'), std::string::npos);
  }
}

// A block with a value the command line could not have given is a bad
// settings file: the delivered values, the reason told at once, and the
// file not written, not even when a setting is changed on the command line.
TEST_F(Settings, AValueOutOfItsRangeMakesABadSettingsFile) {
  struct Case {
    int offset;
    int value;
    std::string why;
  };
  // The vertical setting is read as signed, so 0x80 is reported as -128, one below its range,
  // while HM shows its 200 as unsigned.
  const Case cases[] = {
      {kParamCapacity, 0, "the record capacity 0, not 1 or more"},
      {kParamPageSize, 9, "/PS 9, not 10 to 127"},
      {kParamPageSize, 128, "/PS 128, not 10 to 127"},
      {kParamKeyCase, 4, "/KC 4, not 0 to 3"},
      {kParamTone, 255, "/TC 255, not 0 to 3"},
      {kParamHM, 200, "/HM 200, not 0 to 127"},
      {kParamLargePrint, 2, "/LP 2, not 0 to 1"},
      {kParamVX, 0x80, "/VX -128, not -127 to 127"},
      {kParamDisplayMode, 0, "/M1 /M2 0, not 1 or 2"},
      {kParamYearDigits, 3, "/Y2 /Y4 3, not 2 or 4"},
      {kParamCheckMoves, 2, "/GP /DP 2, not 0 or 1"},
      {kParamPaper, 7, "/CF /SS 7, not 0 or 1"},
      {kParamMemo, 2, "/XM /IM 2, not 0 or 1"},
  };
  disk->put_folder(dir + "/config/tal");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ParameterBlock block = delivered_parameter_block();
    // A good value that differs from the delivered 40. It must be gone as well, because one bad
    // byte rules out the whole block.
    block[kParamHN] = 99;
    block[c.offset] = static_cast<uint8_t>(c.value);
    // The capacity takes two bytes; with the delivered 3 left in the high one it would be 768 and
    // in range.
    if (c.offset == kParamCapacity) block[kParamCapacity + 1] = 0;
    const std::string original = "{ZUN}" + block_text(block);
    const std::string why = "a value out of its range: " + c.why;
    for (const char* tail : {"", "/HN:105"}) {
      spit(path, original);
      auto r = run(tail);
      Tal& t = *r->rig.t;
      EXPECT_EQ(t.params.stored, delivered_parameter_block());
      EXPECT_EQ(r->rig.m.stderr_text,
                "tal: settings in " + path + " not used, delivered values instead: " + why + "\n");
      EXPECT_EQ(slurp(path), original);
      EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
      // Without a change there is nothing to save, so the write-back succeeds and adds no second
      // message. With /HN:105 there is, and it is refused for the reason already given at the
      // load.
      if (*tail == 0) {
        EXPECT_TRUE(r->written);
        EXPECT_TRUE(t.app.deferred_errors.empty());
      } else {
        EXPECT_EQ(param(t, kParamHN), 105);
        EXPECT_FALSE(r->written);
        EXPECT_EQ(t.app.deferred_errors,
                  std::vector<std::string>{"tal: settings not saved to " + path + ": " + why});
      }
    }
  }
}

// With a capacity of 0 in the settings file the register still loads.
TEST_F(Settings, ACapacityOfNoRecordsStillLoadsTheRegister) {
  disk->put_folder(dir + "/config/tal");
  ParameterBlock block = delivered_parameter_block();
  block[kParamCapacity] = 0;
  block[kParamCapacity + 1] = 0;
  spit(path, "{ZUN}" + block_text(block));
  spit(disk->cwd + "/CHECKS.26", test::rec("101", "1", "4", "CITY WATER"));
  Rig rig{disk};
  rig.t->params.settings_path = path;
  rig.m.type("Q");
  EXPECT_EQ(program_entry(*rig.t, {"CHECKS.26"}), 0);
  // The delivered capacity, not the 0 from the file.
  EXPECT_EQ(rig.t->store.capacity, 900);
  EXPECT_EQ(rig.m.stderr_text, "tal: settings in " + path +
                                   " not used, delivered values instead: a value out of its "
                                   "range: the record capacity 0, not 1 or more\n");
}

// There is no file when the run starts; one without the marker appears before the save. The
// write-back must therefore look at the file again and not rely on what the load found.
TEST_F(Settings, FileReplacedWithoutTheMarkerDuringTheRunIsRefused) {
  auto r = run("/HN:105", [](Tal& t) { disk_of(t).put(t.params.settings_path, "not settings"); });
  EXPECT_FALSE(r->written);
  EXPECT_EQ(slurp(path), "not settings");
  EXPECT_EQ(r->rig.t->app.deferred_errors.size(), 1u);
}

// The first run leaves a good file, and the second has its write fail. The old bytes must survive,
// and the error's own text ends the message.
TEST_F(Settings, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(run("/HN:105")->written);
  std::string bytes = slurp(path);
  auto r = run("/HN:7", [](Tal& t) { disk_of(t).fail(pc::FileCall::write, EIO, 1, "TAL.PAR"); });
  EXPECT_FALSE(r->written);
  EXPECT_EQ(slurp(path), bytes);
  EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
  ASSERT_EQ(r->rig.t->app.deferred_errors.size(), 1u);
  EXPECT_EQ(r->rig.t->app.deferred_errors[0],
            "tal: settings not saved to " + path + ": " + std::strerror(EIO));
}

// Every step of the replace that fails keeps the old file whole; a folder
// that cannot be flushed after the rename still holds the new one.
TEST_F(Settings, EachStepOfTheReplaceThatFails) {
  struct Case {
    pc::FileCall call;
    int error;
    bool written;
  };
  const Case cases[] = {
      {pc::FileCall::create_temp, ENOSPC, false}, {pc::FileCall::set_mode, EPERM, false},
      {pc::FileCall::sync, EIO, false},           {pc::FileCall::close, EIO, false},
      {pc::FileCall::rename, EACCES, false},      {pc::FileCall::sync_folder, EIO, true}};
  // The calls on the temporary file ("TAL.PAR.123456"), or on the folder.
  ASSERT_TRUE(run("/HN:105")->written);
  const std::string bytes = slurp(path);
  for (const Case& c : cases) {
    // Removes a fault that the previous case may not have used up, which would otherwise hit the
    // wrong step.
    disk->faults.clear();
    disk->fail(c.call, c.error, 1, c.call == pc::FileCall::sync_folder ? "" : "TAL.PAR.");
    auto r = run("/HN:7");
    int k = static_cast<int>(c.call);
    EXPECT_EQ(r->written, c.written) << k;
    EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"}) << k;
    const auto& errors = r->rig.t->app.deferred_errors;
    // By the time the folder is flushed the rename is done and the new block is in place, so this
    // failure counts as saved and is not reported.
    if (c.written) {
      EXPECT_EQ(static_cast<uint8_t>(slurp(path)[5 + kParamHN]), 7) << k;
      EXPECT_TRUE(errors.empty()) << k;
      disk->faults.clear();
      // Puts 105 back, because a following case that gives /HN:7 again would find nothing to save
      // and never reach its fault.
      ASSERT_TRUE(run("/HN:105")->written);
    } else {
      EXPECT_EQ(slurp(path), bytes) << k;
      ASSERT_EQ(errors.size(), 1u) << k;
      EXPECT_EQ(errors[0], "tal: settings not saved to " + path + ": " + std::strerror(c.error));
    }
  }
}

TEST_F(Settings, UnreadablePlaceIsNotWritten) {
  disk->put_folder(path);  // a folder where the file should be
  // The path is taken, so settings_exists is true, but it cannot be read as a file. The save must
  // leave the folder alone and report one error.
  auto r = run("/HN:105");
  EXPECT_TRUE(r->rig.t->params.settings_exists);
  EXPECT_FALSE(r->written);
  pc::FileInfo info;
  ASSERT_EQ(disk->info(path, info), 0);
  EXPECT_EQ(info.kind, pc::FileKind::folder);
  EXPECT_EQ(r->rig.t->app.deferred_errors.size(), 1u);
}

// Renaming a new file over the link would replace the link itself, so the save has to work on the
// file it points to.
TEST_F(Settings, SymbolicLinkStaysAndItsTargetGetsTheBlock) {
  ASSERT_TRUE(run("/HN:105")->written);
  std::string real = dir + "/real.par";
  ASSERT_EQ(disk->rename(path, real), 0);
  disk->put_link(path, real);
  ASSERT_TRUE(run("/HN:106")->written);
  pc::FileInfo info;
  // With false the link itself is described and not its target.
  ASSERT_EQ(disk->info(path, info, false), 0);
  EXPECT_EQ(info.kind, pc::FileKind::link);
  EXPECT_EQ(static_cast<uint8_t>(slurp(real)[5 + kParamHN]), 106);
}

// Sets or clears an environment variable for the test's lifetime.
struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(const char* n, const char* value) : name(n) {
    // Copied into a string, because setenv may make the pointer from getenv invalid. An unset
    // variable leaves old empty, which the destructor needs to tell it from one that was set.
    if (const char* v = std::getenv(n)) old = v;
    if (value != nullptr) {
      setenv(n, value, 1);
    } else {
      unsetenv(n);
    }
  }
  // Runs at the end of the scope, also when a check returns early, so no setting leaks into
  // another test.
  ~EnvVar() {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

// TAL_SETTINGS names the file itself and comes first, then XDG_CONFIG_HOME with tal/TAL.PAR below
// it, then .config in HOME. Each block's variables are restored before the next block sets its
// own.
TEST(SettingsPath, ComesFromTheEnvironment) {
  {
    EnvVar a("TAL_SETTINGS", "/x/my.par"), b("XDG_CONFIG_HOME", "/cfg"), c("HOME", "/home/u");
    EXPECT_EQ(settings_file_path(), "/x/my.par");
  }
  {
    EnvVar a("TAL_SETTINGS", ""), b("XDG_CONFIG_HOME", "/cfg"), c("HOME", "/home/u");
    EXPECT_EQ(settings_file_path(), "/cfg/tal/TAL.PAR");
  }
  {
    // A relative XDG_CONFIG_HOME is ignored.
    EnvVar a("TAL_SETTINGS", nullptr), b("XDG_CONFIG_HOME", "cfg"), c("HOME", "/home/u");
    EXPECT_EQ(settings_file_path(), "/home/u/.config/tal/TAL.PAR");
  }
  {
    EnvVar a("TAL_SETTINGS", nullptr), b("XDG_CONFIG_HOME", nullptr), c("HOME", "/home/u");
    EXPECT_EQ(settings_file_path(), "/home/u/.config/tal/TAL.PAR");
  }
}

// The load also keeps the path it found in settings_path, so the write-back goes to the same file
// even though none is there yet.
TEST(SettingsPath, LoadTakesThePathFromTheEnvironmentWhenNoneIsSet) {
  EnvVar a("TAL_SETTINGS", "/work/s.par");
  Rig rig;
  load_parameter_block(*rig.t);
  EXPECT_EQ(rig.t->params.settings_path, "/work/s.par");
  EXPECT_FALSE(rig.t->params.settings_exists);
}

}  // namespace
}  // namespace tal
