// Files held in memory for a test: the headless machine's file service,
// shared by every rig the test makes, with the settings file placed in its
// working folder. Helpers put files in and read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/headless.h"

namespace tal::test {

class MemoryDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { keep("TAL_SETTINGS", path("TAL.PAR")); }
  // The variables the test set, back as they were, the last set first.
  void TearDown() override {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
    kept_.clear();
  }
  // Sets an environment variable for the test; TearDown puts it back.
  void keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    disk_->put(path(name), bytes);
  }
  // The file's bytes, or nothing when it does not exist.
  std::optional<std::string> read(const std::string& name) const { return disk_->get(path(name)); }
  // The names in the folder, the settings file left out.
  std::set<std::string> names() const {
    std::set<std::string> n = disk_->names(dir_);
    n.erase("TAL.PAR");
    return n;
  }
  void remove(const std::string& name) const { disk_->remove(path(name)); }
  bool is_link(const std::string& name) const {
    pc::FileInfo info;
    return disk_->info(path(name), info, false) == 0 && info.kind == pc::FileKind::link;
  }
  uint32_t mode(const std::string& name) const {
    pc::FileInfo info;
    return disk_->info(path(name), info) == 0 ? info.mode : 0;
  }

  std::shared_ptr<pc::MemoryFiles> disk_ = std::make_shared<pc::MemoryFiles>();
  const std::string dir_ = disk_->cwd;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace tal::test
