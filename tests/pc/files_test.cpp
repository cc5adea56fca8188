/*
 * Runs the POSIX file service and the helpers built on it, replace_file and write_all, against the
 * real system, so the error numbers expected are those the kernel gives. The fixture gives each
 * test a scratch folder of its own, which lets a test count the entries left behind; the pipe test
 * needs no folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/files/posix.h"
#include "support/scratch_dir.h"

namespace tal::pc {
namespace {

namespace fs = std::filesystem;

// The real file service on a fresh folder.
class PosixFilesTest : public tal::test::ScratchDirTest {
 protected:
  void SetUp() override {
    // Must come first: dir_ is read on the next line.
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
  // The temporary file sits beside its target, since a rename cannot cross file systems.
  r.temp = dir + "/F.XXXXXX";
  r.prepare = [this](FileHandle h) { return files.set_mode(h, 0640); };
  ASSERT_EQ(replace_file(files, r, "new contents"), 0);
  EXPECT_EQ(r.failed, ReplaceStep::none);
  EXPECT_EQ(slurp("F"), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(r.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // One entry, F itself: the temporary name is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // A folder that is not there: nothing is made.
  Replacement gone;
  gone.path = dir + "/no/F";
  gone.temp = dir + "/no/F.XXXXXX";
  EXPECT_EQ(replace_file(files, gone, "x"), ENOENT);
  EXPECT_EQ(gone.failed, ReplaceStep::create_temp);
}

TEST_F(PosixFilesTest, OpenLockAndRead) {
  std::string name = dir + "/A.26";
  FileHandle a = -1, b = -1;
  ASSERT_EQ(files.open(name, FileAccess::create_new, a), 0);
  EXPECT_EQ(files.open(name, FileAccess::create_new, b), EEXIST);
  ASSERT_EQ(files.write(a, "hello"), 0);
  ASSERT_EQ(files.open(name, FileAccess::read, b), 0);
  EXPECT_EQ(files.lock(a), 0);
  // The lock belongs to the open file, not the process, so a second handle in the same process is
  // refused.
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
  // By default SIGPIPE would end the test process before write_all could return EPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Starts at 99 so that the 0 expected below must have been stored by write_all.
  size_t written = 99;
  EXPECT_EQ(write_all(fds[1], "more", &written), EPIPE);
  EXPECT_EQ(written, 0u);
  signal(SIGPIPE, SIG_DFL);
  ::close(fds[1]);
}

}  // namespace
}  // namespace tal::pc
