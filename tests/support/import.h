// Helpers of the import's tests: a record with another Mark, and a screen
// row as the tests compare it.
#pragma once

#include <string>

#include "register/record.h"

namespace tal::test {

// The record's text with `mark` for its Mark.
inline std::string marked(std::string record, char mark) {
  record[kMark.offset] = static_cast<char>(mark);
  return record;
}

// A screen row without the blanks (and unwritten cells) at its end.
inline std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace tal::test
