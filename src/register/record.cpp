#include "register/record.h"

namespace tal {

std::string ascii_upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = ascii_upper(c);
  return u;
}

std::string_view field_bytes(const uint8_t* record, Field f) {
  int n = 0;
  while (n < f.width && record[f.offset + n] != kEmpty && record[f.offset + n] != kFileEmpty) ++n;
  return {reinterpret_cast<const char*>(record + f.offset), static_cast<size_t>(n)};
}

std::string_view field_text(const uint8_t* record, Field f) {
  std::string_view s = field_bytes(record, f);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace tal
