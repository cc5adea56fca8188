#include "print/printer.h"

#include "app/tal.h"

namespace tal {

void print_char(Tal&, uint8_t) {}
void print_text(Tal&, std::string_view) {}
void start_print_job(Tal&) {}
void wait_for_paper(Tal&, std::string_view) {}

}  // namespace tal
