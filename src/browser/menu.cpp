#include "browser/browser.h"

#include "app/tal.h"

namespace tal {

void main_menu(Tal&) {}

}  // namespace tal
