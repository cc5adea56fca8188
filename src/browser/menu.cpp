#include <algorithm>
#include <iterator>
#include <string>

#include "app/tal.h"
#include "browser/browser.h"
#include "browser/commands.h"
#include "register/dates.h"
#include "register/order.h"

namespace tal {

namespace {

constexpr std::string_view kDeletePrompt = " CONFIRM DELETION OF RECORD (Y/N) $";
constexpr std::string_view kDeleteAnswers = "Y DELETES THE RECORD, N KEEPS IT";
constexpr Pos kDeletePromptCursor{kMenuRow, 22};
constexpr int kMenuBlanks = 54;  // cover the title bar's words for the prompt

constexpr uint16_t kPause = 200;  // after a confirmed step and after a failed search

// Why a command is refused, the first reason of the table that holds.
struct RefusalWords {
  uint16_t status;
  std::string_view words;
};
constexpr RefusalWords kRefusalWords[] = {
    {STATUS_EMPTY, "THE REGISTER HAS NO RECORDS"},
    {STATUS_FULL, "THE REGISTER IS FULL: /RC SETS ROOM FOR MORE"},
    {STATUS_FIRST, "THIS IS THE FIRST RECORD"},
    {STATUS_LAST, "THIS IS THE LAST RECORD"},
    {STATUS_NOT_CHECK, "THIS RECORD IS NOT A CHECK"},
    {STATUS_MARKED, "THIS CHECK IS MARKED ALREADY"},
    {STATUS_NO_SEARCH, "NO SEARCH YET: S STARTS ONE"},
};
constexpr std::string_view kNotACommand = "NOT A KEY OF THE MAIN MENU: F1 LISTS THE KEYS";
constexpr std::string_view kNothingToUndo = "NOTHING TO TAKE BACK";
constexpr std::string_view kNothingToRedo = "NOTHING TO TAKE FORWARD";
constexpr std::string_view kNoMatch = "NO RECORD MATCHES THE SEARCH";

bool has_records(const Tal& t) {
  return record_count(t.store) > 0;
}
Position last_record(const Tal& t) {
  return static_cast<Position>(t.store.end - kRecordSize);
}

void redisplay(Tal& t) {
  if (!has_records(t)) {
    draw_form_box(t);
  } else if (param(t, kParamDisplayMode) == 2) {
    redraw_form(t);  // /M2: labels and blank fields only
  } else {
    show_record(t);
  }
}

// The editor on the current record, with the editor's keys on row 23;
// with `copy` its fields show as filled by the program.
void edit_with_notice(Tal& t, bool copy = false) {
  show_notice(t, Notice::editing);
  edit_record(t, copy);
  show_notice(t, Notice::main_menu);
}

// INSERT: a new blank record after the current one, edited; left wholly
// empty, it is taken out again and the record before is current.
void insert_record(Tal& t) {
  const Position before = t.store.current;
  const bool was_empty = !has_records(t);
  insert_blank_record(t.store);
  click(t);
  edit_with_notice(t);
  const uint8_t* r = current_record(t.store);
  if (std::all_of(r, r + kLineEnd, [](uint8_t b) { return b == kEmpty; })) {
    delete_record(t);
    if (!was_empty) t.store.current = before;
  }
  acknowledge_tone(t);
}

void confirm_deletion(Tal& t) {
  put_text(t, std::string(kMenuBlanks, ' '), {kMenuRow, kMenuCol});
  click(t);
  for (;;) {
    set_cursor(t, kDeletePromptCursor);
    show_message(t, kDeletePrompt, true, 2, true);
    // Straight from the keyboard: no keypad translation, colours or help.
    uint8_t answer = static_cast<uint8_t>(t.m.read_key() & 0xFF) | 0x20;
    clear_said(t);
    if (answer == 'n') {
      acknowledge_tone(t);
      return;
    }
    if (answer == 'y') {
      delete_record(t);
      click(t);
      sound_pause(t, kPause);
      acknowledge_tone(t);
      return;
    }
    refuse_key(t, kDeleteAnswers);
  }
}

// A question on the status row (F10's, F7's): Y answers yes; any other
// key is acknowledged and answers no.
constexpr Pos kQuestionCursor{kStatusRow, 40};  // the question is centred

bool asked_yes(Tal& t, std::string_view question) {
  draw_form_box(t);
  click(t);
  set_cursor(t, kQuestionCursor);
  show_message(t, question, true, 2, true);
  t.form.redraw_flag = true;
  const uint8_t answer = static_cast<uint8_t>(t.m.read_key() & 0xFF) | 0x20;
  if (answer == 'y') return true;
  acknowledge_tone(t);
  return false;
}

// F10: Y ends the run without writing anything, any other key goes back
// to the menu.
constexpr std::string_view kQuitUnsavedPrompt = " QUIT WITHOUT SAVING (Y/N)? $";

bool confirm_quit_unsaved(Tal& t) {
  if (!asked_yes(t, kQuitUnsavedPrompt)) return false;
  t.app.discard = true;
  return true;
}

void new_search(Tal& t) {
  std::fill_n(t.store.area.begin() + kTemplatePosition, kRecordSize, kEmpty);
  t.browser.saved_position = t.store.current;
  t.store.current = kTemplatePosition;
  click(t);
  show_notice(t, Notice::searching);
  edit_record(t);
  show_notice(t, Notice::main_menu);
  t.browser.search_flag = true;
  if (auto match = find_match(t.store, kFirstPosition)) {
    t.browser.saved_position = *match;
  } else {
    refuse_key(t, kNoMatch, RefusalTone::not_found);
    sound_pause(t, kPause);
  }
  t.store.current = t.browser.saved_position;
  acknowledge_tone(t);
}

void continue_search(Tal& t) {
  if (auto match = find_match(t.store, static_cast<Position>(t.store.current + kRecordSize))) {
    t.store.current = *match;
  } else {
    refuse_key(t, kNoMatch, RefusalTone::not_found);
    sound_pause(t, kPause);
  }
  acknowledge_tone(t);
}

void category_totals_step(Tal& t) {
  acknowledge_tone(t);
  draw_form_box(t);
  t.keys.shown_entry_key = kScanT;  // ENTER repeats «T»
  if (!show_next_category_total(t)) show_title_bar(t, kMainMenuTitle, kMainMenuHelp);
  t.form.redraw_flag = true;
}

void mark_cleared(Tal& t) {
  click(t);
  sound_pause(t, kPause);
  set_mark(t, 'X');
  redraw_form(t);
  acknowledge_tone(t);
}

constexpr std::string_view kDecemberRepeat = "DECEMBER: F7 REPEATS INTO NEXT YEAR'S REGISTER";
constexpr std::string_view kSecondCopyPrompt = " NEXT MONTH HAS THIS ONE. COPY AGAIN (Y/N)? $";

// F7: a copy of the current record at the end of the register, a month
// later, a check with the next sequential number, the Mark empty; then the
// editor on it. A December record is refused: its next month is next year's.
void repeat_record(Tal& t) {
  StoreState& s = t.store;
  std::array<uint8_t, kRecordSize> copy;
  std::copy_n(current_record(s), kRecordSize, copy.begin());
  const int year = register_year(t.file.year_text);
  if (!date_a_month_later(copy.data(), year)) {
    refuse_key(t, kDecemberRepeat);
    return;
  }
  const int index = (s.current - s.first) / kRecordSize;
  if (month_holds_copy(s, copy.data(), year, index) && !asked_yes(t, kSecondCopyPrompt)) return;
  s.current = s.end;
  s.end = static_cast<Position>(s.end + kRecordSize);
  std::copy(copy.begin(), copy.end(), current_record(s));
  if (is_digit(copy[kNumber.offset])) {
    const std::string number = next_check_number(s);
    uint8_t* field = current_record(s) + kNumber.offset;
    std::fill_n(field, kNumber.width, kEmpty);
    std::copy(number.begin(), number.end(), field);
  }
  click(t);
  edit_with_notice(t, true);
  acknowledge_tone(t);
}

// Empty positions go to the file as "~".
void quit(Tal& t) {
  for (int i = t.store.first; i < t.store.end; ++i)
    if (t.store.area[static_cast<size_t>(i)] == kEmpty)
      t.store.area[static_cast<size_t>(i)] = kFileEmpty;
  t.app.quit = true;
}

std::string_view nothing_to_undo(const Tal& t) {
  return can_undo(t.undo) ? "" : kNothingToUndo;
}
std::string_view nothing_to_redo(const Tal& t) {
  return can_redo(t.undo) ? "" : kNothingToRedo;
}

void move_by(Tal& t, int records) {
  t.store.current = static_cast<Position>(t.store.current + records * kRecordSize);
  acknowledge_tone(t);
}

constexpr uint16_t kNever = 0;
constexpr uint16_t kNoUnprintedCheck = STATUS_EMPTY | STATUS_NOT_CHECK | STATUS_MARKED;
constexpr uint8_t kNoEntry = 0;
constexpr bool kChanges = true;  // the command changes the register records
constexpr bool kKeeps = false;   // it leaves them (a reconcile makes its own step)
using enum ShiftHeld;

// P, W, H, M and S are told apart also by whether a Shift key is down as
// the key is handled; help entries carried out with ENTER stand for the
// shifted commands whatever the Shift state.
constexpr MenuCommand kCommands[] = {
    {kScanUp, either, kNoEntry, STATUS_EMPTY | STATUS_FIRST, nullptr, kKeeps,
     [](Tal& t) {
       move_by(t, -1);
       return Next::redisplay;
     },
     "UP DOWN HOME END move to a record"},
    {kScanDown, either, kNoEntry, STATUS_EMPTY | STATUS_LAST, nullptr, kKeeps,
     [](Tal& t) {
       move_by(t, 1);
       return Next::redisplay;
     },
     ""},
    {kScanHome, either, kNoEntry, STATUS_EMPTY | STATUS_FIRST, nullptr, kKeeps,
     [](Tal& t) {
       t.store.current = t.store.first;
       acknowledge_tone(t);
       return Next::redisplay;
     },
     ""},
    {kScanEnd, either, kNoEntry, STATUS_EMPTY | STATUS_LAST, nullptr, kKeeps,
     [](Tal& t) {
       t.store.current = last_record(t);
       acknowledge_tone(t);
       return Next::redisplay;
     },
     ""},
    {kScanInsert, either, kNoEntry, STATUS_FULL, nullptr, kChanges,
     [](Tal& t) {
       insert_record(t);
       return Next::redisplay;
     },
     "INSERT    insert a blank record"},
    {kScanE, either, kNoEntry, STATUS_EMPTY, nullptr, kChanges,
     [](Tal& t) {
       click(t);
       edit_with_notice(t);
       acknowledge_tone(t);
       return Next::redisplay;
     },
     "E         edit the record"},
    {kScanDelete, either, kNoEntry, STATUS_EMPTY, nullptr, kChanges,
     [](Tal& t) {
       confirm_deletion(t);
       return Next::redisplay;
     },
     "DELETE    delete it (Y confirms)"},
    {kScanD, either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       acknowledge_tone(t);
       show_record(t);
       return Next::title;
     },
     "D         display the record"},
    {kScanS, up, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       new_search(t);
       return Next::redisplay;
     },
     "S         search from the beginning"},
    {kScanS, down, kShiftS, STATUS_EMPTY | STATUS_NO_SEARCH, nullptr, kKeeps,
     [](Tal& t) {
       continue_search(t);
       return Next::redisplay;
     },
     "SHIFT-S   continue the search"},
    {kScanM, down, kShiftM, STATUS_EMPTY, nullptr, kChanges,
     [](Tal& t) {
       mark_cleared(t);
       return Next::redisplay;
     },
     "SHIFT-M   mark cleared (X)"},
    {kScanP, down, kShiftP, kNoUnprintedCheck, nullptr, kChanges,
     [](Tal& t) {
       print_current_check(t);
       return Next::redisplay;
     },
     "SHIFT-P   print the check"},
    {kScanW, down, kShiftW, kNoUnprintedCheck, nullptr, kChanges,
     [](Tal& t) {
       note_hand_written(t);
       return Next::redisplay;
     },
     "SHIFT-W   note it hand written"},
    {kScanH, down, kShiftH, kNever, nullptr, kChanges,
     [](Tal& t) {
       batch_print_checks(t);
       return Next::redisplay;
     },
     "SHIFT-H   print unprinted checks"},
    {kScanC, either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       show_balance(t, Balance::checkbook);
       return Next::title;
     },
     "C         checkbook balance here"},
    {kScanB, either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       show_balance(t, Balance::statement);
       return Next::title;
     },
     "B         bank statement balance"},
    {kScanT, either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       category_totals_step(t);
       return Next::key;
     },
     "T         next category total"},
    {kScanF, either, kNoEntry, kNever, nullptr, kKeeps,
     [](Tal& t) {
       show_capacity(t);
       return Next::title;
     },
     "F         file capacity"},
    {kScanL, either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       print_listing(t);
       acknowledge_tone(t);
       return Next::redisplay;
     },
     "L         print a listing from here"},
    {kScanQ, either, kNoEntry, kNever, nullptr, kKeeps,
     [](Tal& t) {
       quit(t);
       return Next::quit;
     },
     "Q         save and quit"},
    {scan_of(pc::kKeyF1), either, kNoEntry, kNever, nullptr, kKeeps,
     [](Tal& t) {
       show_key_list(t);
       return Next::key;
     },
     "F1  these keys"},
    {scan_of(pc::kKeyF2), either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       if (show_register_list(t)) show_record(t);
       return Next::title;
     },
     "F2  register list"},
    {scan_of(pc::kKeyF3), either, kNoEntry, STATUS_EMPTY, nullptr, kKeeps,
     [](Tal& t) {
       reconcile(t);
       return Next::redisplay;
     },
     "F3  reconcile"},
    {scan_of(pc::kKeyF4), either, kNoEntry, kNever, nothing_to_undo, kKeeps,
     [](Tal& t) {
       undo_change(t);
       return Next::redisplay;
     },
     "F4  undo"},
    {scan_of(pc::kKeyF5), either, kNoEntry, kNever, nothing_to_redo, kKeeps,
     [](Tal& t) {
       redo_change(t);
       return Next::redisplay;
     },
     "F5  redo"},
    {scan_of(pc::kKeyF6), either, kNoEntry, kNever, nullptr, kKeeps,
     [](Tal& t) {
       year_report_key(t);
       return Next::key;
     },
     "F6  year report"},
    {scan_of(pc::kKeyF7), either, kNoEntry, STATUS_EMPTY | STATUS_FULL, nullptr, kChanges,
     [](Tal& t) {
       repeat_record(t);
       return Next::redisplay;
     },
     "F7  repeat the record a month later"},
    {scan_of(pc::kKeyF10), either, kNoEntry, kNever, nullptr, kKeeps,
     [](Tal& t) { return confirm_quit_unsaved(t) ? Next::quit : Next::redisplay; },
     "F10 quit without saving (Y confirms)"},
    {scan_of(pc::kKeyF8), either, kNoEntry, kNever, nullptr, kKeeps,
     [](Tal& t) {
       balance_ahead_key(t);
       return Next::redisplay;
     },
     "F8  balance ahead and schedules"},
};

// A key (with its Shift state) or a help entry names one command only.
constexpr bool keys_apart() {
  for (size_t i = 0; i < std::size(kCommands); ++i)
    for (size_t j = i + 1; j < std::size(kCommands); ++j) {
      const MenuCommand &a = kCommands[i], &b = kCommands[j];
      const bool shifts_meet = a.shift == either || b.shift == either || a.shift == b.shift;
      if ((a.scan == b.scan && shifts_meet) || (a.entry != kNoEntry && a.entry == b.entry))
        return false;
    }
  return true;
}
static_assert(keys_apart());

// The command of a key; none for a key that is no command.
const MenuCommand* command_of(uint8_t code, bool shift) {
  for (const MenuCommand& c : kCommands) {
    if (c.entry != kNoEntry && code == c.entry) return &c;
    if (code == c.scan && (c.shift == either || (c.shift == down) == shift)) return &c;
  }
  return nullptr;
}

// Why the command cannot be carried out now; empty when it can.
std::string_view refusal(Tal& t, const MenuCommand* c) {
  if (c == nullptr) return kNotACommand;
  if (c->refusal)
    if (const std::string_view why = c->refusal(t); !why.empty()) return why;
  const uint16_t status = status_word(t.store, t.browser.search_flag, t.categories);
  const uint16_t why = status & c->refused_when;
  if (why == 0) return {};
  for (const RefusalWords& r : kRefusalWords)
    if (why & r.status) return r.words;
  return kNotACommand;
}

// Closes the undo step also when the command ends by an exception.
struct UndoStep {
  Tal& t;
  bool active;
  UndoStep(Tal& tal, bool changes) : t(tal), active(changes) {
    if (active) undo_begin(t.undo, t.store);
  }
  ~UndoStep() {
    if (active) undo_commit(t.undo, t.store);
  }
};

Next dispatch(Tal& t, uint16_t key) {
  bool shift = (t.m.shift_state() & (pc::kShiftLeft | pc::kShiftRight)) != 0;
  const MenuCommand* c = command_of(scan_of(key), shift);
  if (const std::string_view why = refusal(t, c); !why.empty()) {
    refuse_key(t, why);
    return Next::title;
  }
  UndoStep step(t, c->changes_register);
  return c->carry_out(t);
}

}  // namespace

const std::span<const MenuCommand> kMenuCommands{kCommands};

void delete_record(Tal& t) {
  // The form has no record left to show once the only one is gone.
  if (delete_current_record(t.store)) redraw_form(t);
}

void main_menu(Tal& t) {
  Next next = Next::title;
  show_notice(t, Notice::main_menu);
  show_interrupted_save(t);
  // Due items and a low balance ahead, unless a save's leftovers have the row.
  if (t.app.interrupted_saves.empty()) {
    if (const std::string notice = ahead_notice(t); !notice.empty()) show_print_failure(t, notice);
  }
  // Without large print the capacity status greets the user, as if F had
  // been pressed.
  if (param(t, kParamLargePrint) == 0) {
    show_capacity(t);
    next = Next::title;
  }
  for (;;) {
    switch (next) {
      case Next::redisplay:
        redisplay(t);
        [[fallthrough]];
      case Next::title:
        show_title_bar(t, kMainMenuTitle, kMainMenuHelp);
        [[fallthrough]];
      case Next::key:
        next = dispatch(t, read_key(t));
        break;
      case Next::quit:
        return;
    }
  }
}

}  // namespace tal
