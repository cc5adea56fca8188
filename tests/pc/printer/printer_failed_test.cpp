// Which printers that are not ready have failed the job (it then ends) and
// which only hold it until they are ready or ESCAPE comes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "pc/machine.h"
#include "pc/printer/pdf_pages.h"
#include "pc/printer/port.h"
#include "support/scratch_dir.h"

namespace tal::pc {
namespace {

namespace fs = std::filesystem;

class PrinterFailed : public tal::test::ScratchDirTest {};

bool ready(PrinterDevice& d) {
  return (d.status() & kPrinterReady) == kPrinterReady;
}

// Writes until the printer says it is not ready, for at most a few seconds
// (a command ends in its own time).
bool becomes_not_ready(PrinterDevice& d) {
  for (int i = 0; i < 500; ++i) {
    if (!ready(d)) return true;
    d.write('x');
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(PrinterFailed, FailedJobsAreToldFromPrintersThatAreOnlyNotReady) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  const PageSetupResult letter = read_page_setup("letter", nullptr);
  const struct Case {
    const char* what;
    std::unique_ptr<PrinterDevice> printer;
    bool failed;
  } cases[] = {
      {"a file in a missing folder", make_printer_device(path("no/tal.prn")), true},
      {"a command that exits at once", make_printer_device("|false"), true},
      {"no command", make_printer_device("|"), true},
      {"a named pipe nobody reads", make_printer_device(path("fifo")), false},
      {"a PDF in a missing folder", make_page_printer("pdf:" + path("no/x.pdf"), letter), true},
      {"a paper that does not exist",
       make_page_printer("pdf:" + path("x.pdf"), read_page_setup("legal", nullptr)), true},
      {"no CUPS server", make_page_printer("lp:Office", letter, "/nonexistent/cups.sock"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.printer->begin_job("tal check 1042");
    EXPECT_TRUE(becomes_not_ready(*c.printer));
    EXPECT_EQ(c.printer->failed(), c.failed);
    EXPECT_FALSE(c.printer->end_job());
    EXPECT_EQ(c.printer->failures().size(), 1u);
  }
  // A printer that took its job has not failed it.
  auto file = make_printer_device(path("tal.prn"));
  EXPECT_TRUE(ready(*file));
  file->write('x');
  EXPECT_FALSE(file->failed());
  EXPECT_TRUE(file->end_job());
}

}  // namespace
}  // namespace tal::pc
