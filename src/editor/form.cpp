#include "editor/form.h"

#include "app/tal.h"

namespace tal {

void redraw_form(Tal&) {}
void show_record(Tal&) {}
void set_mark(Tal&, uint8_t) {}
uint8_t show_field(Tal&, int, int) { return 0; }
Peek field_peek(Tal&) { return {}; }
bool field_put(Tal&, uint8_t) { return false; }
bool field_erase(Tal&) { return false; }
void field_store(Tal&) {}

}  // namespace tal
