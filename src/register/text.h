// Outside text (a bank's statement, the user's payee files) as a register
// field can hold it, and the ASCII upper case texts are compared by. Model
// tier: plain bytes in, bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tal {

// The register's text: 20h to 7Ah; a blank for a tab or line end, one "?"
// for any other character (a UTF-8 sequence counts as one); blanks run
// together; cut to the width, trailing blanks left out.
std::string register_text(std::string_view s, size_t width);

// "A" to "Z" for "a" to "z"; every other byte as it is (the code page's
// own letters too).
inline constexpr uint8_t ascii_upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
inline constexpr char ascii_upper(char c) {
  return static_cast<char>(ascii_upper(static_cast<uint8_t>(c)));
}
std::string ascii_upper(std::string_view s);

}  // namespace tal
