#include "print/printer.h"

#include "app/tal.h"

namespace tal {

CheckResult print_check(Tal&) { return CheckResult::interrupted; }
void move_vertically(Tal&, int8_t) {}
bool move_to_column(Tal&, uint8_t) { return false; }

}  // namespace tal
