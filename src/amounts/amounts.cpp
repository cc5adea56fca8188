#include "amounts/amounts.h"

#include "app/tal.h"

namespace tal {

void clear_accumulator(Accumulator&) {}
void copy_digits(const Accumulator&, Accumulator&) {}
void load_amount(const uint8_t*, Accumulator&) {}
void add_digits(const Accumulator&, Accumulator&) {}
bool subtract_digits(const Accumulator&, Accumulator&) { return false; }
TotalTexts compute_total(Tal&, Selection, const uint8_t*, uint16_t) { return {}; }
uint8_t case_fold(uint8_t c) { return c; }

}  // namespace tal
