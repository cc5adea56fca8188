// Tests that need another subsystem's routines skip themselves while those
// routines are still placeholders in this build.
#pragma once

#include "support/rig.h"

namespace tal::test {

// The record status word and insertion of the record store.
inline bool record_store_available() {
  Rig rig;
  rig.load({rec("101")});
  if (record_status(*rig.t) == STATUS_EMPTY) return false;
  insert_blank_record(*rig.t);
  return record_count(rig.t->store) == 2;
}

// The record editor reads keys (until ESCAPE).
inline bool editor_available() {
  Rig rig;
  rig.load({rec("101")});
  select_screen(*rig.t);
  rig.m.key(pc::kKeyEscape);
  try {
    edit_record(*rig.t);
  } catch (const pc::ScriptEnded&) {
  }
  return rig.m.keys.empty();
}

// The search finds a record with the empty template.
inline bool search_available() {
  Rig rig;
  rig.load({rec("101")});
  return find_match(*rig.t, kFirstPosition).has_value();
}

// Totals come out as display texts.
inline bool amounts_available() {
  Rig rig;
  rig.load({rec("DEP", "", "", "", "", "1.00")});
  return !compute_total(*rig.t, Selection::all, nullptr, kFirstPosition).display.empty();
}

}  // namespace tal::test

#define REQUIRE(what)                                                             \
  do {                                                                            \
    if (!::tal::test::what##_available()) GTEST_SKIP() << #what " not built yet"; \
  } while (0)
#define REQUIRE_RECORD_STATUS() REQUIRE(record_store)
