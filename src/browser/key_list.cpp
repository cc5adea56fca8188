// F1: every key of the main menu, the editor, the list and reconcile
// screens, undo, the colour keys, the import review and the command line
// on one screen. The README's key section shows the same rows.
#include "browser/view_screen.h"
#include "browser/views.h"

namespace tal {

namespace {

constexpr std::string_view kKeyRows[] = {
    " KEYS (any key returns)",
    " MAIN MENU                              EDITOR (EDITING and SEARCHING)",
    "   UP DOWN HOME END move to a record      ENTER       next field",
    "   INSERT    insert a blank record        ESCAPE      record done, or search",
    "   E         edit the record              BACKSPACE   erase the last character",
    "   DELETE    delete it (Y confirms)       TAB         next number; copy month,",
    "   D         display the record                       day; last listed category",
    "   S         search from the beginning    D - +       Number \"DEP\", \"DM\", \"CM\"",
    "   SHIFT-S   continue the search          C           Month or Day from today",
    "   SHIFT-M   mark cleared (X)             E           erase the Mark",
    "   SHIFT-P   print the check              PAGE UP, PAGE DOWN  help entries",
    "   SHIFT-W   note it hand written       REGISTER LIST (F2)",
    "   SHIFT-H   print unprinted checks       UP DOWN PAGE UP PAGE DOWN HOME END",
    "   C         checkbook balance here       ENTER or F2 go there, ESCAPE back",
    "   B         bank statement balance     RECONCILE (F3)  closing balance, ENTER",
    "   T         next category total          SPACE   mark X, or the mark before",
    "   F         file capacity                ENTER keeps marks, ESCAPE puts back",
    "   L         print a listing from here  UNDO (F4)  last change, one at a time",
    "   Q         save and quit              COLOURS  Alt+1 to Alt+0 colour presets",
    "   PAGE UP/DOWN  help; ENTER does it      Alt+B background, Alt+F foreground",
    "   F1 keys  F2 list  F3 reconcile       IMPORT REVIEW  SPACE take or leave",
    "                     F4 undo              ENTER import, ESCAPE import nothing",
    " COMMAND LINE  tal FILE.YY [/XX:N ...]   tal (parameter display)   tal --help",
    "   tal --export csv|journal FILE.YY   tal --version   tal --new-year FILE.YY",
    "   tal --import STATEMENT [--yes] FILE.YY   (--csv-columns, --date-format)",
};
static_assert(std::size(kKeyRows) == pc::kRows);

constexpr bool rows_fit(const auto& rows) {
  for (std::string_view r : rows)
    if (r.size() >= pc::kCols) return false;
  return true;
}
static_assert(rows_fit(kKeyRows));

}  // namespace

const std::span<const std::string_view> kKeyListRows{kKeyRows};

void show_key_list(Tal& t) {
  const SavedScreen saved = save_screen(t);
  view::clear_view(t);
  for (int row = 0; row < pc::kRows; ++row)
    view::put_row(t, row, kKeyRows[row], row == 0 ? t.screen.highlight : t.screen.normal);
  t.m.read_key();
  restore_screen(t, saved);
}

}  // namespace tal
