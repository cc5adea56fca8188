/*
 * Keeps the undo journal by comparing the register before and after a bracket and storing only the
 * run of records that differs. The outermost begin takes a snapshot, and the matching commit trims
 * the equal records at both ends and makes the entry. Undo and redo share one path: applying an
 * entry yields its inverse, which moves to the other list.
 */
#include "register/undo.h"

#include <algorithm>
#include <cstring>

namespace tal {

namespace {

const uint8_t* records(const StoreState& s) {
  return s.area.data() + s.first;
}

size_t register_bytes(const StoreState& s) {
  return static_cast<size_t>(s.end - s.first);
}

bool same_record(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, kRecordSize) == 0;
}

}  // namespace

void undo_begin(UndoState& u, const StoreState& s) {
  // Inner brackets only count; the snapshot stays that of the outermost one.
  if (u.depth++ > 0) return;
  u.snapshot.assign(records(s), records(s) + register_bytes(s));
  u.snapshot_current = s.current;
}

bool undo_commit(UndoState& u, const StoreState& s) {
  if (u.depth == 0 || --u.depth > 0) return false;
  const uint8_t* old_records = u.snapshot.data();
  const int old_count = static_cast<int>(u.snapshot.size()) / kRecordSize;
  const uint8_t* new_records = records(s);
  const int new_count = record_count(s);
  const int shorter = std::min(old_count, new_count);
  int prefix = 0;
  while (prefix < shorter &&
         same_record(old_records + prefix * kRecordSize, new_records + prefix * kRecordSize))
    ++prefix;
  // Nothing changed: no entry is made, no serial is used up and the steps waiting for redo stay.
  if (prefix == old_count && prefix == new_count) return false;
  // The suffix may not reach into the prefix. When a third identical record is added to two, the
  // prefix is 2 and the suffix must stay 0, leaving a run of one added record; counting the same
  // records twice would make the run's length negative.
  int suffix = 0;
  while (suffix < shorter - prefix &&
         same_record(old_records + (old_count - 1 - suffix) * kRecordSize,
                     new_records + (new_count - 1 - suffix) * kRecordSize))
    ++suffix;
  UndoEntry e;
  e.prefix = prefix;
  e.after_count = new_count - prefix - suffix;
  e.records_after = new_count;
  e.before.assign(old_records + prefix * kRecordSize,
                  old_records + (old_count - suffix) * kRecordSize);
  e.current = u.snapshot_current;
  e.current_after = s.current;
  e.serial = u.next_serial++;
  u.entries.push_back(std::move(e));
  u.snapshot.clear();
  // The waiting steps describe a register that this change has replaced.
  u.redo_entries.clear();
  return true;
}

void undo_cancel(UndoState& u, StoreState& s) {
  if (u.depth == 0) return;
  // Ends all nested brackets at once; a commit still to come from an inner one finds depth 0 and
  // returns false.
  u.depth = 0;
  std::copy(u.snapshot.begin(), u.snapshot.end(), s.area.begin() + s.first);
  s.end = static_cast<Position>(s.first + u.snapshot.size());
  s.current = u.snapshot_current;
  u.snapshot.clear();
}

namespace {

// Puts the entry's `before` run in place of the run it describes and sets
// the current position to `current`; the entry that puts it back again,
// or nothing when the register does not match the entry.
std::optional<UndoEntry> apply(const UndoEntry& e, StoreState& s, Position current) {
  // Only the number of records is compared, not their contents. Both refusals come before the
  // first write, so the register is then untouched.
  if (record_count(s) != e.records_after) return std::nullopt;
  const int before_count = static_cast<int>(e.before.size()) / kRecordSize;
  // For one record deleted out of 10, the run after the step is empty and one record is held:
  // grows is 1 and the count goes from 9 back to 10.
  const int grows = before_count - e.after_count;
  if (record_count(s) + grows > s.capacity) return std::nullopt;
  uint8_t* run = s.area.data() + s.first + e.prefix * kRecordSize;
  const uint8_t* tail = run + e.after_count * kRecordSize;
  const size_t tail_bytes = static_cast<size_t>(s.area.data() + s.end - tail);
  UndoEntry back;
  back.prefix = e.prefix;
  back.after_count = before_count;
  back.records_after = record_count(s) + grows;
  // The run must be copied before the move and copy below overwrite it. The two current positions
  // swap places for the way back.
  back.before.assign(run, run + e.after_count * kRecordSize);
  back.current = e.current_after;
  back.current_after = e.current;
  back.serial = e.serial;
  // The records behind the run move to where the new run ends.
  std::memmove(run + e.before.size(), tail, tail_bytes);
  std::copy(e.before.begin(), e.before.end(), run);
  s.end = static_cast<Position>(s.end + grows * kRecordSize);
  s.current = current;
  // The current position must lie on a record, or on the first position when the register is
  // empty.
  if (record_count(s) == 0 || s.current < s.first) {
    s.current = s.first;
  } else if (s.current >= s.end) {
    s.current = static_cast<Position>(s.end - kRecordSize);
  }
  return back;
}

// Moves the newest entry of `from` over to `to`, applied.
std::optional<Position> step(std::vector<UndoEntry>& from, std::vector<UndoEntry>& to,
                             StoreState& s) {
  const UndoEntry& e = from.back();
  // If this is refused, both lists stay as they are and the entry remains the newest.
  std::optional<UndoEntry> back = apply(e, s, e.current);
  if (!back) return std::nullopt;
  // This ends the entry that `e` refers to; the inverse holds its own copy of the records.
  from.pop_back();
  to.push_back(std::move(*back));
  return s.current;
}

}  // namespace

std::optional<Position> undo_last(UndoState& u, StoreState& s) {
  if (!can_undo(u)) return std::nullopt;
  return step(u.entries, u.redo_entries, s);
}

std::optional<Position> redo_last(UndoState& u, StoreState& s) {
  if (!can_redo(u)) return std::nullopt;
  return step(u.redo_entries, u.entries, s);
}

uint64_t undo_step_serial(const UndoState& u) {
  // The open bracket's entry will get this serial if its commit finds a change.
  if (u.depth > 0) return u.next_serial;
  return u.entries.empty() ? 0 : u.entries.back().serial;
}

bool undo_step_in_effect(const UndoState& u, uint64_t serial) {
  // A change still being made (a signal ends it) is in effect as it stands.
  if (u.depth > 0 && serial == u.next_serial) return true;
  // Only steps not taken back are searched. An undone step returns here with the same serial once
  // it is redone.
  return std::any_of(u.entries.begin(), u.entries.end(),
                     [serial](const UndoEntry& e) { return e.serial == serial; });
}

}  // namespace tal
