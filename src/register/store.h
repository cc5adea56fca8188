// The record store: the record area with the search template as record 0,
// the first, end and current positions (byte offsets in steps of 69), and
// the record status word.
#pragma once

#include <array>
#include <cstdint>

#include "register/record.h"

namespace tal {

struct Tal;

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
inline constexpr uint16_t STATUS_NO_SEARCH = 0x0400;
inline constexpr uint16_t STATUS_NO_TAB_CATEGORY = 0x0800;

inline constexpr uint16_t kTemplatePosition = 0;
inline constexpr uint16_t kFirstPosition = kRecordSize;

struct StoreState {
  std::array<uint8_t, kAreaSize> area{};
  uint16_t first = kFirstPosition;
  uint16_t end = kFirstPosition;
  uint16_t current = kFirstPosition;
  uint16_t capacity = kRecordCapacity;  // records the area holds
};

// Fills the template with FFh and sets first, end and current to 69.
bool set_up_record_area(Tal& t);
uint16_t record_status(const Tal& t);
void insert_blank_record(Tal& t);
void delete_current_record(Tal& t);

// Helpers over the positions.
inline int record_count(const StoreState& s) {
  return (s.end - s.first) / kRecordSize;
}
uint8_t* current_record(Tal& t);
const uint8_t* current_record(const Tal& t);

}  // namespace tal
