// The screens behind the main menu's function keys: F1 the key list, F2 the
// register list, F3 reconcile, F4 undo, F5 redo; and the notice on row 23 that
// names the keys of the mode the user is in. The list, reconcile and
// key screens use rows 0 to 23 of the screen (row 24 is left, so that an
// 80 x 24 terminal shows them whole), the list the whole of a larger
// terminal, and put back the main screen as they found it when they end.
// Program tier: they take the program object.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "register/store.h"
#include "screen/screen.h"

namespace tal {

struct Tal;

// The whole screen and the cursor, put back as they were; in the colours
// chosen meanwhile with the colour keys.
struct SavedScreen {
  pc::ScreenBuffer cells{};
  Pos cursor{};
  uint16_t shape = 0;
  uint8_t normal = 0;  // the attributes the cells were drawn in
  uint8_t highlight = 0;
};
SavedScreen save_screen(Tal& t);
void restore_screen(Tal& t, const SavedScreen& saved);

// A scrolled list of rows with one highlighted: the register list and the
// reconcile screen move it with the same keys.
struct ListCursor {
  int count = 0;     // rows of the list
  int shown = 1;     // rows on the screen
  int selected = 0;  // the highlighted row
  int top = 0;       // the row shown first
};
// Moves for UP, DOWN, PAGE UP, PAGE DOWN, HOME and END; false for any
// other key, and for a move that cannot be made (refused).
enum class Move { moved, refused, not_a_move };
Move move_list(ListCursor& c, uint16_t key);
// Reads keys (the colour keys carried out), moving the cursor and calling
// `draw_rows` after each move and sounding the error tone for a move that
// cannot be made, until a key that is no move; returns that key. `on_key`,
// when given, is called as each key has been read, before its move;
// `say_refused`, when given, shows why a move was refused (with the flash
// when the tone is not heard).
uint16_t read_list_key(Tal& t, ListCursor& c, const std::function<void()>& draw_rows,
                       const std::function<void()>& on_key = {},
                       const std::function<void(std::string_view)>& say_refused = {});

// One row of a register record as the list and reconcile screens show it:
// Number, month/day, Payee/Note, Category, the Amount signed as the
// balances sign it, the Mark and, with `balance`, the checkbook balance
// through the record. Empty positions and "~" are blanks.
std::array<uint8_t, pc::kCols> record_row(Tal& t, Position position, bool balance);
// The heading over those rows.
std::array<uint8_t, pc::kCols> record_heading(bool balance);
// The same in `width` columns: wider than 80, the Payee/Note column is
// wider and the Memo follows it once there is room for it.
std::string record_row(Tal& t, Position position, bool balance, int width);
std::string record_heading(bool balance, int width);

// F1: the keys of every mode on two pages; PAGE DOWN and PAGE UP turn the
// page, any other key returns.
void show_key_list(Tal& t);
// Its pages of 24 rows, as the README shows them too.
inline constexpr int kKeyPageRows = 24;
std::vector<std::vector<std::string>> key_list_pages();

// F2: the register list. ENTER or F2 makes the highlighted record current
// and returns true; ESCAPE keeps the record that was current and returns false.
bool show_register_list(Tal& t);

// F3: reconcile against a bank statement. An importer opens it with the
// statement's closing balance and the records it proposes as cleared.
struct ReconcileOpening {
  // The closing balance as the Amount field holds it, with an optional
  // leading "-" ("1234.50", "-17.25"); asked for when absent.
  std::optional<std::string> closing;
  // Records (positions) marked "X" as the screen opens; ESCAPE puts back
  // their marks as well. They are listed even when marked "X" before.
  std::vector<Position> proposed;
};
enum class ReconcileEnd {
  kept,      // ENTER: the marks stay, one undo step takes them back
  put_back,  // ESCAPE in the list: every mark is as it was
  left,      // ESCAPE (or ENTER on nothing) at the closing balance: nothing changed
};
ReconcileEnd reconcile(Tal& t, const ReconcileOpening& opening = {});

// F4: takes back the newest change of this run; false when there is none.
bool undo_change(Tal& t);
// F5: takes forward again the newest change F4 took back; false when there
// is none.
bool redo_change(Tal& t);

// The notice on row 23 for the main menu and the editor, from column 11;
// the rest of the row is left empty.
enum class Notice { main_menu, editing, searching, editing_payee };
void show_notice(Tal& t, Notice notice);

}  // namespace tal
