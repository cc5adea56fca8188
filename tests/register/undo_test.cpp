/*
 * Checks the undo journal against a register in memory. Each test loads records and makes a change
 * between undo_begin and undo_commit or undo_cancel, then compares the record bytes, the current
 * position or the journal's answers with what it expects. The journal and the store are separate
 * objects, so a step can be taken back only while the store still holds what the journal last saw;
 * a change made outside a bracket breaks that.
 */
#include "register/undo.h"

#include <gtest/gtest.h>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

std::string bytes(const Rig& r) {
  std::string s;
  for (int k = 1; k <= record_count(r.t->store); ++k) s += r.record(k);
  return s;
}

// Appends a record at the end, as an import adds one.
void append(Rig& r, const std::string& record) {
  StoreState& s = r.t->store;
  // The end moves first, so that record_count already counts the new slot and the record is
  // written there. In the other order the last record would be overwritten.
  s.end = static_cast<uint16_t>(s.end + kRecordSize);
  r.put_record(record_count(s), record);
}

TEST(Undo, EachStepComesBackInTurn) {
  Rig r;
  r.load({rec("101"), rec("102"), rec("103")});
  StoreState& s = r.t->store;
  UndoState u;
  std::vector<std::string> states = {bytes(r)};
  struct Step {
    const char* what;
    void (*change)(Rig&);
  };
  const std::vector<Step> steps = {
      {"a record edited", [](Rig& x) { x.put_record(2, rec("102", "3", "4", "Rent")); }},
      {"a blank record inserted after the first",
       [](Rig& x) {
         x.go_to(1);
         insert_blank_record(x.t->store);
       }},
      {"a blank record beside an equal one",
       [](Rig& x) {
         // Record 2 is the blank one from the step before, so this leaves two equal neighbours.
         // The bytes alone cannot tell which of them was added, yet the current record must come
         // back too.
         x.go_to(2);
         insert_blank_record(x.t->store);
       }},
      {"the first deleted",
       [](Rig& x) {
         x.go_to(1);
         delete_current_record(x.t->store);
       }},
      {"marks far apart and two records added",
       [](Rig& x) {
         // Four records stand here (3 loaded, 2 inserted, 1 deleted), so the marks fall on the
         // first and the last. With the two appended records, one entry has to cover both ends and
         // the growth.
         x.t->store.area[1 * kRecordSize + kMark.offset] = 'X';
         x.t->store.area[4 * kRecordSize + kMark.offset] = 'X';
         append(x, rec("DEP", "5", "1", "Interest", "", "1.00", "", "X"));
         append(x, rec("DM", "5", "2", "Fee", "", "2.00", "", "X"));
       }},
  };
  std::vector<uint16_t> currents, afters;
  for (const Step& st : steps) {
    currents.push_back(s.current);
    undo_begin(u, s);
    st.change(r);
    EXPECT_TRUE(undo_commit(u, s)) << st.what;
    states.push_back(bytes(r));
    afters.push_back(s.current);
  }
  EXPECT_FALSE(redo_last(u, s));  // nothing taken back yet
  // Back all the way, forward all the way, and back and forth once more:
  // each step at each turn leaves the register and the current record as
  // they were before it, or after it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (size_t i = steps.size(); i-- > 0;) {
      auto back = undo_last(u, s);
      ASSERT_TRUE(back) << steps[i].what;
      EXPECT_EQ(bytes(r), states[i]) << steps[i].what;
      EXPECT_EQ(s.current, currents[i]) << steps[i].what;
    }
    EXPECT_FALSE(undo_last(u, s));
    for (size_t i = 0; i < steps.size(); ++i) {
      auto forward = redo_last(u, s);
      ASSERT_TRUE(forward) << steps[i].what;
      EXPECT_EQ(*forward, s.current);
      EXPECT_EQ(bytes(r), states[i + 1]) << steps[i].what;
      EXPECT_EQ(s.current, afters[i]) << steps[i].what;
    }
    EXPECT_FALSE(redo_last(u, s));
  }
}

// A new change ends the steps waiting for redo; a change that changes
// nothing does not.
TEST(Undo, ANewChangeEndsTheRedoSteps) {
  Rig r;
  r.load({rec("101"), rec("102")});
  StoreState& s = r.t->store;
  UndoState u;
  for (const char* number : {"201", "202"}) {
    undo_begin(u, s);
    r.put_record(1, rec(number));
    undo_commit(u, s);
  }
  ASSERT_TRUE(undo_last(u, s));
  ASSERT_TRUE(undo_last(u, s));
  undo_begin(u, s);
  EXPECT_FALSE(undo_commit(u, s));
  EXPECT_TRUE(can_redo(u));
  // Redo goes in the order the changes were made: 201 comes back first while 202 still waits. The
  // change to 203 below then drops 202.
  ASSERT_TRUE(redo_last(u, s));
  EXPECT_EQ(r.record(1), rec("201"));
  undo_begin(u, s);
  r.put_record(2, rec("203"));
  EXPECT_TRUE(undo_commit(u, s));
  EXPECT_FALSE(can_redo(u));
  EXPECT_FALSE(redo_last(u, s));
  EXPECT_EQ(bytes(r), rec("201") + rec("203"));
  // Still open: neither way while a change is being made.
  ASSERT_TRUE(undo_last(u, s));
  // At this point 201 could be taken back and 203 redone, so both answers below are false because
  // of the open bracket alone.
  undo_begin(u, s);
  EXPECT_FALSE(can_redo(u));
  EXPECT_FALSE(can_undo(u));
}

TEST(Undo, NestedBracketsMakeOneEntryAndNothingChangedMakesNone) {
  Rig r;
  r.load({rec("101"), rec("102")});
  StoreState& s = r.t->store;
  UndoState u;
  undo_begin(u, s);
  EXPECT_FALSE(undo_commit(u, s));  // nothing changed
  EXPECT_FALSE(can_undo(u));

  const std::string loaded = bytes(r);
  undo_begin(u, s);  // an import
  append(r, rec("DEP", "", "", "", "", "5.00"));
  undo_begin(u, s);  // its reconcile
  s.area[1 * kRecordSize + kMark.offset] = 'X';
  // The inner commit closes one level and reports no entry, although the mark and the appended
  // record have both changed. The outer commit makes the single entry, and one undo removes both
  // changes.
  EXPECT_FALSE(undo_commit(u, s));
  EXPECT_FALSE(can_undo(u));  // still open
  EXPECT_TRUE(undo_commit(u, s));
  ASSERT_EQ(u.entries.size(), 1u);
  ASSERT_TRUE(undo_last(u, s));
  EXPECT_EQ(bytes(r), loaded);
}

TEST(Undo, CancelPutsTheRegisterBackWithoutAnEntry) {
  Rig r;
  r.load({rec("101"), rec("102")});
  StoreState& s = r.t->store;
  UndoState u;
  const std::string loaded = bytes(r);
  undo_begin(u, s);
  append(r, rec("DEP"));
  s.area[2 * kRecordSize + kMark.offset] = 'X';
  // The current record is now the appended one, which the cancel removes, so the position has to
  // be restored along with the bytes.
  s.current = static_cast<uint16_t>(3 * kRecordSize);
  undo_cancel(u, s);
  EXPECT_EQ(bytes(r), loaded);
  EXPECT_EQ(s.current, kFirstPosition);
  EXPECT_FALSE(can_undo(u));
  EXPECT_EQ(u.depth, 0);
}

TEST(Undo, RefusesWhenTheRegisterNoLongerMatches) {
  Rig r;
  r.load({rec("101")});
  StoreState& s = r.t->store;
  UndoState u;
  undo_begin(u, s);
  insert_blank_record(r.t->store);
  undo_commit(u, s);
  append(r, rec("102"));  // a change the journal did not see
  // The entry was made for two records and the register now has three, so the undo is refused and
  // nothing is touched.
  EXPECT_FALSE(undo_last(u, s));
  EXPECT_EQ(record_count(s), 3);
}

TEST(Undo, TheLastRecordDeletedAndTakenBack) {
  Rig r;
  r.load({rec("101")});
  StoreState& s = r.t->store;
  UndoState u;
  undo_begin(u, s);
  delete_current_record(r.t->store);
  undo_commit(u, s);
  EXPECT_EQ(record_count(s), 0);
  ASSERT_TRUE(undo_last(u, s));
  EXPECT_EQ(bytes(r), rec("101"));
  EXPECT_EQ(s.current, kFirstPosition);
}

}  // namespace
}  // namespace tal
