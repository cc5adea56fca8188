/*
 * Exercises the record area on bytes in memory: its set-up, the status word, and the insertion and
 * deletion of a record. A case typically fills a Rig by set_up_record_area or load, moves to a
 * record with go_to, runs one operation and checks the offsets and record bytes left behind.
 * Offsets count bytes: record 0 is the blank template and record k starts at k * 69, so an empty
 * register has first, end and current all at 69. Record_status gives the register's own bits, and
 * word() adds those for search and category.
 */
#include "register/store.h"

#include <gtest/gtest.h>

#include "browser/browser.h"
#include "screen/keys.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

// The whole status word, as the menu and the help pages see it.
uint16_t word(const Rig& rig) {
  // The search flag and the categories live outside the store, so record_status, which gets the
  // store alone, cannot report their bits.
  return status_word(rig.t->store, rig.t->browser.search_flag, rig.t->categories);
}

// The numbers run from 101, so no two records are alike and a test can tell which one moved where.
std::vector<std::string> records(int n) {
  std::vector<std::string> r;
  for (int i = 1; i <= n; ++i) r.push_back(rec(std::to_string(100 + i), "1", "2", "PAYEE"));
  return r;
}

TEST(RecordArea, SetUpLeavesABlankTemplateAndAnEmptyRegister) {
  Rig rig;
  // Zeros and an end of 500, which is no multiple of 69, make the checks below depend on what
  // set-up itself writes.
  rig.t->store.area.fill(0);
  rig.t->store.end = 500;
  ASSERT_TRUE(set_up_record_area(*rig.t));
  // The template is blank over all 69 bytes, without the CR LF that ends a blank record in the
  // register (kBlank).
  EXPECT_EQ(rig.record(0), std::string(69, '~'));
  EXPECT_EQ(rig.t->store.first, 69);
  EXPECT_EQ(rig.t->store.end, 69);
  EXPECT_EQ(rig.t->store.current, 69);
  EXPECT_EQ(rig.t->store.capacity, 900);
  EXPECT_EQ(record_status(rig.t->store), STATUS_EMPTY);
  // An empty register gives this value for the whole word too: the no-search and no-category bits
  // are not added to it.
  EXPECT_EQ(word(rig), STATUS_EMPTY);
}

TEST(RecordArea, CapacityComesFromTheParameterBlockButNeverExceedsTheArea) {
  struct Case {
    uint16_t stored;
    uint16_t capacity;
  };
  // 901 passes, so 900 is no upper limit; 9999 is the largest value kept, 10000 is cut to it, and
  // 0 stays 0.
  for (Case c : {Case{900, 900}, Case{250, 250}, Case{901, 901}, Case{9999, 9999},
                 Case{10000, 9999}, Case{0xFFFF, 9999}, Case{0, 0}}) {
    Rig rig;
    // The capacity is stored low byte first, 901 (0385h) as 85h, 03h, and must be in place before
    // set-up reads it.
    rig.t->params.working[kParamCapacity] = c.stored & 0xFF;
    rig.t->params.working[kParamCapacity + 1] = c.stored >> 8;
    set_up_record_area(*rig.t);
    EXPECT_EQ(rig.t->store.capacity, c.capacity) << c.stored;
  }
}

TEST(RecordStatus, BitsForEachKindOfRecord) {
  // A fresh Rig has no search and no listed category, so word() carries both bits on top of each
  // case's status.
  constexpr uint16_t kSearchBits = STATUS_NO_SEARCH | STATUS_NO_TAB_CATEGORY;
  struct Case {
    const char* what;
    std::string record;
    int count;    // records in the register, all alike
    int current;  // record number; 0 for the template
    uint16_t status;
  };
  // Digits in the number make a check; DEP, DM and an empty number do not. X, P and W all count as
  // marked. The template is neither first nor last, and is no check even when the records are.
  // Full begins at the capacity itself: 899 records lack the bit, 900 have it.
  const Case cases[] = {
      {"only check", rec("101"), 1, 1,
       STATUS_FIRST | STATUS_LAST | STATUS_CHECK | STATUS_UNMARKED | STATUS_REGISTER},
      {"deposit in the middle", rec("DEP"), 3, 2,
       STATUS_NOT_CHECK | STATUS_UNMARKED | STATUS_REGISTER},
      {"empty number, first", rec(""), 3, 1,
       STATUS_FIRST | STATUS_NOT_CHECK | STATUS_UNMARKED | STATUS_REGISTER},
      {"cleared, last", rec("7", "", "", "", "", "", "", "X"), 3, 3,
       STATUS_LAST | STATUS_CHECK | STATUS_MARKED | STATUS_REGISTER},
      {"printed", rec("9", "", "", "", "", "", "", "P"), 2, 1,
       STATUS_FIRST | STATUS_CHECK | STATUS_MARKED | STATUS_REGISTER},
      {"hand written", rec("DM", "", "", "", "", "", "", "W"), 2, 2,
       STATUS_LAST | STATUS_NOT_CHECK | STATUS_MARKED | STATUS_REGISTER},
      {"template", rec("101"), 3, 0, STATUS_NOT_CHECK | STATUS_UNMARKED | STATUS_TEMPLATE},
      {"899 records", rec("101"), 899, 899,
       STATUS_LAST | STATUS_CHECK | STATUS_UNMARKED | STATUS_REGISTER},
      {"900 records", rec("101"), 900, 5,
       STATUS_CHECK | STATUS_UNMARKED | STATUS_FULL | STATUS_REGISTER},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.load(std::vector<std::string>(c.count, c.record));
    rig.go_to(c.current);
    EXPECT_EQ(record_status(rig.t->store), c.status) << c.what;
    EXPECT_EQ(word(rig), c.status | kSearchBits) << c.what;
  }
}

TEST(RecordStatus, SearchFlagAndLastListedCategory) {
  Rig rig;
  rig.load({rec("101")});
  uint16_t base = STATUS_FIRST | STATUS_LAST | STATUS_CHECK | STATUS_UNMARKED | STATUS_REGISTER;
  EXPECT_EQ(word(rig), base | STATUS_NO_SEARCH | STATUS_NO_TAB_CATEGORY);
  // The two bits report an absence, so setting the flag takes STATUS_NO_SEARCH out of the word.
  rig.t->browser.search_flag = true;
  EXPECT_EQ(word(rig), base | STATUS_NO_TAB_CATEGORY);
  rig.t->categories.last_listed = {'U', 'T', 'L'};
  EXPECT_EQ(word(rig), base);
  // Only the first character counts.
  rig.t->categories.last_listed = {'~', 'T', 'L'};
  EXPECT_EQ(word(rig), base | STATUS_NO_TAB_CATEGORY);
  // The register's own bits never carry them.
  EXPECT_EQ(record_status(rig.t->store), base);
}

TEST(RecordStatus, FullFollowsASmallerCapacity) {
  Rig rig;
  rig.load(records(3));
  // Fullness is worked out from the count and the capacity at each call: three records fill a
  // capacity of 3 but not one of 4.
  rig.t->store.capacity = 3;
  EXPECT_TRUE(record_status(rig.t->store) & STATUS_FULL);
  rig.t->store.capacity = 4;
  EXPECT_FALSE(record_status(rig.t->store) & STATUS_FULL);
}

const std::string kBlank = std::string(67, '~') + "\r\n";

TEST(InsertBlankRecord, IntoAnEmptyRegister) {
  Rig rig;
  set_up_record_area(*rig.t);
  insert_blank_record(rig.t->store);
  // With no record to follow, the new one takes offset 69 itself: current stays and only end moves
  // on, by one record to 138.
  EXPECT_EQ(rig.t->store.current, 69);
  EXPECT_EQ(rig.t->store.end, 138);
  EXPECT_EQ(rig.record(1), kBlank);
  EXPECT_EQ(word(rig), STATUS_FIRST | STATUS_LAST | STATUS_NOT_CHECK | STATUS_UNMARKED |
                           STATUS_REGISTER | STATUS_NO_SEARCH | STATUS_NO_TAB_CATEGORY);
}

TEST(InsertBlankRecord, AfterTheCurrentRecord) {
  auto r = records(3);
  struct Case {
    int current;
    std::vector<std::string> after;
  };
  // The blank record goes behind the current one and becomes current. From record 2 it lands at 3
  // * 69 = 207 and the old record 3 moves up to 276; end is 345, the template and four records.
  for (const Case& c : {Case{1, {r[0], kBlank, r[1], r[2]}}, Case{2, {r[0], r[1], kBlank, r[2]}},
                        Case{3, {r[0], r[1], r[2], kBlank}}}) {
    Rig rig;
    rig.load(r);
    rig.go_to(c.current);
    insert_blank_record(rig.t->store);
    EXPECT_EQ(rig.t->store.current, (c.current + 1) * 69);
    EXPECT_EQ(rig.t->store.end, 5 * 69);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.record(k), c.after[k - 1]) << c.current << k;
  }
}

TEST(InsertBlankRecord, NeverBeyondTheCapacity) {
  Rig rig;
  rig.load(records(900));
  rig.go_to(900);
  // Taken before the call, so that a write reaching the end of the area can show; at capacity the
  // count and current must not move either.
  uint8_t behind = rig.t->store.area.back();
  insert_blank_record(rig.t->store);
  EXPECT_EQ(record_count(rig.t->store), 900);
  EXPECT_EQ(rig.t->store.current, 900 * 69);
  EXPECT_EQ(rig.t->store.area.back(), behind);
}

TEST(DeleteCurrentRecord, ClosesTheGapAndChoosesTheNextCurrent) {
  auto r = records(3);
  struct Case {
    int current;
    int now_current;
    std::vector<std::string> after;
  };
  // The record that closes the gap becomes current under the same number; after deleting the last
  // one, record 3, there is none, so current steps back to 2.
  for (const Case& c :
       {Case{1, 1, {r[1], r[2]}}, Case{2, 2, {r[0], r[2]}}, Case{3, 2, {r[0], r[1]}}}) {
    Rig rig;
    rig.load(r);
    rig.go_to(c.current);
    EXPECT_FALSE(delete_current_record(rig.t->store)) << c.current;
    EXPECT_EQ(rig.t->store.current, c.now_current * 69) << c.current;
    EXPECT_EQ(rig.t->store.end, 3 * 69);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(rig.record(k), c.after[k - 1]) << c.current << k;
  }
}

// Searches the screen for the form's label "Number"; one hit in rows 13 to 19 is enough.
bool form_labelled(const Rig& rig) {
  for (int row = 13; row <= 19; ++row)
    if (rig.row(row).find("Number") != std::string::npos) return true;
  return false;
}

// The store draws nothing: it reports the register left empty, and the
// menu's deletion redraws the form then.
TEST(DeleteCurrentRecord, TheOnlyRecordLeavesAnEmptyRegisterAndAnEmptyForm) {
  Rig rig;
  rig.load(records(1));
  EXPECT_TRUE(delete_current_record(rig.t->store));
  EXPECT_EQ(rig.t->store.first, 69);
  EXPECT_EQ(rig.t->store.end, 69);
  EXPECT_EQ(rig.t->store.current, 69);
  EXPECT_EQ(record_status(rig.t->store), STATUS_EMPTY);
  EXPECT_FALSE(form_labelled(rig));
  // A fresh Rig, so a label found on its screen comes from delete_record and not from the steps
  // above.
  Rig menu;
  menu.load(records(1));
  delete_record(*menu.t);
  EXPECT_EQ(record_count(menu.t->store), 0);
  EXPECT_TRUE(form_labelled(menu));
  // Any other deletion leaves the form to the caller.
  Rig other;
  other.load(records(2));
  delete_record(*other.t);
  EXPECT_EQ(record_count(other.t->store), 1);
  EXPECT_FALSE(form_labelled(other));
}

TEST(DeleteCurrentRecord, AnEmptyRegisterStaysEmpty) {
  Rig rig;
  set_up_record_area(*rig.t);
  // False although the register is empty: true reports a deletion that emptied it, and here there
  // was nothing to delete.
  EXPECT_FALSE(delete_current_record(rig.t->store));
  EXPECT_EQ(rig.t->store.end, 69);
  EXPECT_EQ(rig.t->store.current, 69);
}

}  // namespace
}  // namespace tal
