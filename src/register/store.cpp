#include "register/store.h"

#include <algorithm>
#include <cstring>

#include "app/tal.h"
#include "editor/form.h"

namespace tal {

namespace {

// The capacity stored in the parameter block, never more than the area holds.
uint16_t block_capacity(const Tal& t) {
  unsigned stored = t.params.working[kParamCapacity] | (t.params.working[kParamCapacity + 1] << 8);
  return static_cast<uint16_t>(std::min<unsigned>(stored, kRecordCapacity));
}

}  // namespace

bool set_up_record_area(Tal& t) {
  // The area is part of the program's state, so it is always there; the
  // memory check of a bare machine has nothing to find.
  StoreState& s = t.store;
  s.capacity = block_capacity(t);
  std::memset(s.area.data() + kTemplatePosition, kEmpty, kRecordSize);
  s.first = kFirstPosition;
  s.end = kFirstPosition;
  s.current = kFirstPosition;
  return true;
}

uint16_t record_status(const Tal& t) {
  const StoreState& s = t.store;
  if (s.first == s.end) return STATUS_EMPTY;
  uint16_t status = 0;
  if (s.current == s.first) status |= STATUS_FIRST;
  if (s.current == s.end - kRecordSize) status |= STATUS_LAST;
  const uint8_t* r = current_record(t);
  status |= is_digit(r[kNumber.offset]) ? STATUS_CHECK : STATUS_NOT_CHECK;
  status |= r[kMark.offset] != kEmpty ? STATUS_MARKED : STATUS_UNMARKED;
  if (record_count(s) >= s.capacity) status |= STATUS_FULL;
  status |= s.current == kTemplatePosition ? STATUS_TEMPLATE : STATUS_REGISTER;
  if (!t.browser.search_flag) status |= STATUS_NO_SEARCH;
  if (t.editor.last_listed_category[0] == '~') status |= STATUS_NO_TAB_CATEGORY;
  return status;
}

void insert_blank_record(Tal& t) {
  StoreState& s = t.store;
  // The caller refuses a full register; this guard keeps the area intact
  // should one ever get through.
  if (record_count(s) >= s.capacity) return;
  if (s.first != s.end) {
    s.current = static_cast<uint16_t>(s.current + kRecordSize);
    uint8_t* at = s.area.data() + s.current;
    std::memmove(at + kRecordSize, at, s.end - s.current);
  }
  s.end = static_cast<uint16_t>(s.end + kRecordSize);
  uint8_t* r = s.area.data() + s.current;
  std::memset(r, kEmpty, kLineEnd);
  r[kLineEnd] = '\r';
  r[kLineEnd + 1] = '\n';
}

void delete_current_record(Tal& t) {
  StoreState& s = t.store;
  if (s.first == s.end || s.current == kTemplatePosition) return;
  uint16_t old_end = s.end;
  s.end = static_cast<uint16_t>(s.end - kRecordSize);
  if (s.current == s.end) {
    if (s.current == s.first) {
      redraw_form(t);
    } else {
      s.current = static_cast<uint16_t>(s.current - kRecordSize);
    }
    return;
  }
  uint8_t* at = s.area.data() + s.current;
  std::memmove(at, at + kRecordSize, old_end - s.current - kRecordSize);
}

uint8_t* current_record(Tal& t) {
  return t.store.area.data() + t.store.current;
}
const uint8_t* current_record(const Tal& t) {
  return t.store.area.data() + t.store.current;
}

}  // namespace tal
