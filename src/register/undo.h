// The undo journal: the changes of this run to the register, newest last,
// each taken back as one step; the steps taken back wait, newest last, to
// be taken forward again (redo) until a new change ends them. A change is bracketed by undo_begin
// and undo_commit; whatever happened to the register records in between (one record edited, a
// record inserted or deleted, a mark set, the marks of a reconcile, the records an import added and
// marked) becomes one entry. Brackets nest: only the outermost one makes the entry, so a caller can
// gather several steps, each bracketed by itself, into one.
// A model room: it works on the record store alone.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "register/store.h"

namespace tal {

// One step: the records that differ between the register before and after
// it. Before and after share `prefix` records at the start and all records
// behind the changed run at the end; `before` holds the changed run as it
// was, `after_count` how many records the run has after the step.
struct UndoEntry {
  int prefix = 0;
  int after_count = 0;
  int records_after = 0;  // records of the whole register after the step
  std::vector<uint8_t> before;
  Position current = 0;        // the current position before the step
  Position current_after = 0;  // the current position once the step was made
  uint64_t serial = 0;         // names the step through undo and redo
};

struct UndoState {
  std::vector<UndoEntry> entries;
  // The steps taken back, each as the entry that takes the undo back again.
  std::vector<UndoEntry> redo_entries;
  int depth = 0;                  // open brackets
  std::vector<uint8_t> snapshot;  // the register records at the outermost begin
  Position snapshot_current = 0;
  uint64_t next_serial = 1;  // the serial of the next entry made
};

// The serial of the change being made (the open bracket's entry, once
// committed), else of the newest entry; 0 when there is none.
uint64_t undo_step_serial(const UndoState& u);
// Whether the step of that serial is in effect: in the journal, not taken
// back, or the change being made now.
bool undo_step_in_effect(const UndoState& u, uint64_t serial);

// Opens a bracket; the outermost one remembers the register as it is.
void undo_begin(UndoState& u, const StoreState& s);
// Closes a bracket; the outermost one records what changed since its
// begin, if anything did, and then ends the steps waiting for redo.
// Returns whether an entry was made.
bool undo_commit(UndoState& u, const StoreState& s);
// Closes the outermost bracket by putting the register back as it was at
// its begin (an import left with ESCAPE); no entry is made.
void undo_cancel(UndoState& u, StoreState& s);

inline bool can_undo(const UndoState& u) {
  return !u.entries.empty() && u.depth == 0;
}
// Takes back the newest entry: the register and the current position are
// as they were before that step. Returns the current position, or nothing
// when there is nothing to take back (or the register no longer matches
// the entry, which a change outside the journal would cause).
std::optional<Position> undo_last(UndoState& u, StoreState& s);

inline bool can_redo(const UndoState& u) {
  return !u.redo_entries.empty() && u.depth == 0;
}
// Takes forward again the step the newest undo took back: the register and
// the current position are as they were after that step. Returns the
// current position, or nothing when there is nothing to redo (or the
// register no longer matches).
std::optional<Position> redo_last(UndoState& u, StoreState& s);

}  // namespace tal
