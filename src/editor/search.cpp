#include <iterator>

#include "editor/editor.h"

namespace tal {

namespace {

// The fields compared, in the order of comparison; the Mark never is.
constexpr Field kComparedFields[] = {
    kNumber,    // 0, 5
    kMonth,     // 5, 2
    kDay,       // 7, 2
    kPayee,     // 9, 27
    kCategory,  // 36, 3
    kAmount,    // 39, 10
    kMemo,      // 49, 17
};

bool template_is_empty(const uint8_t* pattern) {
  for (const Field& f : kComparedFields)
    for (int i = 0; i < f.width; ++i)
      if (pattern[f.offset + i] != kEmpty) return false;
  return true;
}

// The template field is a prefix of the record field, letters in either case.
bool field_matches(const uint8_t* pattern, const uint8_t* record, const Field& f) {
  for (int i = 0; i < f.width; ++i) {
    const uint8_t p = ascii_upper(pattern[f.offset + i]);
    if (p == kEmpty) return true;
    if (p != ascii_upper(record[f.offset + i])) return false;
  }
  return true;
}

}  // namespace

bool record_matches(const StoreState& s, int position) {
  const uint8_t* pattern = s.area.data() + kTemplatePosition;
  const uint8_t* record = s.area.data() + position;
  if (template_is_empty(pattern)) return record[kMark.offset] != 'X';
  for (const Field& f : kComparedFields)
    if (!field_matches(pattern, record, f)) return false;
  return true;
}

std::optional<Position> find_match(const StoreState& s, Position start) {
  // Never the template itself, and no wrap-around past the end.
  int p = start < s.first ? s.first : start;
  for (; p < s.end; p += kRecordSize)
    if (record_matches(s, p)) return static_cast<Position>(p);
  return std::nullopt;
}

}  // namespace tal
