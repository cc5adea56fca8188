// The fuzz targets' one assertion: a property that does not hold stops
// the target, which libFuzzer reports with the input.
#pragma once

namespace tal::fuzz {

inline void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace tal::fuzz
