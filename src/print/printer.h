// Printer output: every printed byte goes through print_char, which waits
// for the printer and watches for ESCAPE, which interrupts the print job.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "register/record.h"
#include "register/store.h"

namespace tal {

struct Tal;

// Thrown by print_char on ESCAPE; caught at the top of each print job.
struct PrintInterrupted {};

inline constexpr uint8_t kCR = 0x0D;
inline constexpr uint8_t kLF = 0x0A;
inline constexpr uint8_t kFF = 0x0C;
inline constexpr uint8_t kESC = 0x1B;
inline constexpr uint8_t kRS = 0x1E;

// The listing's working state, alive for one listing.
struct ListingState {
  std::array<uint8_t, 80> line{};  // the line buffer, blank between lines
  int line_end = 0;                // columns of the line buffer to print
  uint8_t page = 0;                // counts modulo 100
  uint8_t line_count = 0;          // lines on the current page, heading as 4
  bool partial = false;
  std::string date_text;  // " on 9/25/89"
};

struct PrintState {
  uint8_t last_char = 0;
  uint16_t column_count = 0;
  std::string_view message{};  // the running job's printing message
  bool job_running = false;    // bytes since start_print_job belong to one job
  // Checks the running job has marked "P": their marks are taken back when
  // the printer cannot take the job after all.
  std::vector<Position> printed_in_job;
  ListingState listing{};
};

void print_char(Tal& t, uint8_t byte);
void print_text(Tal& t, std::string_view text);
// Begins a print job; the title names it to printers that keep jobs apart
// ("tal check 1042", "tal batch", "tal listing").
void start_print_job(Tal& t, std::string_view title);
// Ends the running job, complete or interrupted (a pipe printer closes here).
void end_print_job(Tal& t);
// Shows why a job failed on row 23 until the next key, in place of the
// notice there.
void show_print_failure(Tal& t, std::string_view why);
void wait_for_paper(Tal& t, std::string_view message);

// Sends bytes with print_char, "$" and NUL included.
void print_bytes(Tal& t, std::span<const uint8_t> bytes);
inline void print_bytes(Tal& t, std::string_view bytes) {
  print_bytes(t, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// One print job for the lifetime of the object: started on construction,
// ended on every way out, exceptions included.
struct PrintJob {
  PrintJob(Tal& t, std::string_view title) : t(t) { start_print_job(t, title); }
  ~PrintJob() { end_print_job(t); }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  Tal& t;
};

enum class CheckResult { printed, interrupted };
// A check as its own print job.
CheckResult print_check(Tal& t);
// A check inside a job that the caller runs (the batch prints many checks
// as one job).
CheckResult print_check_in_job(Tal& t);
void move_vertically(Tal& t, int8_t v);
bool move_to_column(Tal& t, uint8_t column);
// The date text of a record (without the year), at most 17 characters; a
// two-digit year gets one blank more in front of it.
std::string check_date_text(const uint8_t* record, bool four_digit);

void print_current_check(Tal& t);  // SHIFT-P
void note_hand_written(Tal& t);    // SHIFT-W
void batch_print_checks(Tal& t);   // SHIFT-H

void print_listing(Tal& t);
void print_page_heading(Tal& t);
void print_line(Tal& t);

}  // namespace tal
