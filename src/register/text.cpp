/*
 * Turns outside text into bytes a register field can hold, and folds ASCII case.
 */
#include "register/text.h"

namespace tal {

std::string ascii_upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = ascii_upper(c);
  return u;
}

std::string register_text(std::string_view s, size_t width) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    char put = '?';
    // Stopping at 7Ah keeps out "~", the file's empty position.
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
      // A broken sequence skips nothing: its remaining bytes are judged one by one.
      if (k == more) i += more;
    }
    if (put == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += put;
  }
  // The cut can expose a blank: "ab cd" at width 3 becomes "ab".
  if (out.size() > width) out.resize(width);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace tal
