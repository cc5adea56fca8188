// F1: every key of the main menu, the editor, the list and reconcile
// screens, undo, the colour keys, the import review and the command line
// on one screen. The README's key section shows the same rows.
#include <algorithm>
#include <string>
#include <vector>

#include "browser/commands.h"
#include "browser/view_screen.h"
#include "browser/views.h"

namespace tal {

namespace {

// Two pages of at most 24 rows: row 24 of the screen is never drawn on, so
// that an 80 x 24 terminal shows every row.
constexpr std::string_view kPage1Top[] = {
    " KEYS  page 1 of 2  (PAGE DOWN the next page, any other key returns)",
    " MAIN MENU                              EDITOR (EDITING and SEARCHING)",
};
// The main menu's help on its menu line, no command of the table.
constexpr std::string_view kMenuHelpKeys = "PAGE UP/DOWN  help; ENTER does it";
// The right-hand column from column 40, beside the main menu's commands:
// the editor's keys, then the function keys' heading and the function keys.
constexpr int kRightColumn = 40;
constexpr std::string_view kEditorKeys[] = {
    "  ENTER       next field",
    "  ESCAPE      record done, or search",
    "  BACKSPACE   erase the last character",
    "  TAB         next number; copy month,",
    "              day; last listed category",
    "  TAB         in Payee/Note: a payee",
    "              used before (EDITING)",
    "  D - +       Number \"DEP\", \"DM\", \"CM\"",
    "  C           Month or Day from today",
    "  E           erase the Mark",
    "  PAGE UP, PAGE DOWN  help entries",
    "   CTRL-U      empty the whole field",
    "FUNCTION KEYS",
};
// Two function keys share a line when both are shorter than this.
constexpr size_t kFunctionKeyWidth = 19;
// Below the columns, on a row of its own.
constexpr int kColoursRow = 21;
constexpr std::string_view kColours =
    " COLOURS  Alt+1 to Alt+0 colour presets, Alt+B background, Alt+F foreground";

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
    "   M         match by hand to a record    ESCAPE      back",
    "   N         a possible match made new",
    "   P         proposed payee or bank text",
    "   ENTER     import, ESCAPE import nothing",
    " BALANCE AHEAD (F8) LEFT RIGHT days  ENTER, + all due: into the register",
    "   A take a proposal or schedule the record  E edit  DELETE remove  ESCAPE back",
    " COMMAND LINE",
    "   tal FILE.YY [/XX:N ...]   the register, with settings",
    "   tal                       the parameter display   tal --help   tal --version",
    "   tal --export csv|journal FILE.YY       tal --new-year FILE.YY",
    "   tal --report [csv] FILE.YY             tal --ahead [csv] [DAYS] FILE.YY",
    "   tal --import STATEMENT [--yes] [--new-account] FILE.YY",
    "       (--csv-columns, --date-format)",
};
static_assert(std::size(kKeyPage2) == kKeyPageRows);

constexpr bool rows_fit(const auto& rows) {
  for (std::string_view r : rows)
    if (r.size() >= pc::kCols) return false;
  return true;
}
static_assert(rows_fit(kKeyPage2));

// The first page: the main menu's commands, as the command table words
// them, beside the editor's keys and the function keys.
std::vector<std::string> first_page() {
  std::vector<std::string> left, right(std::begin(kEditorKeys), std::end(kEditorKeys));
  std::vector<std::string_view> function_keys;
  for (const MenuCommand& c : kMenuCommands) {
    if (c.f1_words.empty()) continue;
    if (is_function_key(c.scan)) {
      function_keys.push_back(c.f1_words);
    } else {
      left.push_back("   " + std::string(c.f1_words));
    }
  }
  left.push_back("   " + std::string(kMenuHelpKeys));
  for (size_t i = 0; i < function_keys.size(); ++i) {
    std::string line = "  " + std::string(function_keys[i]);
    if (i + 1 < function_keys.size() && function_keys[i].size() < kFunctionKeyWidth &&
        function_keys[i + 1].size() < kFunctionKeyWidth) {
      line.resize(2 + kFunctionKeyWidth, ' ');
      line += function_keys[++i];
    }
    right.push_back(line);
  }
  std::vector<std::string> page(std::begin(kPage1Top), std::end(kPage1Top));
  for (size_t row = 0; row < std::max(left.size(), right.size()); ++row) {
    std::string line = row < left.size() ? left[row] : "";
    if (row < right.size() && !right[row].empty()) {
      line.resize(kRightColumn, ' ');
      line += right[row];
    }
    page.push_back(line);
  }
  if (page.size() < kColoursRow) page.resize(kColoursRow);
  page.emplace_back(kColours);
  page.resize(kKeyPageRows);
  return page;
}

}  // namespace

std::vector<std::vector<std::string>> key_list_pages() {
  return {first_page(), {std::begin(kKeyPage2), std::end(kKeyPage2)}};
}

void show_key_list(Tal& t) {
  const SavedScreen saved = save_screen(t);
  const std::vector<std::vector<std::string>> pages = key_list_pages();
  size_t page = 0;
  for (;;) {
    view::clear_view(t);
    for (int row = 0; row < kKeyPageRows; ++row)
      view::put_row(t, row, pages[page][row], row == 0 ? t.screen.highlight : t.screen.normal);
    const uint16_t key = t.m.read_key();
    if (key == pc::kKeyPageDown && page + 1 < pages.size()) {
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
