#include "browser/browser.h"

#include "app/tal.h"

namespace tal {

void show_balance(Tal&, Balance) {}
void show_capacity(Tal&) {}

}  // namespace tal
