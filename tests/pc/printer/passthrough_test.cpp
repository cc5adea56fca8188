#include "pc/printer/passthrough.h"

#include <gtest/gtest.h>
#include <linux/lp.h>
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

namespace {

class Printers : public tal::test::ScratchDirTest {
 protected:
  static void print(PrinterDevice& d, std::string_view bytes) {
    for (char c : bytes) {
      ASSERT_EQ(d.status(), kPrinterReady);
      d.write(static_cast<uint8_t>(c));
    }
  }
  // A command ends in its own time; polls the status until the printer
  // says it is not ready, for at most a few seconds.
  static bool becomes_not_ready(PrinterDevice& d) {
    for (int i = 0; i < 500; ++i) {
      if ((d.status() & kPrinterReady) != kPrinterReady) return true;
      d.write('x');
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

}  // namespace

TEST_F(Printers, FileGetsEveryJobAppended) {
  std::string p = path("out.prn");
  std::ofstream(p) << "before\n";
  auto d = make_printer_device(p);
  print(*d, "first\r\n\x0C");
  d->end_job();
  print(*d, "second");
  d->end_job();
  EXPECT_EQ(read(p),
            "before\nfirst\r\n\x0C"
            "second");
  EXPECT_TRUE(d->failures().empty());
}

TEST_F(Printers, UnsetMeansTalPrnInTheCurrentDirectory) {
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  auto d = make_printer_device("");
  print(*d, "check");
  d->end_job();
  fs::current_path(old);
  EXPECT_EQ(read(path("tal.prn")), "check");
}

TEST_F(Printers, UnopenablePathIsNotReadyAndTheJobIsTold) {
  auto d = make_printer_device(path("missing/dir/out.prn"));
  uint8_t s = d->status();
  EXPECT_EQ(s & kPrinterSelected, 0);
  EXPECT_EQ(s & kPrinterNotBusy, 0);
  EXPECT_FALSE(d->end_job());
  auto f = d->failures();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("missing/dir/out.prn"), std::string::npos) << f[0];
  // A job the printer took leaves no further line.
  fs::create_directories(dir_ / "missing/dir");
  print(*d, "ok");
  EXPECT_TRUE(d->end_job());
  EXPECT_EQ(d->failures().size(), 1u);
}

TEST_F(Printers, CharacterDeviceWithoutPrinterStatusIsReady) {
  auto d = make_printer_device("/dev/null");
  print(*d, "discarded");
  d->end_job();
  EXPECT_TRUE(d->failures().empty());
}

TEST_F(Printers, PipeRunsTheCommandOncePerJob) {
  std::string out = path("piped"), count = path("jobs");
  auto d = make_printer_device("|cat >> '" + out + "'; echo job >> '" + count + "'");
  EXPECT_EQ(d->status(), kPrinterReady);  // nothing started before the first byte
  EXPECT_FALSE(fs::exists(count));
  print(*d, "check one\r\n");
  d->end_job();
  EXPECT_EQ(read(count), "job\n");
  print(*d, "listing\x0C");
  d->end_job();
  EXPECT_EQ(read(out), "check one\r\nlisting\x0C");
  EXPECT_EQ(read(count), "job\njob\n");
  EXPECT_TRUE(d->failures().empty());
}

TEST_F(Printers, PipeTakesAJobLargerThanThePipeHolds) {
  std::string out = path("big");
  // The command reads nothing until told to go: the pipe fills and the
  // printer is busy meanwhile, without losing a byte.
  std::string go = path("go");
  auto d =
      make_printer_device("|while [ ! -e '" + go + "' ]; do sleep 0.01; done; cat > '" + out + "'");
  std::string job(80000, 'x');
  bool was_busy = false;
  for (char c : job) {
    int waits = 0;
    while (d->status() != kPrinterReady) {  // busy while the command catches up
      ASSERT_LT(++waits, 100000);
      if (!was_busy) std::ofstream(go) << "";
      was_busy = true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    d->write(static_cast<uint8_t>(c));
  }
  d->end_job();
  EXPECT_TRUE(was_busy);
  EXPECT_EQ(read(out), job);
  EXPECT_TRUE(d->failures().empty());
}

TEST_F(Printers, CommandThatFailsIsToldWithItsStatusAndMessage) {
  auto d = make_printer_device("|echo no such queue >&2; exit 3");
  d->write('a');
  d->end_job();
  auto f = d->failures();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("status 3"), std::string::npos) << f[0];
  EXPECT_NE(f[0].find("no such queue"), std::string::npos) << f[0];
}

TEST_F(Printers, CommandThatStopsReadingMakesThePrinterNotReady) {
  // The process survives the broken pipe; the job waits until it is ended.
  for (const char* command : {"|false", "|head -c 10 > /dev/null"}) {
    auto d = make_printer_device(command);
    d->write('a');
    EXPECT_TRUE(becomes_not_ready(*d)) << command;
    d->write('b');
    EXPECT_NE(d->status() & kPrinterIoError, 0) << command;
    d->end_job();
    EXPECT_EQ(d->failures().size(), 1u) << command;
    // The next job starts the command afresh.
    EXPECT_EQ(d->status(), kPrinterReady) << command;
  }
}

TEST_F(Printers, EmptyCommandIsNotReady) {
  auto d = make_printer_device("|");
  EXPECT_NE(d->status() & kPrinterReady, kPrinterReady);
  d->end_job();
  EXPECT_EQ(d->failures().size(), 1u);
}

TEST(PrinterStatus, DriverLinesBecomeBiosBits) {
  struct Case {
    int lines;
    bool gives_busy;
    uint8_t bits;
  } cases[] = {
      // On line, not busy, no error: ready.
      {LP_PSELECD | LP_PBUSY | LP_PERRORP, true, kPrinterSelected | kPrinterNotBusy},
      // Busy (the inverted line low).
      {LP_PSELECD | LP_PERRORP, true, kPrinterSelected},
      // Out of paper: the error line is active too.
      {LP_PSELECD | LP_PBUSY | LP_POUTPA, true,
       kPrinterSelected | kPrinterNotBusy | kPrinterOutOfPaper | kPrinterIoError},
      // Off line.
      {LP_PBUSY | LP_PERRORP, true, kPrinterNotBusy},
      // A USB printer reports no busy line.
      {LP_PSELECD | LP_PERRORP, false, kPrinterSelected | kPrinterNotBusy},
  };
  for (const Case& c : cases) EXPECT_EQ(bios_status_from_lp(c.lines, c.gives_busy), c.bits);
}
