// The printer command of TAL_PRINTER="|command" as a process: what it gets
// from the program, and how it ends when it will not take its job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pc/machine.h"
#include "pc/printer/port.h"
#include "support/scratch_dir.h"

using namespace tal::pc;
namespace fs = std::filesystem;
using std::chrono::steady_clock;

namespace {

class PrinterCommand : public tal::test::ScratchDirTest {
 protected:
  // Waits a few seconds at most for a file the command writes.
  static bool appears(const std::string& p) {
    for (int i = 0; i < 500 && !fs::exists(p); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // written whole
    return fs::exists(p);
  }
  // The processes named in a file that are still running (a zombie that
  // no one collects has ended).
  static std::vector<pid_t> running(const std::string& pids_file) {
    std::vector<pid_t> alive;
    std::istringstream in(read(pids_file));
    pid_t pid = 0;
    while (in >> pid) {
      std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
      size_t close = stat.rfind(')');
      if (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z')
        alive.push_back(pid);
    }
    return alive;
  }

  // Those still running after a moment: a process sent SIGKILL is gone
  // soon after, not at once.
  static std::vector<pid_t> still_running(const std::string& pids_file) {
    std::vector<pid_t> alive = running(pids_file);
    for (int i = 0; i < 200 && !alive.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      alive = running(pids_file);
    }
    return alive;
  }
};

TEST_F(PrinterCommand, InheritsNoDescriptorAndNoSignalDisposition) {
  // What the program may hold when it prints: a descriptor without
  // close-on-exec, signals ignored and blocked.
  int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 3);
  struct sigaction ignore {
  }, old_xfsz{}, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_xfsz);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t usr1, old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);

  std::string signals = path("signals"), fds = path("fds");
  auto d = make_printer_device("|cat >/dev/null; grep -E '^Sig(Ign|Blk)' /proc/self/status >'" +
                               signals + "'; exec ls /proc/self/fd >'" + fds + "'");
  d->write('x');
  d->end_job();

  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGXFSZ, &old_xfsz, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  close(stray);
  EXPECT_TRUE(d->failures().empty());
  EXPECT_EQ(read(signals), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  // Its standard input, output and error, and the listing's own handle.
  EXPECT_EQ(read(fds), "0\n1\n2\n3\n");
}

TEST_F(PrinterCommand, AJobGivenUpWhileTheCommandHoldsItEndsTheCommandAtOnce) {
  struct Case {
    const char* name;
    std::string command;  // writes the pids of its shell and of what it started
  };
  const std::string pids = path("pids");
  const Case cases[] = {
      // It never reads: the pipe fills.
      {"not reading", "|sleep 30 & echo $$ $! >'" + pids + "'; wait"},
      // It closes its input and goes on: the pipe is broken.
      {"input closed", "|exec 0<&-; sleep 30 & echo $$ $! >'" + pids + "'; wait"},
      // It ignores SIGTERM: SIGKILL after the grace.
      {"deaf", "|trap '' TERM; sleep 30 & echo $$ $! >'" + pids + "'; wait; wait"},
  };
  for (const Case& c : cases) {
    fs::remove(pids);
    auto d = make_printer_device(c.command);
    d->write('x');
    ASSERT_TRUE(appears(pids)) << c.name;
    ASSERT_EQ(running(pids).size(), 2u) << c.name;
    // Bytes go on until the printer holds the job back, as print_char sends them.
    int sent = 0;
    while (d->status() == kPrinterReady && sent < 1'000'000) {
      d->write('x');
      ++sent;
    }
    ASSERT_NE(d->status(), kPrinterReady) << c.name;
    auto start = steady_clock::now();
    EXPECT_FALSE(d->end_job()) << c.name;  // ESCAPE: the job ends here
    // At once, not after the seconds a job's end allows a command.
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(1000)) << c.name;
    EXPECT_EQ(still_running(pids), std::vector<pid_t>{}) << c.name;
    auto f = d->failures();
    ASSERT_EQ(f.size(), 1u) << c.name;
    EXPECT_NE(f[0].find("stopped reading after"), std::string::npos) << f[0];
    // The next job starts a fresh command.
    EXPECT_EQ(d->status(), kPrinterReady) << c.name;
  }
}

TEST_F(PrinterCommand, NoCommandOutlivesThePrinter) {
  // Still running when the program ends, its job taken or not.
  std::string pids = path("pids");
  auto d = make_printer_device("|sleep 30 & echo $$ $! >'" + pids + "'; cat >/dev/null; wait");
  d->write('x');
  ASSERT_TRUE(appears(pids));
  ASSERT_EQ(running(pids).size(), 2u);
  d.reset();
  EXPECT_EQ(still_running(pids), std::vector<pid_t>{});
}

}  // namespace
