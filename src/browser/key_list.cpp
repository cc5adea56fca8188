// F1: every key of the main menu, the editor, the list and reconcile
// screens, undo, the colour keys, the import review and the command line
// on one screen. The README's key section shows the same rows.
#include "browser/view_screen.h"
#include "browser/views.h"

namespace tal {

namespace {

// Two pages of at most 24 rows: row 24 of the screen is never drawn on, so
// that an 80 x 24 terminal shows every row.
constexpr std::string_view kKeyPage1[] = {
    " KEYS  page 1 of 2  (PAGE DOWN the next page, any other key returns)",
    " MAIN MENU                              EDITOR (EDITING and SEARCHING)",
    "   UP DOWN HOME END move to a record      ENTER       next field",
    "   INSERT    insert a blank record        ESCAPE      record done, or search",
    "   E         edit the record              BACKSPACE   erase the last character",
    "   DELETE    delete it (Y confirms)       TAB         next number; copy month,",
    "   D         display the record                       day; last listed category",
    "   S         search from the beginning    TAB         in Payee/Note: a payee",
    "   SHIFT-S   continue the search                      used before (EDITING)",
    "   SHIFT-M   mark cleared (X)             D - +       Number \"DEP\", \"DM\", \"CM\"",
    "   SHIFT-P   print the check              C           Month or Day from today",
    "   SHIFT-W   note it hand written         E           erase the Mark",
    "   SHIFT-H   print unprinted checks       PAGE UP, PAGE DOWN  help entries",
    "   C         checkbook balance here        CTRL-U      empty the whole field",
    "   B         bank statement balance     FUNCTION KEYS",
    "   T         next category total          F1  these keys     F2  register list",
    "   F         file capacity                F3  reconcile      F4  undo",
    "   L         print a listing from here    F5  redo           F6  year report",
    "   Q         save and quit                F7  repeat the record a month later",
    "   PAGE UP/DOWN  help; ENTER does it      F10 quit without saving (Y confirms)",
    "                                          F8  balance ahead and schedules",
    " COLOURS  Alt+1 to Alt+0 colour presets, Alt+B background, Alt+F foreground",
    "",
    "",
};
constexpr std::string_view kKeyPage2[] = {
    " KEYS  page 2 of 2  (PAGE UP the page before, any other key returns)",
    " REGISTER LIST (F2)                     RECONCILE (F3)",
    "   UP DOWN PAGE UP PAGE DOWN HOME END     the closing balance, then ENTER",
    "   ENTER or F2 go there, ESCAPE back      SPACE   mark X, or the mark before",
    "   /         find a text in any field     ENTER keeps marks, ESCAPE puts back",
    "   N         find the next one",
    "   S         sort by date (Y confirms)  UNDO (F4) AND REDO (F5)",
    "                                          the last change, one at a time",
    " IMPORT REVIEW                          YEAR REPORT (F6)",
    "   UP DOWN PAGE UP PAGE DOWN HOME END     LEFT RIGHT  a month, or the year",
    "   SPACE     take or leave the line       UP DOWN PAGE UP PAGE DOWN  scroll",
    "   P         proposed payee or bank text  ESCAPE      back",
    "   ENTER     import, ESCAPE import nothing",
    " BALANCE AHEAD (F8) LEFT RIGHT days  ENTER, + all due: into the register",
    "   A take a proposal or schedule the record  E edit  DELETE remove  ESCAPE back",
    " COMMAND LINE",
    "   tal FILE.YY [/XX:N ...]   the register, with settings",
    "   tal                       the parameter display",
    "   tal --help                tal --version",
    "   tal --export csv|journal FILE.YY",
    "   tal --report [csv] FILE.YY             tal --ahead [csv] [DAYS] FILE.YY",
    "   tal --new-year FILE.YY",
    "   tal --import STATEMENT [--yes] [--new-account] FILE.YY",
    "       (--csv-columns, --date-format)",
};
static_assert(std::size(kKeyPage1) == kKeyPageRows);
static_assert(std::size(kKeyPage2) == kKeyPageRows);

constexpr bool rows_fit(const auto& rows) {
  for (std::string_view r : rows)
    if (r.size() >= pc::kCols) return false;
  return true;
}
static_assert(rows_fit(kKeyPage1) && rows_fit(kKeyPage2));

constexpr std::span<const std::string_view> kPages[] = {kKeyPage1, kKeyPage2};

}  // namespace

const std::span<const std::span<const std::string_view>> kKeyListPages{kPages};

void show_key_list(Tal& t) {
  const SavedScreen saved = save_screen(t);
  size_t page = 0;
  for (;;) {
    view::clear_view(t);
    for (int row = 0; row < kKeyPageRows; ++row)
      view::put_row(t, row, kPages[page][row], row == 0 ? t.screen.highlight : t.screen.normal);
    const uint16_t key = t.m.read_key();
    if (key == pc::kKeyPageDown && page + 1 < std::size(kPages)) {
      ++page;
    } else if (key == pc::kKeyPageUp && page > 0) {
      --page;
    } else {
      break;
    }
  }
  restore_screen(t, saved);
}

}  // namespace tal
