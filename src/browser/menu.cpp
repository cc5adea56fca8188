#include "browser/browser.h"

#include "app/tal.h"

namespace tal {

void main_menu(Tal&) {}
void show_balance(Tal&, Balance) {}
void show_capacity(Tal&) {}

}  // namespace tal
