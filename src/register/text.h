// Outside text (a bank's statement, the user's payee files) as a register
// field can hold it. Model tier: plain bytes in, bytes out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tal {

// The register's text: 20h to 7Ah; a blank for a tab or line end, one "?"
// for any other character (a UTF-8 sequence counts as one); blanks run
// together; cut to the width, trailing blanks left out.
std::string register_text(std::string_view s, size_t width);

}  // namespace tal
