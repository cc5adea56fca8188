#include "register/store.h"

#include "app/tal.h"

namespace tal {

bool set_up_record_area(Tal&) { return true; }
uint16_t record_status(const Tal&) { return STATUS_EMPTY; }
void insert_blank_record(Tal&) {}
void delete_current_record(Tal&) {}
uint8_t* current_record(Tal& t) { return t.store.area.data() + t.store.current; }
const uint8_t* current_record(const Tal& t) { return t.store.area.data() + t.store.current; }

}  // namespace tal
