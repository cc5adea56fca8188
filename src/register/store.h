// The record store: the record area with the search template as record 0,
// the first, end and current positions (byte offsets in steps of 69), and
// the register's bits of the record status word. A model room: it touches
// only its StoreState and the values it is given, and draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "register/record.h"

namespace tal {

inline constexpr uint16_t STATUS_EMPTY = 0x0001;
inline constexpr uint16_t STATUS_FIRST = 0x0002;
inline constexpr uint16_t STATUS_LAST = 0x0004;
inline constexpr uint16_t STATUS_NOT_CHECK = 0x0008;
inline constexpr uint16_t STATUS_CHECK = 0x0010;
inline constexpr uint16_t STATUS_UNMARKED = 0x0020;
inline constexpr uint16_t STATUS_MARKED = 0x0040;
inline constexpr uint16_t STATUS_FULL = 0x0080;
inline constexpr uint16_t STATUS_REGISTER = 0x0100;
inline constexpr uint16_t STATUS_TEMPLATE = 0x0200;
// The two bits the register does not know: the menu's search flag and the
// last listed category of the category totals. The program tier adds them
// (status_word, screen/keys.h).
inline constexpr uint16_t STATUS_NO_SEARCH = 0x0400;
inline constexpr uint16_t STATUS_NO_TAB_CATEGORY = 0x0800;

// A byte offset into the record area.
using Position = int32_t;

inline constexpr Position kTemplatePosition = 0;
inline constexpr Position kFirstPosition = kRecordSize;

struct StoreState {
  std::array<uint8_t, kAreaSize> area{};
  Position first = kFirstPosition;
  Position end = kFirstPosition;
  Position current = kFirstPosition;
  uint16_t capacity = kRecordCapacity;  // records the area holds
};

// Fills the template with FFh and sets first, end and current to 69; the
// capacity is the parameter block's (`stored_capacity`), never more than
// the area holds.
bool set_up_record_area(StoreState& s, uint16_t stored_capacity);
// The register's bits of the record status word: STATUS_EMPTY through
// STATUS_TEMPLATE.
uint16_t record_status(const StoreState& s);
void insert_blank_record(StoreState& s);
// Deletes the current record. Returns true when that left the register
// empty: the caller then redraws the form, which has no record to show.
bool delete_current_record(StoreState& s);

// Helpers over the positions.
inline int record_count(const StoreState& s) {
  return (s.end - s.first) / kRecordSize;
}
inline uint8_t* current_record(StoreState& s) {
  return s.area.data() + s.current;
}
inline const uint8_t* current_record(const StoreState& s) {
  return s.area.data() + s.current;
}
// The register records from the first, a multiple of 69 bytes.
inline std::span<const uint8_t> register_records(const StoreState& s) {
  return {s.area.data() + s.first, static_cast<size_t>(s.end - s.first)};
}

}  // namespace tal
