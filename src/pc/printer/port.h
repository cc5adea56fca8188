// The printers behind the first parallel port, chosen by TAL_PRINTER: a
// file, a character device, a pipe to a command per job (passthrough.h), or
// the page printer (pdf_pages.h: PDF files, CUPS). This folder is the only
// code that includes the CUPS and libharu headers; it touches the printer
// devices, the print commands it starts and the files it prints to, and of
// the rest of the system knows only the machine interface's status bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tal::pc {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Printer BIOS status bits (kPrinterReady when it can take a byte).
  virtual uint8_t status() = 0;
  // A print job begins; the title names it ("tal check 1042", "tal batch",
  // "tal listing"). Only the page printer uses it; the job itself begins
  // with its first byte either way.
  virtual void begin_job(std::string_view title) { (void)title; }
  virtual void write(uint8_t byte) = 0;
  // The print job has ended, complete or interrupted.
  // True when the job reached the printer as far as can be told.
  virtual bool end_job() = 0;
  // True when the running job cannot be printed however long it waits (a
  // command that stopped reading, a file that cannot be written): the
  // printer is then not ready for good, and the job ends.
  virtual bool failed() { return false; }
  // Jobs that could not be printed, one line each, told after the full screen.
  virtual std::vector<std::string> failures() { return {}; }
};

// The printer of a TAL_PRINTER value (empty: the file tal.prn).
std::unique_ptr<PrinterDevice> make_printer_device(std::string_view setting);
// The page printer for "pdf:PATH", "lp:" or "lp:QUEUE"; nullptr when the
// setting is none of these.
std::unique_ptr<PrinterDevice> make_page_printer(std::string_view setting);

}  // namespace tal::pc
