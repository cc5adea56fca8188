#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/params.h"
#include "support/rig.h"

namespace tal {
namespace {

namespace fs = std::filesystem;
using test::Rig;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string block_text(const ParameterBlock& b) {
  return std::string(b.begin(), b.end());
}

struct Settings : ::testing::Test {
  std::string dir;
  std::string path;

  Settings() {
    std::string templ = (fs::temp_directory_path() / "tal-settings-XXXXXX").string();
    dir = mkdtemp(templ.data());
    path = dir + "/config/tal/TAL.PAR";
  }
  ~Settings() override { fs::remove_all(dir); }

  // One run: load, copy, parameters, then the write-back after Q.
  struct Run {
    Rig rig;
    bool parsed = false;
    bool written = false;
  };
  std::unique_ptr<Run> run(std::string_view tail, void (*during)(Tal&) = nullptr) {
    auto r = std::make_unique<Run>();
    Tal& t = *r->rig.t;
    t.params.settings_path = path;
    load_parameter_block(t);
    copy_parameter_block(t);
    r->parsed = parse_parameters(t, tail);
    if (during != nullptr) during(t);
    r->written = write_parameter_block(t);
    return r;
  }

  std::vector<std::string> files_in(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
  }
};

TEST_F(Settings, MissingFileGivesTheDeliveredValuesAndIsCreatedOnAChange) {
  auto first = run("");
  EXPECT_TRUE(first->written);
  EXPECT_FALSE(fs::exists(path)) << "nothing changed, nothing written";
  EXPECT_FALSE(fs::exists(dir + "/config"));
  EXPECT_EQ(first->rig.t->params.stored, delivered_parameter_block());

  auto second = run("/HN:105/VN:-3");
  EXPECT_TRUE(second->written);
  ParameterBlock changed = delivered_parameter_block();
  changed[kParamHN] = 105;
  changed[kParamVN] = static_cast<uint8_t>(-3);
  EXPECT_EQ(slurp(path), "{ZUN}" + block_text(changed));
  EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
  EXPECT_TRUE(second->rig.t->app.deferred_errors.empty());

  // The next run without parameters finds the values, and the display shows them.
  Rig next;
  Tal& t = *next.t;
  t.params.settings_path = path;
  load_parameter_block(t);
  copy_parameter_block(t);
  EXPECT_EQ(t.params.stored, changed);
  show_parameter_display(t);
  EXPECT_EQ(next.row(16, 7, 7), "/HN:105");
  EXPECT_EQ(next.row(15, 7, 6), "/VN:-3");
}

TEST_F(Settings, RepeatingTheStoredValuesLeavesTheFileUntouched) {
  ASSERT_TRUE(run("/HN:105")->written);
  // An old time stamp, so that any rewrite would show.
  timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string bytes = slurp(path);

  auto again = run("/HN:105/hn:105");
  EXPECT_TRUE(again->parsed);
  EXPECT_TRUE(again->written);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(slurp(path), bytes);
}

TEST_F(Settings, ColourChangeAloneIsWrittenBack) {
  auto r = run("", [](Tal& t) {
    t.params.working[kParamForeground] = 14;
    t.params.working[kParamBackground] = 0;
  });
  EXPECT_TRUE(r->written);
  std::string bytes = slurp(path);
  ASSERT_EQ(bytes.size(), 85u);
  EXPECT_EQ(bytes[5 + kParamForeground], 14);
  EXPECT_EQ(bytes[5 + kParamBackground], 0);
}

TEST_F(Settings, BytesOutsideTheBlockAndReservedBytesStayAsRead) {
  fs::create_directories(dir + "/config/tal");
  ParameterBlock block = delivered_parameter_block();
  for (int i = 0; i < 33; ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
  block[kParamCapacity] = 0x34;
  block[kParamCapacity + 1] = 0x12;
  block[36] = 0xEE;
  block[37] = 0xDD;
  for (int i = 61; i < kBlockSize; ++i) block[i] = static_cast<uint8_t>(i);
  std::string trailer = std::string("behind the block\0\xFF", 18) + std::string(600, 'x');
  std::string original = "{ZUN}" + block_text(block) + trailer;
  spit(path, original);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  auto r = run("/PS:100");
  EXPECT_EQ(r->rig.t->params.stored, block);
  EXPECT_TRUE(r->written);
  std::string expected = original;
  expected[5 + kParamPageSize] = 100;
  EXPECT_EQ(slurp(path), expected);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
}

TEST_F(Settings, FileWithoutAWholeMarkedBlockIsUsedForNothing) {
  const std::string contents[] = {
      "{ZUX}" + block_text(delivered_parameter_block()),  // another marker
      "",                                                 // empty
      "{ZU",                                              // cut in the marker
      "{ZUN}" + std::string(79, '\0'),                    // cut in the block
  };
  for (const std::string& c : contents) {
    fs::create_directories(dir + "/config/tal");
    spit(path, c);
    auto r = run("/HN:105");
    Tal& t = *r->rig.t;
    EXPECT_TRUE(t.params.settings_exists);
    EXPECT_FALSE(t.params.settings_has_marker);
    EXPECT_EQ(t.params.stored, delivered_parameter_block());
    EXPECT_EQ(param(t, kParamHN), 105);
    EXPECT_FALSE(r->written);
    EXPECT_EQ(slurp(path), c);
    ASSERT_EQ(t.app.deferred_errors.size(), 1u);
    EXPECT_EQ(t.app.deferred_errors[0].find("tal: settings not saved to " + path + ": "), 0u)
        << t.app.deferred_errors[0];
    EXPECT_EQ(t.app.deferred_errors[0].find('\n'), std::string::npos);
  }
}

TEST_F(Settings, FileReplacedWithoutTheMarkerDuringTheRunIsRefused) {
  auto r = run("/HN:105", [](Tal& t) {
    fs::create_directories(fs::path(t.params.settings_path).parent_path());
    spit(t.params.settings_path, "not settings");
  });
  EXPECT_FALSE(r->written);
  EXPECT_EQ(slurp(path), "not settings");
  EXPECT_EQ(r->rig.t->app.deferred_errors.size(), 1u);
}

TEST_F(Settings, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(run("/HN:105")->written);
  std::string bytes = slurp(path);
  auto r = run("/HN:7", [](Tal& t) {
    static_cast<pc::HeadlessMachine&>(t.m).failing_steps.insert(pc::FileStep::write_settings);
  });
  EXPECT_FALSE(r->written);
  EXPECT_EQ(slurp(path), bytes);
  EXPECT_EQ(files_in(dir + "/config/tal"), std::vector<std::string>{"TAL.PAR"});
  ASSERT_EQ(r->rig.t->app.deferred_errors.size(), 1u);
  EXPECT_EQ(r->rig.t->app.deferred_errors[0],
            "tal: settings not saved to " + path + ": " + std::strerror(EIO));
}

TEST_F(Settings, UnreadablePlaceIsNotWritten) {
  fs::create_directories(path);  // a folder where the file should be
  auto r = run("/HN:105");
  EXPECT_TRUE(r->rig.t->params.settings_exists);
  EXPECT_FALSE(r->written);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(r->rig.t->app.deferred_errors.size(), 1u);
}

TEST_F(Settings, SymbolicLinkStaysAndItsTargetGetsTheBlock) {
  ASSERT_TRUE(run("/HN:105")->written);
  std::string real = dir + "/real.par";
  fs::rename(path, real);
  fs::create_symlink(real, path);
  ASSERT_TRUE(run("/HN:106")->written);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(static_cast<uint8_t>(slurp(real)[5 + kParamHN]), 106);
}

// Sets or clears an environment variable for the test's lifetime.
struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value != nullptr) {
      setenv(n, value, 1);
    } else {
      unsetenv(n);
    }
  }
  ~EnvVar() {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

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

TEST(SettingsPath, LoadTakesThePathFromTheEnvironmentWhenNoneIsSet) {
  std::string templ = (fs::temp_directory_path() / "tal-settings-XXXXXX").string();
  std::string dir = mkdtemp(templ.data());
  EnvVar a("TAL_SETTINGS", (dir + "/s.par").c_str());
  Rig rig;
  load_parameter_block(*rig.t);
  EXPECT_EQ(rig.t->params.settings_path, dir + "/s.par");
  EXPECT_FALSE(rig.t->params.settings_exists);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tal
