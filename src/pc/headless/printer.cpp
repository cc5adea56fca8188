// The headless machine's printer: the bytes and jobs recorded, and the
// faults a test sets.
#include "pc/headless.h"

namespace tal::pc {

uint8_t HeadlessMachine::printer_status() {
  if (printer_failed()) return kPrinterIoError;
  return printer_status_fn ? printer_status_fn(*this) : printer_status_value;
}

bool HeadlessMachine::printer_failed() {
  return job_fails_after >= 0 && printed.size() - job_start >= static_cast<size_t>(job_fails_after);
}

void HeadlessMachine::printer_write(uint8_t byte) {
  printed.push_back(static_cast<char>(byte));
}

bool HeadlessMachine::printer_end_job() {
  bool failed = jobs_fail || printer_failed();
  jobs.push_back(printed.substr(job_start));
  job_start = printed.size();
  if (failed) failures.push_back(failure_text);
  return !failed;
}

}  // namespace tal::pc
