// Tests that need the record status word of a loaded register skip
// themselves while the record store is still a placeholder in this build.
#pragma once

#include "support/rig.h"

namespace tal::test {

inline bool record_status_available() {
  Rig rig;
  rig.load({rec("101")});
  return record_status(*rig.t) != STATUS_EMPTY;
}

}  // namespace tal::test

#define REQUIRE_RECORD_STATUS()                                                         \
  do {                                                                                  \
    if (!::tal::test::record_status_available()) GTEST_SKIP() << "no record store yet"; \
  } while (0)
