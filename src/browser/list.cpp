// F2: the register list, one row per record with the running balance, on
// rows 0 to 23 of the screen, or on the whole of a larger terminal: its
// rows, and its columns for a wider Payee/Note and the Memo.
#include <algorithm>
#include <optional>
#include <string>

#include "amounts/balances.h"
#include "browser/view_screen.h"
#include "browser/views.h"
#include "register/dates.h"
#include "register/order.h"
#include "report/report.h"

namespace tal {

namespace {

constexpr int kTitleRow = 0;
constexpr int kHeadingRow = 1;
constexpr int kFirstRow = 2;  // the records from here to the row above the notice
constexpr std::string_view kTitle = " REGISTER LIST ";
constexpr std::string_view kListNotice =
    " UP DOWN PAGE UP PAGE DOWN HOME END move  ENTER or F2 go to record  ESCAPE back";
static_assert(kListNotice.size() <= pc::kCols);

// "/" asks for a text on row 23, "N" finds it again, "S" sorts by date.
constexpr std::string_view kFindPrompt = " FIND (ENTER finds, ESCAPE back): ";
constexpr std::string_view kNotFound = " NOT FOUND: ";
constexpr std::string_view kFoundIn = " FOUND IN RECORD ";
constexpr std::string_view kWrapped = ", FROM THE FIRST RECORD AGAIN";
constexpr std::string_view kSortPrompt =
    " SORT THE REGISTER BY DATE? (Y sorts, any other key back)";
constexpr std::string_view kSorted = " SORTED BY DATE; F4 in the main menu takes it back";
constexpr std::string_view kNothingToFindAgain = " NOTHING TO FIND AGAIN: / FINDS";
constexpr std::string_view kListKeys = " NOT A KEY OF THE LIST";
// A key refused while a text to find is typed, said in the prompt's place.
constexpr std::string_view kFindFull = " THE TEXT IS FULL";
constexpr std::string_view kNothingToErase = " NOTHING TO ERASE";
constexpr std::string_view kFindKeys = " NOT A CHARACTER OF A TEXT";
constexpr size_t kLongestFind = 40;
static_assert(kFindPrompt.size() + kLongestFind < pc::kCols && kSortPrompt.size() < pc::kCols);
static_assert(kFindKeys.size() < kFindPrompt.size());
constexpr uint8_t kScanBackspace = 0x0E;

Position position_of(const Tal& t, int index) {
  return static_cast<Position>(t.store.first + index * kRecordSize);
}

// The notice on the view's last row; the records fill the rows above it.
int notice_row(const Tal& t) {
  return view::view_extent(t).rows - 1;
}

void draw_title(Tal& t, const ListCursor& c) {
  const size_t cols = static_cast<size_t>(view::view_extent(t).cols);
  std::string title(kTitle);
  title += "\xC4\xC4 ";  // "── "
  std::string where =
      "record " + std::to_string(c.selected + 1) + " of " + std::to_string(c.count) + " ";
  title += view::name_within(t.file.gathered_name, cols - where.size() - title.size() - 1);
  title.resize(cols - where.size(), ' ');
  title += where;
  view::put_row(t, kTitleRow, title, t.screen.highlight);
}

void draw_rows(Tal& t, const ListCursor& c) {
  update_balances(t.balances, t.store);
  const int cols = view::view_extent(t).cols;
  for (int i = 0; i < c.shown; ++i) {
    const int index = c.top + i;
    if (index >= c.count) {
      view::fill_row(t, kFirstRow + i, t.screen.normal);
      continue;
    }
    const uint8_t attr = index == c.selected ? t.screen.highlight : t.screen.normal;
    view::put_row(t, kFirstRow + i, record_row(t, position_of(t, index), true, cols), attr);
  }
  draw_title(t, c);
}

// A text typed on row 23 after the prompt; nothing after ESCAPE. A
// refused key is said in the prompt's place until the next key, the text
// where it was.
std::optional<std::string> ask_text(Tal& t, std::string_view prompt) {
  std::string text;
  std::string_view refused;
  for (;;) {
    std::string shown(refused.empty() ? prompt : refused);
    shown.resize(prompt.size(), ' ');
    view::put_row(t, notice_row(t), shown + text, t.screen.normal);
    set_cursor(t, {notice_row(t), static_cast<int>(prompt.size() + text.size())});
    const uint16_t key = read_key_with_colours(t);
    const uint8_t scan = scan_of(key);
    const uint8_t ch = key & 0xFF;
    refused = {};
    if (scan == kScanEscape) return std::nullopt;
    if (scan == kScanEnter) return text;
    const bool printable = ch >= 0x20 && ch <= 0x7E && scan != kScanBackspace;
    if (scan == kScanBackspace && !text.empty()) {
      text.pop_back();
    } else if (printable && text.size() < kLongestFind) {
      text += static_cast<char>(ch);
    } else {
      refused = scan == kScanBackspace ? kNothingToErase : printable ? kFindFull : kFindKeys;
      signal_refusal(t);
    }
  }
}

// The list's own commands besides the moves.
struct ListCommands {
  Tal& t;
  ListCursor& c;
  bool message = false;  // the notice row holds a message until the next key

  void say(std::string_view text) {
    view::put_row(t, notice_row(t), text, t.screen.normal);
    message = true;
  }

  // A refused key: the tone (and the flash unheard) and why until the next key.
  void refuse(std::string_view why, RefusalTone tone = RefusalTone::error) {
    signal_refusal(t, tone);
    say(why);
  }

  void select(int index) {
    c.selected = index;
    if (c.selected < c.top || c.selected >= c.top + c.shown)
      c.top = std::max(0, std::min(c.selected - c.shown / 2, c.count - c.shown));
  }

  // The next record from the one after the highlighted that holds the text.
  void find_next() {
    const std::string& text = t.browser.list_find;
    if (auto found = find_text(t.store, text, c.selected + 1)) {
      const bool wrapped = *found <= c.selected;
      select(*found);
      acknowledge_tone(t);
      say(std::string(kFoundIn) + std::to_string(*found + 1) + " OF " + std::to_string(c.count) +
          (wrapped ? std::string(kWrapped) : std::string()));
      return;
    }
    refuse(std::string(kNotFound) + text, RefusalTone::not_found);
  }

  void find() {
    std::optional<std::string> text = ask_text(t, kFindPrompt);
    cursor_menu(t);
    view::put_row(t, notice_row(t), kListNotice, t.screen.normal);
    if (!text || text->empty()) return;
    t.browser.list_find = *text;
    find_next();
  }

  // Sorts by date after Y, as one undo step; the highlighted and the
  // current record stay the same records.
  void sort() {
    say(kSortPrompt);
    const uint8_t answer = static_cast<uint8_t>(read_key_with_colours(t) & 0xFF) | 0x20;
    view::put_row(t, notice_row(t), kListNotice, t.screen.normal);
    message = false;
    if (answer != 'y') return;
    const int current = (t.store.current - t.store.first) / kRecordSize;
    std::optional<int> opening;
    if (const auto forward = balance_forward_record(t.store); forward != 0)
      opening = (forward - t.store.first) / kRecordSize;
    undo_begin(t.undo, t.store);
    const std::vector<int> moved = sort_by_date(t.store, register_year(t.file.year_text), opening);
    undo_commit(t.undo, t.store);
    t.store.current = position_of(t, moved[current]);
    select(moved[c.selected]);
    acknowledge_tone(t);
    say(kSorted);
  }

  // The list's notice again in place of a message.
  void restore() {
    if (!message) return;
    view::put_row(t, notice_row(t), kListNotice, t.screen.normal);
    message = false;
  }

  // Carries out the key; false when it is none of the list's.
  bool carry_out(uint16_t key) {
    restore();
    const uint8_t scan = scan_of(key);
    if ((key & 0xFF) == '/') {
      find();
    } else if (scan == kScanN && !t.browser.list_find.empty()) {
      find_next();
    } else if (scan == kScanN) {
      refuse(kNothingToFindAgain);
      return true;
    } else if (scan == kScanS) {
      sort();
    } else {
      return false;
    }
    draw_rows(t, c);
    return true;
  }
};

// The list on a blank view of its size: as many records as fit, the
// highlighted one still among them.
void lay_out(Tal& t, ListCursor& c) {
  view::clear_view(t);
  c.shown = notice_row(t) - kFirstRow;
  c.top = std::max(0, std::min({c.top, c.selected, c.count - c.shown}));
  if (c.selected >= c.top + c.shown) c.top = c.selected - c.shown + 1;
  view::put_row(t, kHeadingRow, record_heading(true, view::view_extent(t).cols), t.screen.normal);
  view::put_row(t, notice_row(t), kListNotice, t.screen.normal);
}

}  // namespace

bool show_register_list(Tal& t) {
  const SavedScreen saved = save_screen(t);
  view::WholeTerminal whole(t, true);
  ListCursor c;
  c.count = record_count(t.store);
  c.selected = (t.store.current - t.store.first) / kRecordSize;
  c.shown = notice_row(t) - kFirstRow;
  c.top = std::max(0, std::min(c.selected - c.shown / 2, c.count - c.shown));
  lay_out(t, c);
  draw_rows(t, c);
  ListCommands commands{t, c};
  for (;;) {
    // A resize is followed at the next key: the list laid out again first.
    const uint16_t key = read_list_key(
        t, c,
        [&] {
          commands.restore();
          draw_rows(t, c);
        },
        [&] {
          if (!whole.follow()) return;
          lay_out(t, c);
          commands.message = false;
          draw_rows(t, c);
        },
        [&](std::string_view why) { commands.say(" " + std::string(why)); });
    if (commands.carry_out(key)) continue;
    const uint8_t scan = scan_of(key);
    if (scan == kScanEnter || key == pc::kKeyF2) {
      restore_screen(t, saved);
      t.store.current = position_of(t, c.selected);
      return true;
    }
    if (scan == kScanEscape) {
      restore_screen(t, saved);
      return false;
    }
    commands.refuse(kListKeys);
  }
}

}  // namespace tal
