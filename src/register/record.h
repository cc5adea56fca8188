// The register record: 69 bytes, fields filled from the left, FFh for an
// empty position in memory ("~" in the file), CR LF at the end; a field
// read and written as text, the Amount's text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "register/text.h"

namespace tal {

inline constexpr uint8_t kEmpty = 0xFF;     // empty position in memory
inline constexpr uint8_t kFileEmpty = '~';  // empty position in the file
inline constexpr uint8_t kCtrlZ = 0x1A;     // end of data in a file

inline constexpr int kRecordSize = 69;
inline constexpr int kRecordCapacity = 900;                             // as delivered
inline constexpr int kLargestCapacity = 9999;                           // the most /RC sets
inline constexpr int kAreaSize = kRecordSize * (kLargestCapacity + 1);  // template + records

struct Field {
  uint8_t offset;
  uint8_t width;
};

inline constexpr Field kNumber{0, 5};
inline constexpr Field kMonth{5, 2};
inline constexpr Field kDay{7, 2};
inline constexpr Field kPayee{9, 27};
inline constexpr Field kCategory{36, 3};
inline constexpr Field kAmount{39, 10};
inline constexpr Field kMemo{49, 17};
inline constexpr Field kMark{66, 1};
inline constexpr int kLineEnd = 67;  // CR LF at 67 and 68

inline constexpr bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// One record's bytes.
using RecordBytes = std::array<uint8_t, kRecordSize>;

// A field as text, read the one way: its bytes up to the first empty
// position (FFh, or "~" as the file holds it).
std::string_view field_bytes(const uint8_t* record, Field f);
// Those bytes without their trailing blanks.
std::string_view field_text(const uint8_t* record, Field f);
// `text` into a field, empty positions after it.
void put_field(uint8_t* record, Field f, std::string_view text);
// An amount as a record's Amount holds it: "112.65", "0.05" (sign left out).
std::string amount_text(int64_t cents);

// A check without an amount is void: never printed, never carried into a
// new year. `record` is 69 bytes, in memory or in file form.
inline bool is_void_check(const uint8_t* record) {
  if (!is_digit(record[kNumber.offset])) return false;
  for (int i = 0; i < kAmount.width; ++i) {
    const uint8_t b = record[kAmount.offset + i];
    if (b != kEmpty && b != kFileEmpty && b != ' ') return false;
  }
  return true;
}

}  // namespace tal
