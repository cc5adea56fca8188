// Printer output: every printed byte goes through print_char, which waits
// for the printer and watches for ESCAPE, which interrupts the print job.
#pragma once

#include <cstdint>
#include <string_view>

namespace tal {

struct Tal;

// Thrown by print_char on ESCAPE; caught at the top of each print job.
struct PrintInterrupted {};

struct PrintState {
  uint8_t last_char = 0;
  uint16_t column_count = 0;
  std::string_view message{};  // the running job's printing message
};

void print_char(Tal& t, uint8_t byte);
void print_text(Tal& t, std::string_view text);
void start_print_job(Tal& t);
void wait_for_paper(Tal& t, std::string_view message);

enum class CheckResult { printed, interrupted };
CheckResult print_check(Tal& t);
void move_vertically(Tal& t, int8_t v);
bool move_to_column(Tal& t, uint8_t column);

void print_current_check(Tal& t);  // SHIFT-P
void note_hand_written(Tal& t);    // SHIFT-W
void batch_print_checks(Tal& t);   // SHIFT-H

void print_listing(Tal& t);

}  // namespace tal
