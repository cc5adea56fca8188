#include "register/store.h"

#include <algorithm>
#include <cstring>

namespace tal {

bool set_up_record_area(StoreState& s, uint16_t stored_capacity) {
  // The area is part of the program's state, so it is always there; the
  // memory check of a bare machine has nothing to find.
  s.capacity = std::min<uint16_t>(stored_capacity, kLargestCapacity);
  std::memset(s.area.data() + kTemplatePosition, kEmpty, kRecordSize);
  s.first = kFirstPosition;
  s.end = kFirstPosition;
  s.current = kFirstPosition;
  return true;
}

uint16_t record_status(const StoreState& s) {
  if (s.first == s.end) return STATUS_EMPTY;
  uint16_t status = 0;
  if (s.current == s.first) status |= STATUS_FIRST;
  if (s.current == s.end - kRecordSize) status |= STATUS_LAST;
  const uint8_t* r = current_record(s);
  status |= is_digit(r[kNumber.offset]) ? STATUS_CHECK : STATUS_NOT_CHECK;
  status |= r[kMark.offset] != kEmpty ? STATUS_MARKED : STATUS_UNMARKED;
  if (record_count(s) >= s.capacity) status |= STATUS_FULL;
  status |= s.current == kTemplatePosition ? STATUS_TEMPLATE : STATUS_REGISTER;
  return status;
}

void insert_blank_record(StoreState& s) {
  // The caller refuses a full register; this guard keeps the area intact
  // should one ever get through.
  if (record_count(s) >= s.capacity) return;
  if (s.first != s.end) {
    s.current = static_cast<Position>(s.current + kRecordSize);
    uint8_t* at = s.area.data() + s.current;
    std::memmove(at + kRecordSize, at, s.end - s.current);
  }
  s.end = static_cast<Position>(s.end + kRecordSize);
  uint8_t* r = s.area.data() + s.current;
  std::memset(r, kEmpty, kLineEnd);
  r[kLineEnd] = '\r';
  r[kLineEnd + 1] = '\n';
}

bool delete_current_record(StoreState& s) {
  if (s.first == s.end || s.current == kTemplatePosition) return false;
  Position old_end = s.end;
  s.end = static_cast<Position>(s.end - kRecordSize);
  if (s.current == s.end) {
    if (s.current == s.first) return true;  // the only record
    s.current = static_cast<Position>(s.current - kRecordSize);
    return false;
  }
  uint8_t* at = s.area.data() + s.current;
  std::memmove(at, at + kRecordSize, old_end - s.current - kRecordSize);
  return false;
}

}  // namespace tal
