// The page printer: an imaginary line printer of the daisy-wheel command set
// whose print head and paper move exactly as the real one's would, every
// character put where that printer would have struck it, each print job then
// rendered as PDF pages at exact scale and written to a file or submitted to
// CUPS.
//
// Positions are kept in 1/1200 inch, a unit in which a column (1/10 inch), a
// forty-eighth of an inch and a hundredth of an inch are all whole numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/printer/port.h"

namespace tal::pc {

inline constexpr int kUnitsPerInch = 1200;
inline constexpr int kUnitsPerColumn = 120;    // 10 characters to the inch
inline constexpr int kUnitsPer48th = 25;       // line spacing steps
inline constexpr int kUnitsPerHundredth = 12;  // TAL_PRINT_OFFSET steps
inline constexpr int kLineSpacingAtStart = 8;  // forty-eighths: 6 lines to the inch
// A character stands in a cell one column wide and 1/6 inch (12 points) high,
// the body of 12-point Courier; its baseline lies the font's ascender
// (629/1000 of the size) below the top of the cell.
inline constexpr int kCellHeightUnits = 200;
inline constexpr double kFontSizePoints = 12.0;
inline constexpr double kBaselineBelowTopPoints = 0.629 * kFontSizePoints;

struct Paper {
  const char* name;   // as TAL_PAPER names it
  const char* media;  // the IPP media keyword CUPS is asked for
  double width_points;
  double height_points;
  int width_units;  // the part of the sheet a character may stand on
  int height_units;
};

// Paper, and where column 1 of line 1 stands on it.
struct PageSetup {
  Paper paper;
  int offset_x = 25;  // hundredths of an inch from the left edge
  int offset_y = 25;  // hundredths of an inch from the top edge
};

// The setup of TAL_PAPER and TAL_PRINT_OFFSET (either may be null: unset).
// A value that cannot be read gives the error that makes the printer not
// ready, so that no check stock is spent on a misplaced print.
struct PageSetupResult {
  PageSetup setup;
  std::string error;  // empty when both values were good
};
PageSetupResult read_page_setup(const char* paper, const char* offset);

// Characters printed side by side on one line of one page, in WinAnsi.
struct PrintedRun {
  int page = 0;
  int x = 0;    // left edge of the first cell from the left edge of the sheet
  int top = 0;  // top of the cells from the top edge of the sheet
  std::string text;
};

// The print head, the paper and what has been printed in one job.
struct PageJob {
  int page = 0;    // the sheet under the head, from 0
  int column = 0;  // from 0 (column 1)
  int line = 0;    // forty-eighths below line 1
  int spacing = kLineSpacingAtStart;
  int escape = 0;  // bytes of an ESC sequence seen so far
  std::vector<PrintedRun> runs;
  int last_inked_page = -1;
  // The first two words printed, to tell a listing from a check.
  std::string words[2];
  int word_count = 0;
  bool in_word = false;
};

// Moves the head and paper for one byte, or prints it.
void feed_page_job(PageJob& job, const PageSetup& setup, uint8_t byte);
// The job's title when the system did not announce one.
std::string infer_job_title(const PageJob& job);
// The job as a PDF document, one page per sheet up to the last one printed
// on; empty with `error` set when the PDF library failed.
std::string render_pdf(const PageJob& job, const PageSetup& setup, std::string_view title,
                       std::string& error);

// Where finished jobs go: a new PDF file, or a CUPS queue.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // Makes ready to take a job; false with the reason when it cannot.
  virtual bool open(std::string& why) = 0;
  // Delivers the job's PDF; false with the reason when it failed.
  virtual bool deliver(const std::string& pdf, std::string_view title, const PageSetup& setup,
                       std::string& why) = 0;
  // The job ended with nothing printed: undo what `open` prepared.
  virtual void abandon() = 0;
  // The last refusal of `open` passes by itself (a queue that is not
  // accepting jobs for now): the printer is only not ready.
  virtual bool refusal_passes() const { return false; }
};

// PATH itself, else PATH with "-2", "-3", ... before its extension: the
// first name that does not exist, created on open so nothing is overwritten.
std::unique_ptr<PageSink> make_pdf_file_sink(std::string path);
// The CUPS queue (empty: the default destination) on the given server
// (empty: the one libcups is configured for).
std::unique_ptr<PageSink> make_cups_sink(std::string queue, std::string server);
// The name of the n-th file of PATH (n from 1).
std::string numbered_path(const std::string& path, int n);

// The page printer for "pdf:PATH", "lp:" or "lp:QUEUE" with the given setup;
// nullptr for any other setting.
std::unique_ptr<PrinterDevice> make_page_printer(std::string_view setting,
                                                 const PageSetupResult& setup,
                                                 std::string cups_server = {});

}  // namespace tal::pc
