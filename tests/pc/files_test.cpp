/*
 * Runs the file service against a real POSIX file system and checks results through stat,
 * directory listings and plain reads as well as through the service itself. The fixture gives the
 * file tests a scratch folder, and their paths are built from it. Replacement and update go
 * through replace_file and update_file, which take the service as an argument; open, lock, read
 * and info are called on it directly. The pipe test needs no folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <sstream>
#include <thread>

#include "pc/files/posix.h"
#include "support/scratch_dir.h"

namespace tal::pc {
namespace {

namespace fs = std::filesystem;

// The real file service on a fresh folder.
class PosixFilesTest : public tal::test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    dir = dir_.string();
  }
  std::string slurp(const std::string& name) { return read(path(name)); }
  std::string dir;
  PosixFiles files;
};

TEST_F(PosixFilesTest, TheAtomicReplaceKeepsTheModeAndLeavesNoTemporaryFile) {
  std::ofstream(dir + "/F") << "old";
  Replacement r;
  r.path = dir + "/F";
  r.temp = dir + "/F.XXXXXX";
  // Runs on the temporary file's handle, so the mode is set before the rename puts the file under
  // its final name.
  r.prepare = [this](FileHandle h) { return files.set_mode(h, 0640); };
  ASSERT_EQ(replace_file(files, r, "new contents"), 0);
  EXPECT_EQ(r.failed, ReplaceStep::none);
  EXPECT_EQ(slurp("F"), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(r.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // A folder that is not there: nothing is made.
  Replacement gone;
  gone.path = dir + "/no/F";
  gone.temp = dir + "/no/F.XXXXXX";
  EXPECT_EQ(replace_file(files, gone, "x"), ENOENT);
  EXPECT_EQ(gone.failed, ReplaceStep::create_temp);
}

// Runs that update one file at once, each adding a line to what it finds
// (as each import adds its learned pair or its account): none is lost.
TEST_F(PosixFilesTest, UpdatesAtOnceLoseNothing) {
  constexpr int kRuns = 16;
  // Nothing here makes the memory folder, so the update itself has to.
  const std::string file = dir + "/memory/pairs";
  std::latch start(kRuns);
  std::vector<std::thread> runs;
  std::vector<int> results(kRuns, -1);
  for (int k = 0; k < kRuns; ++k) {
    // k is captured by value because the loop goes on changing it; the rest may be references
    // since the threads are joined before those locals go.
    runs.emplace_back([&, k] {
      PosixFiles own;
      FileUpdate u;
      u.path = file;
      u.change = [k](const std::optional<std::string>& current) {
        // Read, then a pause in which the others would write.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The run that finds no file starts from an empty string; if run 3 comes first it writes
        // "3\n", and run 7 then writes "3\n7\n".
        return std::optional<std::string>(current.value_or("") + std::to_string(k) + "\n");
      };
      start.arrive_and_wait();
      results[k] = update_file(own, u);
    });
  }
  for (std::thread& r : runs) r.join();
  EXPECT_EQ(results, std::vector<int>(kRuns, 0));
  std::istringstream lines(slurp("memory/pairs"));
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  // Each run adds a different number, so a lost update shows as fewer than 16 distinct lines.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kRuns));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/memory"), fs::directory_iterator()), 1);
}

TEST_F(PosixFilesTest, OpenLockAndRead) {
  std::string name = dir + "/A.26";
  FileHandle a = -1, b = -1;
  ASSERT_EQ(files.open(name, FileAccess::create_new, a), 0);
  EXPECT_EQ(files.open(name, FileAccess::create_new, b), EEXIST);
  ASSERT_EQ(files.write(a, "hello"), 0);
  ASSERT_EQ(files.open(name, FileAccess::read, b), 0);
  EXPECT_EQ(files.lock(a), 0);
  // Both handles are in this one process, so the lock has to belong to the open file, not to the
  // process.
  EXPECT_EQ(files.lock(b), EWOULDBLOCK);
  uint8_t buf[16];
  size_t got = 0;
  ASSERT_EQ(files.read(b, buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "hello");
  FileInfo ia, ib;
  ASSERT_EQ(files.info(a, ia), 0);
  ASSERT_EQ(files.info(name, ib), 0);
  EXPECT_TRUE(ia.same_file(ib));
  EXPECT_EQ(ia.size, 5u);
  files.close(a);
  files.close(b);
  EXPECT_EQ(files.open(dir + "/none", FileAccess::update, a), ENOENT);
}

TEST(WriteAll, ReportsTheErrorOfAClosedPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(write_all(fds[1], "abc"), 0);
  char buf[3];
  ASSERT_EQ(::read(fds[0], buf, 3), 3);
  ::close(fds[0]);
  // By default SIGPIPE would end the test process before the write could return EPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Starts at a value that cannot pass, so the zero below must come from write_all.
  size_t written = 99;
  EXPECT_EQ(write_all(fds[1], "more", &written), EPIPE);
  EXPECT_EQ(written, 0u);
  signal(SIGPIPE, SIG_DFL);
  ::close(fds[1]);
}

}  // namespace
}  // namespace tal::pc
