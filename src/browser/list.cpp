// F2: the register list, one row per record with the running balance.
#include <string>

#include "amounts/balances.h"
#include "browser/view_screen.h"
#include "browser/views.h"

namespace tal {

namespace {

constexpr int kTitleRow = 0;
constexpr int kHeadingRow = 1;
constexpr int kFirstRow = 2;
constexpr int kRows = 21;  // rows 2 to 22
constexpr int kNoticeRow = 23;
constexpr std::string_view kTitle = " REGISTER LIST ";
constexpr std::string_view kListNotice =
    " UP DOWN PAGE UP PAGE DOWN HOME END move  ENTER or F2 go to record  ESCAPE back";
static_assert(kListNotice.size() <= pc::kCols);

uint16_t position_of(const Tal& t, int index) {
  return static_cast<uint16_t>(t.store.first + index * kRecordSize);
}

void draw_title(Tal& t, const ListCursor& c) {
  std::string title(kTitle);
  title += "\xC4\xC4 ";  // "── "
  std::string where =
      "record " + std::to_string(c.selected + 1) + " of " + std::to_string(c.count) + " ";
  title += view::name_within(t.file.gathered_name, pc::kCols - where.size() - title.size() - 1);
  title.resize(pc::kCols - where.size(), ' ');
  title += where;
  view::put_row(t, kTitleRow, title, t.screen.highlight);
}

void draw_rows(Tal& t, const ListCursor& c) {
  update_balances(t.balances, t.store);
  for (int i = 0; i < kRows; ++i) {
    const int index = c.top + i;
    if (index >= c.count) {
      view::fill_row(t, kFirstRow + i, t.screen.normal);
      continue;
    }
    const uint8_t attr = index == c.selected ? t.screen.highlight : t.screen.normal;
    view::put_row(t, kFirstRow + i, record_row(t, position_of(t, index), true), attr);
  }
  draw_title(t, c);
}

}  // namespace

bool show_register_list(Tal& t) {
  const SavedScreen saved = save_screen(t);
  view::clear_view(t);
  ListCursor c;
  c.count = record_count(t.store);
  c.shown = kRows;
  c.selected = (t.store.current - t.store.first) / kRecordSize;
  c.top = std::max(0, std::min(c.selected - kRows / 2, c.count - kRows));
  view::put_row(t, kHeadingRow, record_heading(true), t.screen.normal);
  view::put_row(t, kNoticeRow, kListNotice, t.screen.normal);
  draw_rows(t, c);
  for (;;) {
    const uint16_t key = read_list_key(t, c, [&] { draw_rows(t, c); });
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
    error_tone(t);
  }
}

}  // namespace tal
