#include <algorithm>
#include <iterator>
#include <string>

#include "app/tal.h"
#include "browser/browser.h"
#include "import/match.h"
#include "register/order.h"

namespace tal {

namespace {

// Where a command's work ends in the loop.
enum class Next { redisplay, title, key, quit };

constexpr std::string_view kDeletePrompt = " CONFIRM DELETION OF RECORD (Y/N) $";
constexpr std::string_view kDeleteAnswers = "Y DELETES THE RECORD, N KEEPS IT";
constexpr Pos kDeletePromptCursor{kMenuRow, 22};
constexpr int kMenuBlanks = 54;  // cover the title bar's words for the prompt

constexpr uint16_t kPause = 200;  // after a confirmed step and after a failed search

// The commands of the main menu.
enum class Command {
  insert,
  remove,
  edit,
  up,
  down,
  home,
  end,
  print_check,
  mark_cleared,
  display,
  search,
  continue_search,
  hand_written,
  category_totals,
  checkbook_balance,
  statement_balance,
  capacity,
  listing,
  batch_print,
  quit,
  key_list,
  register_list,
  reconcile,
  undo,
  year_report,
  repeat,
  redo,
  quit_unsaved,
  ahead,
  unknown,
};

// Each command and the status bits that refuse it.
struct CommandRule {
  Command command;
  uint16_t refused_when;
};
constexpr uint16_t kNever = 0;
constexpr uint16_t kNoUnprintedCheck = STATUS_EMPTY | STATUS_NOT_CHECK | STATUS_MARKED;
constexpr CommandRule kRules[] = {
    {Command::insert, STATUS_FULL},
    {Command::remove, STATUS_EMPTY},
    {Command::edit, STATUS_EMPTY},
    {Command::up, STATUS_EMPTY | STATUS_FIRST},
    {Command::down, STATUS_EMPTY | STATUS_LAST},
    {Command::home, STATUS_EMPTY | STATUS_FIRST},
    {Command::end, STATUS_EMPTY | STATUS_LAST},
    {Command::print_check, kNoUnprintedCheck},
    {Command::mark_cleared, STATUS_EMPTY},
    {Command::display, STATUS_EMPTY},
    {Command::search, STATUS_EMPTY},
    {Command::continue_search, STATUS_EMPTY | STATUS_NO_SEARCH},
    {Command::hand_written, kNoUnprintedCheck},
    {Command::category_totals, STATUS_EMPTY},
    {Command::checkbook_balance, STATUS_EMPTY},
    {Command::statement_balance, STATUS_EMPTY},
    {Command::capacity, kNever},
    {Command::listing, STATUS_EMPTY},
    {Command::batch_print, kNever},
    {Command::quit, kNever},
    {Command::key_list, kNever},
    {Command::register_list, STATUS_EMPTY},
    {Command::reconcile, STATUS_EMPTY},
    {Command::undo, kNever},  // refused when nothing is left to take back
    {Command::year_report, kNever},
    {Command::repeat, STATUS_EMPTY | STATUS_FULL},
    {Command::redo, kNever},  // refused when nothing waits to be taken forward
    {Command::quit_unsaved, kNever},
    {Command::ahead, kNever},
};
static_assert(std::size(kRules) == static_cast<size_t>(Command::unknown));

// Commands are told apart by scan code; P, W, H, M and S also by whether a
// Shift key is down as the key is handled. Help entries carried out with
// ENTER stand for the shifted commands whatever the Shift state.
Command command_of(uint8_t scan, bool shift) {
  switch (scan) {
    case kScanInsert:
      return Command::insert;
    case kScanDelete:
      return Command::remove;
    case kScanE:
      return Command::edit;
    case kScanUp:
      return Command::up;
    case kScanDown:
      return Command::down;
    case kScanHome:
      return Command::home;
    case kScanEnd:
      return Command::end;
    case kShiftP:
      return Command::print_check;
    case kScanP:
      return shift ? Command::print_check : Command::unknown;
    case kShiftM:
      return Command::mark_cleared;
    case kScanM:
      return shift ? Command::mark_cleared : Command::unknown;
    case kScanD:
      return Command::display;
    case kScanS:
      return shift ? Command::continue_search : Command::search;
    case kShiftS:
      return Command::continue_search;
    case kShiftW:
      return Command::hand_written;
    case kScanW:
      return shift ? Command::hand_written : Command::unknown;
    case kScanT:
      return Command::category_totals;
    case kScanC:
      return Command::checkbook_balance;
    case kScanB:
      return Command::statement_balance;
    case kScanF:
      return Command::capacity;
    case kScanL:
      return Command::listing;
    case kShiftH:
      return Command::batch_print;
    case kScanH:
      return shift ? Command::batch_print : Command::unknown;
    case kScanQ:
      return Command::quit;
    case scan_of(pc::kKeyF1):
      return Command::key_list;
    case scan_of(pc::kKeyF2):
      return Command::register_list;
    case scan_of(pc::kKeyF3):
      return Command::reconcile;
    case scan_of(pc::kKeyF4):
      return Command::undo;
    case scan_of(pc::kKeyF6):
      return Command::year_report;
    case scan_of(pc::kKeyF7):
      return Command::repeat;
    case scan_of(pc::kKeyF5):
      return Command::redo;
    case scan_of(pc::kKeyF10):
      return Command::quit_unsaved;
    case scan_of(pc::kKeyF8):
      return Command::ahead;
    default:
      return Command::unknown;
  }
}

bool refused(Tal& t, Command c) {
  if (c == Command::unknown) return true;
  if (c == Command::undo && !can_undo(t.undo)) return true;
  if (c == Command::redo && !can_redo(t.undo)) return true;
  const uint16_t status = status_word(t.store, t.browser.search_flag, t.categories);
  return (status & kRules[static_cast<size_t>(c)].refused_when) != 0;
}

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

std::string_view refusal_words(Tal& t, Command c) {
  if (c == Command::unknown) return kNotACommand;
  if (c == Command::undo) return kNothingToUndo;
  if (c == Command::redo) return kNothingToRedo;
  const uint16_t status = status_word(t.store, t.browser.search_flag, t.categories);
  const uint16_t why = status & kRules[static_cast<size_t>(c)].refused_when;
  for (const RefusalWords& r : kRefusalWords)
    if (why & r.status) return r.words;
  return kNotACommand;
}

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

Next carry_out(Tal& t, Command c) {
  switch (c) {
    case Command::insert:
      insert_record(t);
      return Next::redisplay;
    case Command::remove:
      confirm_deletion(t);
      return Next::redisplay;
    case Command::edit:
      click(t);
      edit_with_notice(t);
      acknowledge_tone(t);
      return Next::redisplay;
    case Command::up:
      t.store.current = static_cast<Position>(t.store.current - kRecordSize);
      acknowledge_tone(t);
      return Next::redisplay;
    case Command::down:
      t.store.current = static_cast<Position>(t.store.current + kRecordSize);
      acknowledge_tone(t);
      return Next::redisplay;
    case Command::home:
      t.store.current = t.store.first;
      acknowledge_tone(t);
      return Next::redisplay;
    case Command::end:
      t.store.current = last_record(t);
      acknowledge_tone(t);
      return Next::redisplay;
    case Command::print_check:
      print_current_check(t);
      return Next::redisplay;
    case Command::mark_cleared:
      mark_cleared(t);
      return Next::redisplay;
    case Command::display:
      acknowledge_tone(t);
      show_record(t);
      return Next::title;
    case Command::search:
      new_search(t);
      return Next::redisplay;
    case Command::continue_search:
      continue_search(t);
      return Next::redisplay;
    case Command::hand_written:
      note_hand_written(t);
      return Next::redisplay;
    case Command::category_totals:
      category_totals_step(t);
      return Next::key;
    case Command::checkbook_balance:
      show_balance(t, Balance::checkbook);
      return Next::title;
    case Command::statement_balance:
      show_balance(t, Balance::statement);
      return Next::title;
    case Command::capacity:
      show_capacity(t);
      return Next::title;
    case Command::listing:
      print_listing(t);
      acknowledge_tone(t);
      return Next::redisplay;
    case Command::batch_print:
      batch_print_checks(t);
      return Next::redisplay;
    case Command::quit:
      quit(t);
      return Next::quit;
    case Command::key_list:
      show_key_list(t);
      return Next::key;
    case Command::register_list:
      if (!show_register_list(t)) return Next::title;
      show_record(t);
      return Next::title;
    case Command::reconcile:
      reconcile(t);
      return Next::redisplay;
    case Command::undo:
      undo_change(t);
      return Next::redisplay;
    case Command::year_report:
      year_report_key(t);
      return Next::key;
    case Command::repeat:
      repeat_record(t);
      return Next::redisplay;
    case Command::redo:
      redo_change(t);
      return Next::redisplay;
    case Command::quit_unsaved:
      return confirm_quit_unsaved(t) ? Next::quit : Next::redisplay;
    case Command::ahead:
      balance_ahead_key(t);
      return Next::redisplay;
    case Command::unknown:
      break;
  }
  return Next::title;
}

// The commands that change the register records; each is one undo step.
bool changes_register(Command c) {
  switch (c) {
    case Command::insert:
    case Command::remove:
    case Command::edit:
    case Command::print_check:
    case Command::mark_cleared:
    case Command::hand_written:
    case Command::batch_print:
    case Command::repeat:
      return true;
    default:
      return false;  // a reconcile makes its own step
  }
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
  Command c = command_of(scan_of(key), shift);
  if (refused(t, c)) {
    refuse_key(t, refusal_words(t, c));
    return Next::title;
  }
  UndoStep step(t, changes_register(c));
  return carry_out(t, c);
}

}  // namespace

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
  if (param(t, kParamLargePrint) == 0) next = carry_out(t, Command::capacity);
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
