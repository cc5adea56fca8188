/*
 * Reads and writes a record's fields as text. The views returned point into the record itself, so
 * they last only as long as its bytes stay unchanged.
 */
#include "register/record.h"

namespace tal {

std::string_view field_bytes(const uint8_t* record, Field f) {
  int n = 0;
  while (n < f.width && record[f.offset + n] != kEmpty && record[f.offset + n] != kFileEmpty) ++n;
  return {reinterpret_cast<const char*>(record + f.offset), static_cast<size_t>(n)};
}

void put_field(uint8_t* record, Field f, std::string_view text) {
  // Text beyond the width is cut.
  for (int i = 0; i < f.width; ++i)
    record[f.offset + i] =
        i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : kEmpty;
}

std::string amount_text(int64_t cents) {
  // Negated as unsigned, since the lowest int64_t has no positive counterpart. -5 gives 5, then
  // "0.05".
  const uint64_t v = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  return std::to_string(v / 100) + "." + static_cast<char>('0' + v % 100 / 10) +
         static_cast<char>('0' + v % 10);
}

std::string_view field_text(const uint8_t* record, Field f) {
  std::string_view s = field_bytes(record, f);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace tal
