#include "print/printer.h"

#include "app/tal.h"

namespace tal {

void print_listing(Tal&) {}

}  // namespace tal
