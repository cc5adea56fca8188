/*
 * Checks that a padded record text survives loading into the store and reading back.
 */
#include "support/rig.h"

#include <gtest/gtest.h>

using tal::test::rec;

TEST(Rig, RecordTextsHaveTheFileWidths) {
  std::string r = rec("101", "4", "9", "ELECTRIC CO", "UTL", "45.20");
  ASSERT_EQ(r.size(), 69u);
  EXPECT_EQ(r.substr(0, 9), "101~~4~9~");
  EXPECT_EQ(r.substr(67), "\r\n");
  tal::test::Rig rig;
  rig.load({r});
  // The template's 69 bytes plus one 69-byte record.
  EXPECT_EQ(rig.t->store.end, 138);
  // The fourth number byte is padding, which load turns from "~" into 0xFF.
  EXPECT_EQ(rig.t->store.area[69 + 3], 0xFF);
  EXPECT_EQ(rig.record(1), r);
}
