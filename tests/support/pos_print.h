// Readable positions in test failure messages.
#pragma once

#include <ostream>

#include "screen/screen.h"

namespace tal {
inline void PrintTo(const Pos& p, std::ostream* os) {
  *os << "row " << p.row << " col " << p.col;
}
}  // namespace tal
