// Where a failed save puts its rescue file: the register's folder, else the
// folders the program names (the home folder, then the temporary folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

// Sets an environment variable for the test's length (unset when nullptr).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Rescue : test::MemoryDiskTest {
  // Loads CHECKS.26, changes a mark and makes the register's own folder
  // refuse new files: the save's temporary file and a rescue file there.
  void prepare(Rig& rig) {
    write("CHECKS.26", r1);
    rig.t->file.file_name = "CHECKS.26";
    rig.t->file.gathered_name = "CHECKS.26";
    set_up_record_area(*rig.t);
    ASSERT_TRUE(load_register_file(*rig.t));
    rig.t->store.area[69 + 66] = 'P';
    disk_->fail(FileCall::create_temp, EACCES, 1, "./", 2);
  }
  // The one file in the folder, its path; empty when none or several.
  std::string only_file(const std::string& folder) const {
    auto n = disk_->names(folder);
    return n.size() == 1 ? folder + "/" + *n.begin() : std::string{};
  }
  std::string changed() const {
    std::string c = r1;
    c[66] = 'P';
    return c;
  }
};

TEST_F(Rescue, TheFirstFolderThatTakesItGetsTheRescueFile) {
  for (auto* f : {"/safe", "/later"}) disk_->put_folder(f);
  Rig rig{disk_};
  prepare(rig);
  std::vector<std::string> errors;
  EXPECT_FALSE(save_register_file(rig.m.files(), rig.t->file, rig.t->store, errors,
                                  {"/gone", "/safe", "/later"}));
  for (std::string& e : errors) e = error_text(e);
  const std::string rescue = only_file("/safe");
  ASSERT_FALSE(rescue.empty());
  EXPECT_TRUE(rescue.starts_with("/safe/CHECKS.26.rescue.")) << rescue;
  EXPECT_EQ(disk_->get(rescue), changed());
  EXPECT_TRUE(disk_->names("/later").empty());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "tal: the register was written to " + rescue);
  EXPECT_EQ(read("CHECKS.26"), r1);
  release_register_file(rig.m.files(), rig.t->file);
}

// The program names the home folder, then TMPDIR or else /tmp.
TEST_F(Rescue, TheHomeFolderThenTheTemporaryFolder) {
  struct Case {
    const char* home;
    const char* tmpdir;
    const char* folder;  // where the rescue file goes
  };
  const Case cases[] = {
      {"/home/u", "/scratch", "/home/u"},
      {nullptr, "/scratch", "/scratch"},
      {"", "", "/tmp"},
      {"/home/gone", nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    disk_ = std::make_shared<pc::MemoryFiles>();
    for (auto* f : {"/home/u", "/scratch", "/tmp"}) disk_->put_folder(f);
    ScopedEnv home("HOME", c.home);
    ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    Rig rig{disk_};
    prepare(rig);
    EXPECT_FALSE(save_register_file(*rig.t)) << c.folder;
    const std::string rescue = only_file(c.folder);
    EXPECT_TRUE(rescue.starts_with(std::string(c.folder) + "/CHECKS.26.rescue.")) << c.folder;
    EXPECT_EQ(disk_->get(rescue), changed()) << c.folder;
    release_register_file(rig.m.files(), rig.t->file);
  }
}

}  // namespace
}  // namespace tal
