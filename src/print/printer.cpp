#include "print/printer.h"

#include <algorithm>
#include <string>

#include "app/tal.h"

namespace tal {

namespace {

constexpr std::string_view kLoadPaper = "           LOAD PAPER AND STRIKE THE SPACE BAR          ";
static_assert(kLoadPaper.size() == 56);

constexpr uint8_t kScanSpace = 0x39;

// The characters of a long reason kept before the "..." that stands for its middle.
constexpr int kFailureHead = 37;

// How long one wait for a key lasts while the printer is not ready: short
// enough that ESCAPE acts at once, long enough that the wait uses no CPU.
constexpr int kNotReadyWaitMs = 15;

// Selected and not busy, and neither out of paper nor in error; the
// time-out and acknowledge bits do not count.
bool printer_ready(uint8_t status) {
  constexpr uint8_t kTested =
      pc::kPrinterSelected | pc::kPrinterNotBusy | pc::kPrinterOutOfPaper | pc::kPrinterIoError;
  return (status & kTested) == (pc::kPrinterSelected | pc::kPrinterNotBusy);
}

}  // namespace

void print_char(Tal& t, uint8_t byte) {
  if (byte == '_') byte = ' ';
  t.print.last_char = byte;
  ++t.print.column_count;
  for (;;) {
    // Keys typed while printing are consumed; only ESCAPE acts.
    if (t.m.key_available()) {
      if ((t.m.read_key() >> 8) == kScanEscape) throw PrintInterrupted{};
      continue;
    }
    if (printer_ready(t.m.printer_status())) break;
    // A printer that failed the job will not become ready for it: the job
    // ends as ESCAPE ends it.
    if (t.m.printer_failed()) throw PrintInterrupted{};
    t.m.wait_key(kNotReadyWaitMs);
  }
  t.m.printer_write(byte);
}

void print_text(Tal& t, std::string_view text) {
  for (char c : text) {
    if (c == '\0' || c == '$') return;
    print_char(t, static_cast<uint8_t>(c));
  }
}

// The interruption point of a job is the handler at its top that catches
// PrintInterrupted; what is left here is to tell the printer where jobs
// begin and end.
void start_print_job(Tal& t, std::string_view title) {
  t.print.job_running = true;
  t.print.printed_in_job.clear();
  t.m.printer_begin_job(title);
}

void end_print_job(Tal& t) {
  if (!t.print.job_running) return;
  t.print.job_running = false;
  if (t.m.printer_end_job()) return;
  // A check counts as printed only once the printer has its job.
  for (Position position : t.print.printed_in_job) t.store.area[position + kMark.offset] = kEmpty;
  t.print.printed_in_job.clear();
  std::vector<std::string> failures = t.m.printer_failures();
  if (!failures.empty()) show_print_failure(t, failures.back());
}

void show_print_failure(Tal& t, std::string_view why) {
  // A reason longer than the row keeps its beginning and its end (what
  // failed and why); the path between gives way.
  std::string text(why);
  if (text.size() > static_cast<size_t>(pc::kCols))
    text = text.substr(0, kFailureHead) + "..." +
           text.substr(text.size() - (pc::kCols - kFailureHead - 3));
  say_until_key(t, text);
}

void print_bytes(Tal& t, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) print_char(t, b);
}

void wait_for_paper(Tal& t, std::string_view message) {
  set_cursor(t, {kMenuRow, kMenuCol});
  show_message(t, kLoadPaper, false, 2, true);
  // Every key, ESCAPE included, only clicks until the space bar comes.
  do {
    click(t);
  } while ((t.m.read_key() >> 8) != kScanSpace);
  set_cursor(t, {kMenuRow, kMenuCol});
  show_message(t, message, false, 2, false);
}

}  // namespace tal
