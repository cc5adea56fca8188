#include "register/text.h"

namespace tal {

std::string register_text(std::string_view s, size_t width) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    char put = '?';
    if (c >= 0x20 && c <= 0x7A) {
      put = static_cast<char>(c);
    } else if (c == '\t' || c == '\r' || c == '\n') {
      put = ' ';
    } else if (c >= 0xC2 && c <= 0xF4) {
      const size_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      size_t k = 0;
      while (k < more && i + 1 + k < s.size() &&
             (static_cast<unsigned char>(s[i + 1 + k]) & 0xC0) == 0x80)
        ++k;
      if (k == more) i += more;
    }
    if (put == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += put;
  }
  if (out.size() > width) out.resize(width);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string_view field_view(const uint8_t* record, Field f) {
  int n = 0;
  while (n < f.width && record[f.offset + n] != kEmpty) ++n;
  return {reinterpret_cast<const char*>(record + f.offset), static_cast<size_t>(n)};
}

void put_field(uint8_t* record, Field f, std::string_view text) {
  for (int i = 0; i < f.width; ++i)
    record[f.offset + i] =
        i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : kEmpty;
}

}  // namespace tal
