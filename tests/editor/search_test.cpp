/*
 * Checks which register records a search template selects, and how a scan finds the next one. The
 * fixture loads six records whose payees, amounts and marks overlap on purpose, and each test
 * writes its template into record 0. Selection is then tested in two ways: by asking about every
 * record in turn, and by scanning forward from a byte position.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

// Record k of the register below, or 0 for none.
int found(const Rig& rig, uint16_t start) {
  std::optional<uint16_t> p = find_match(rig.t->store, start);
  // The match comes back as a byte offset into the store, so dividing by the record size gives the
  // record number. Record 0 is the template, which leaves 0 free to mean no match.
  return p ? *p / kRecordSize : 0;
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.load({
        rec("101", "1", "5", "SMITH", "FOO", "12.00", "", "X"),   // 1
        rec("DEP", "10", "6", "Smithers", "", "112.00"),          // 2
        rec("102", "11", "7", "smile", "BAR", "12.50", "", "P"),  // 3
        rec("DM", "12", "8", "Sm", "", "1.20", "", "X"),          // 4
        rec("203", "2", "9", "Jones", "foo", "12.00", "", "W"),   // 5
        rec("104", "", "", "", "", "", "", "X"),                  // 6
    });
  }
  // Fills the template (record 0) from a record text.
  void pattern(const std::string& r) { rig.put_record(0, r); }
  // The records that match, in register order.
  std::vector<int> matches() {
    std::vector<int> out;
    for (int k = 1; k <= record_count(rig.t->store); ++k)
      if (record_matches(rig.t->store, k * kRecordSize)) out.push_back(k);
    return out;
  }
  Rig rig;
};

// Empty template positions match anything: month "1" accepts 1, 10, 11 and 12. Filled ones compare
// from the field's start, so "12.00" misses 112.00. Marks of X exclude records only while the
// template is empty, which is why "smi" still finds record 1.
TEST_F(Search, TemplatesAgainstARegister) {
  struct Case {
    const char* what;
    std::string pattern;
    std::vector<int> expected;
  } cases[] = {
      {"empty template: not marked X", rec(""), {2, 3, 5}},
      {"payee prefix in any case", rec("", "", "", "smi"), {1, 2, 3}},
      {"upper-case template", rec("", "", "", "SMITH"), {1, 2}},
      {"month 1 then an empty position", rec("", "1"), {1, 2, 3, 4}},
      {"amount 12.00 exactly", rec("", "", "", "", "", "12.00"), {1, 5}},
      {"deposits", rec("DEP"), {2}},
      {"checks beginning with 1", rec("1"), {1, 3, 6}},
      {"two fields must both match", rec("1", "", "", "", "foo"), {1}},
      {"category in either case", rec("", "", "", "", "FOO"), {1, 5}},
      {"template longer than the field", rec("", "", "", "Smithersons"), {}},
      {"day", rec("", "", "9"), {5}},
  };
  for (const auto& c : cases) {
    pattern(c.pattern);
    EXPECT_EQ(matches(), c.expected) << c.what;
  }
}

TEST_F(Search, TheTemplateMarkIsNeverCompared) {
  pattern(rec("", "", "", "", "", "", "", "X"));  // compared fields all empty
  EXPECT_EQ(matches(), (std::vector<int>{2, 3, 5}));
  // Record 2 has no mark, yet it matches a template marked X.
  pattern(rec("DEP", "", "", "", "", "", "", "X"));
  EXPECT_EQ(matches(), (std::vector<int>{2}));
}

TEST_F(Search, FindMatchScansForwardWithoutWrapping) {
  pattern(rec("", "", "", "smi"));
  EXPECT_EQ(found(rig, kFirstPosition), 1);
  EXPECT_EQ(found(rig, 2 * kRecordSize), 2);  // inclusive
  EXPECT_EQ(found(rig, 4 * kRecordSize), 0);  // 4..6 do not match; no wrap to 1
  EXPECT_EQ(found(rig, rig.t->store.end), 0);
  EXPECT_EQ(found(rig, rig.t->store.end + kRecordSize), 0);

  // An empty template skips records marked X, so marking all six leaves nothing to find.
  pattern(rec(""));
  for (int k = 1; k <= 6; ++k) rig.t->store.area[k * kRecordSize + kMark.offset] = 'X';
  EXPECT_EQ(found(rig, kFirstPosition), 0);
}

}  // namespace
}  // namespace tal
