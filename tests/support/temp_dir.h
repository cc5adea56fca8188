// A fresh directory for a test's files, made the working directory while
// the test runs, with the settings file placed inside it; removed after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace tal::test {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tal-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const char* settings = std::getenv("TAL_SETTINGS");
    if (settings != nullptr) old_settings_ = settings;
    ::setenv("TAL_SETTINGS", (dir_ / "TAL.PAR").c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    if (old_settings_) {
      ::setenv("TAL_SETTINGS", old_settings_->c_str(), 1);
    } else {
      ::unsetenv("TAL_SETTINGS");
    }
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // The file's bytes, or nothing when it does not exist.
  std::optional<std::string> read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the directory, the settings file left out.
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename() != "TAL.PAR") n.insert(e.path().filename().string());
    return n;
  }

  std::filesystem::path dir_;

 private:
  std::filesystem::path old_cwd_;
  std::optional<std::string> old_settings_;
};

}  // namespace tal::test
