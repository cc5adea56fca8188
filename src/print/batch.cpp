#include "print/printer.h"

#include "app/tal.h"

namespace tal {

void print_current_check(Tal&) {}
void note_hand_written(Tal&) {}
void batch_print_checks(Tal&) {}

}  // namespace tal
