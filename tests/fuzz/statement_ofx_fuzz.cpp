// The OFX reader on whatever a file holds, as SGML and as XML: it never
// fails unsafely, every line it gives is readable with a date and an amount
// an Amount can hold, or unreadable with the reason, and the lines match a
// register without a record taken twice.
#include <string>

#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tal::fuzz::check_read(tal::read_ofx(bytes, "F.OFX", tal::fuzz::parsers), "F.OFX");
  return 0;
}
