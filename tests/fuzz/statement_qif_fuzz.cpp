// The QIF reader on whatever a file holds (see statement_fuzz.h).
#include <string>

#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tal::fuzz::check_read(tal::read_qif(bytes, "F.QIF"), "F.QIF");
  return 0;
}
