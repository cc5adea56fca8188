// Outside text (a bank's statement, the user's payee files) as a register
// field can hold it, and a field's bytes read and written. Model tier:
// plain bytes in, bytes out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "register/record.h"

namespace tal {

// The register's text: 20h to 7Ah; a blank for a tab or line end, one "?"
// for any other character (a UTF-8 sequence counts as one); blanks run
// together; cut to the width, trailing blanks left out.
std::string register_text(std::string_view s, size_t width);

// One record's bytes.
using RecordBytes = std::array<uint8_t, kRecordSize>;

// A field's bytes up to its first empty position.
std::string_view field_view(const uint8_t* record, Field f);
// `text` into a field, empty positions after it.
void put_field(uint8_t* record, Field f, std::string_view text);

}  // namespace tal
