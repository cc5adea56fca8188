#include "amounts/amounts.h"

#include "app/tal.h"

namespace tal {

bool next_category_total(Tal&) { return false; }
void build_category_list(Tal&) {}

}  // namespace tal
