#include "print/printer.h"

#include "app/tal.h"

namespace tal {

void print_char(Tal&, uint8_t) {}
void print_text(Tal&, std::string_view) {}
void start_print_job(Tal&) {}
void wait_for_paper(Tal&, std::string_view) {}
CheckResult print_check(Tal&) { return CheckResult::interrupted; }
void move_vertically(Tal&, int8_t) {}
bool move_to_column(Tal&, uint8_t) { return false; }
void print_current_check(Tal&) {}
void note_hand_written(Tal&) {}
void batch_print_checks(Tal&) {}
void print_listing(Tal&) {}

}  // namespace tal
