// F8: the balance ahead. The figures come from the ahead room; this screen
// lays them out on rows 0 to 23, highlights the lowest balance, shows the
// days below the buffer in the warning colour, and carries out the keys
// that put items into the register and change the schedules.
#include "browser/ahead_screen.h"

#include <algorithm>
#include <span>
#include <vector>

#include "amounts/balances.h"
#include "app/tal.h"
#include "browser/view_screen.h"
#include "browser/views.h"
#include "import/apply.h"
#include "register/dates.h"

namespace tal {

namespace {

constexpr int kTitleRow = 0;
constexpr int kHeadingRow = 1;
constexpr int kFirstRow = 2;
constexpr int kLastRow = 22;
constexpr int kNoticeRow = 23;
// 22 - 2 + 1 = 21 rows for the list.
constexpr int kShownRows = kLastRow - kFirstRow + 1;
static_assert(kAheadNotice.size() < pc::kCols);

// Columns of an item's row.
constexpr int kDateCol = 1;     // "mm/dd/yy"
constexpr int kNumberCol = 10;  // 5
constexpr int kPayeeCol = 16;   // 27
constexpr int kCategoryCol = 44;
constexpr int kSourceCol = 48;  // "DUE", "SCHEDULED"
constexpr int kAmountEnd = 67;
constexpr int kBalanceCol = 68;
constexpr int kBalanceEnd = 78;

// The windows LEFT and RIGHT choose, in days; 0 is to the year's end.
constexpr int kWindows[] = {30, 60, 90, 180, 0};
// An index into kWindows, not a number of days.
constexpr int kFirstWindow = 2;  // 90 days

// The words that tell a scheduled item from a record.
constexpr std::string_view kSourceWords[] = {"", "SCHEDULED", "DUE"};

constexpr std::string_view kTakeAll = "no scheduled record is due";
constexpr std::string_view kNotAnItem = "ENTER puts a scheduled item into the register";
constexpr std::string_view kOtherYear = "in another year's register: enter it there";
constexpr std::string_view kFull = "the register is full";
constexpr std::string_view kNoSchedule = "no schedule on this line";
constexpr std::string_view kNoRecord = "no record to make a schedule from";
constexpr std::string_view kBadRule =
    "a rule: monthly D, twice D D, every N weeks from Y-M-D, yearly M/D [until Y-M-D]";
constexpr std::string_view kRemoveQuestion = " REMOVE THE SCHEDULE (Y/N)? ";
constexpr std::string_view kNoKey = "not a key of this screen";
constexpr std::string_view kUnreadable = "the schedules file could not be read: it stays as it is";

enum class LineKind { today, item, heading, schedule, proposal };
// `index` counts within the list that `kind` names: the items of the balance ahead, the book's
// schedules or the proposals. It stays -1 for the today line and the headings, so check the kind
// before using it.
struct Line {
  LineKind kind;
  int index = -1;  // the item, schedule or proposal
  std::string text;
};

// What the screen shows, worked out anew by build after each key it acts on. `with_proposal` runs
// parallel to `proposals`, and the indexes in `lines` point into the other lists, so a change to
// any of these needs a build before the next draw. The proposals themselves come from
// find_proposals and outlast a build.
struct AheadView {
  std::span<const uint8_t> last_year;  // last year's register, for the proposals
  int window = kFirstWindow;
  Ahead ahead;
  std::vector<ScheduleProposal> proposals;
  std::vector<Ahead> with_proposal;  // the balance ahead were each taken
  std::vector<Line> lines;
  ListCursor cursor;
};

// Text already as wide as the field or wider comes back uncut.
std::string right(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// Writes over what is there and widens the row with blanks when needed. It does not cut the text,
// so a long field runs on until a later put_at overwrites it; item_text therefore fills its
// columns from left to right.
void put_at(std::string& row, int col, std::string_view text) {
  if (row.size() < static_cast<size_t>(col) + text.size()) row.resize(col + text.size(), ' ');
  std::copy(text.begin(), text.end(), row.begin() + col);
}

std::string row_day(DayNumber d) {
  const CivilDay c = civil_day(d);
  // Adding 100 and dropping the first digit keeps the leading zero of the year: 2005 gives 105 and
  // then "05".
  std::string s = short_day(d) + "/" + std::to_string(c.year % 100 + 100).substr(1);
  return right(s, 8);
}

// A window of 0 days ends on December 31 of today's year, so its length shrinks as the year goes
// on.
DayNumber window_end(const AheadView& v, DayNumber today) {
  const int days = kWindows[v.window];
  if (days > 0) return today + days;
  return day_number(civil_day(today).year, 12, 31);
}

std::string window_name(const AheadView& v) {
  const int days = kWindows[v.window];
  return days > 0 ? std::to_string(days) + " DAYS" : "TO THE YEAR'S END";
}

std::string item_text(const AheadItem& i) {
  std::string row;
  put_at(row, kDateCol, row_day(i.day));
  put_at(row, kNumberCol, i.number.substr(0, kNumber.width));
  put_at(row, kPayeeCol, i.payee);
  put_at(row, kCategoryCol, i.category);
  put_at(row, kSourceCol, kSourceWords[static_cast<int>(i.source)]);
  // The 11 characters fill columns 57 to 67, right after the nine of "SCHEDULED" in 48 to 56; the
  // balance takes the next 11, 68 to 78.
  put_at(row, kAmountEnd - 10, right(cents_text(i.cents), 11));
  put_at(row, kBalanceCol, right(cents_text(i.balance), kBalanceEnd - kBalanceCol + 1));
  return row;
}

// `then` is the balance ahead with this proposal alone added, so the line tells what taking it
// would do to the lowest balance. An amount that varies is shown with its lowest and highest
// value.
std::string proposal_text(const ScheduleProposal& p, const Ahead& then) {
  std::string amount = cents_text(signed_cents(p.schedule));
  if (p.varies)
    amount = "about " + amount + " (" + amount_text(p.lowest_cents) + "-" +
             amount_text(p.highest_cents) + ")";
  return "  " + rule_text(p.schedule.rule) + "  " + p.schedule.payee + "  " + amount +
         "  lowest then " + cents_text(then.lowest) + " on " + short_day(then.lowest_day);
}

// Works out the figures for the chosen window and lays out every line from them: today, the items,
// the schedules, then the proposals if there are some. Both kinds of balance use the same last
// day, so the lowest figures can be compared.
void build(Tal& t, AheadView& v) {
  const DayNumber today = today_day(t);
  const DayNumber last = window_end(v, today);
  v.ahead = loaded_ahead(t, last);
  v.with_proposal.clear();
  for (const ScheduleProposal& p : v.proposals) {
    // A fresh copy of the schedules for each proposal, so that the figures do not add up from one
    // proposal to the next and the book stays unchanged.
    std::vector<Schedule> more = t.ahead.book.schedules;
    more.push_back(p.schedule);
    v.with_proposal.push_back(balance_ahead(loaded_register(t), more, today, last));
  }
  v.lines.clear();
  std::string first;
  put_at(first, kDateCol, row_day(today));
  put_at(first, kPayeeCol, "Checkbook balance today");
  put_at(first, kBalanceCol, right(cents_text(v.ahead.start), kBalanceEnd - kBalanceCol + 1));
  v.lines.push_back({LineKind::today, -1, first});
  for (size_t i = 0; i < v.ahead.items.size(); ++i)
    v.lines.push_back({LineKind::item, static_cast<int>(i), item_text(v.ahead.items[i])});
  v.lines.push_back({LineKind::heading, -1, " SCHEDULES (E edit, DELETE remove)"});
  const auto& schedules = t.ahead.book.schedules;
  for (size_t k = 0; k < schedules.size(); ++k)
    v.lines.push_back(
        {LineKind::schedule, static_cast<int>(k), "  " + schedule_line(schedules[k])});
  if (!v.proposals.empty()) {
    v.lines.push_back({LineKind::heading, -1, " PROPOSED FROM THE RECORDS (A takes one)"});
    for (size_t k = 0; k < v.proposals.size(); ++k)
      v.lines.push_back({LineKind::proposal, static_cast<int>(k),
                         proposal_text(v.proposals[k], v.with_proposal[k])});
  }
  v.cursor.count = static_cast<int>(v.lines.size());
  v.cursor.shown = kShownRows;
  v.cursor.selected = std::min(v.cursor.selected, v.cursor.count - 1);
  v.cursor.top = std::min(v.cursor.top, v.cursor.selected);
}

// Has to run before build, which works out one balance for each proposal found here. The records
// of last year are handed over as a register of the year before this one.
void find_proposals(Tal& t, AheadView& v) {
  const Register reg = loaded_register(t);
  v.proposals = propose_schedules(reg, Register{v.last_year, reg.year - 1}, t.ahead.book.schedules,
                                  today_day(t));
}

// Below the buffer: the row's text in the warning colour.
uint8_t warning_attribute(Tal& t) {
  // Without colour, the warning is the normal attribute with its intensity bit set.
  if (t.screen.monochrome) return static_cast<uint8_t>(t.screen.normal | 0x08);
  const uint8_t background = t.screen.normal & 0xF0;
  // Light red on the normal background, or yellow where that background is red: normal 1Fh gives
  // 1Ch, and 4Fh gives 4Eh.
  return static_cast<uint8_t>(background | (background == 0x40 ? 0x0E : 0x0C));
}

// For today and item lines only. Another kind's index counts in a different list, so draw_rows
// calls this after its `money` test.
int64_t line_balance(const AheadView& v, const Line& l) {
  return l.kind == LineKind::today ? v.ahead.start : v.ahead.items[l.index].balance;
}

void draw_title(Tal& t, const AheadView& v) {
  std::string title = " BALANCE AHEAD " + window_name(v) + " \xC4\xC4 LOWEST " +
                      cents_text(v.ahead.lowest) + " ON " + short_day(v.ahead.lowest_day) + " ";
  // The register's name is fitted into what the title leaves free, less one column. The padding
  // below then puts the name at the right with that one column blank after it.
  const size_t room = pc::kCols - title.size() - 1;
  const std::string name = view::name_within(t.file.gathered_name, room);
  title.resize(pc::kCols - name.size() - 1, ' ');
  title += name;
  view::put_row(t, kTitleRow, title, t.screen.highlight);
}

void draw_rows(Tal& t, const AheadView& v) {
  const uint8_t warning = warning_attribute(t);
  for (int i = 0; i < kShownRows; ++i) {
    const int k = v.cursor.top + i;
    const int row = kFirstRow + i;
    if (k >= static_cast<int>(v.lines.size())) {
      // Rows past the end of the list are blanked, or lines of an earlier, longer list would stay
      // on the screen.
      view::fill_row(t, row, t.screen.normal);
      continue;
    }
    const Line& l = v.lines[static_cast<size_t>(k)];
    const bool money = l.kind == LineKind::today || l.kind == LineKind::item;
    uint8_t attr = t.screen.normal;
    // Strictly below: a balance equal to the buffer keeps the normal colour. The selection is
    // tested afterwards and wins over the warning.
    if (money && line_balance(v, l) < t.ahead.book.buffer) attr = warning;
    if (k == v.cursor.selected) attr = t.screen.highlight;
    view::put_row(t, row, l.text, attr);
    // The lowest balance stands out in its column.
    const bool lowest = money && (l.kind == LineKind::today ? v.ahead.lowest_item == -1
                                                            : v.ahead.lowest_item == l.index);
    // An item index of -1 for the lowest balance means today's own. The selected row is left out
    // because it is highlighted across already.
    if (lowest && k != v.cursor.selected)
      for (int c = kBalanceCol; c <= kBalanceEnd; ++c)
        cell_at(t, {row, c}).attr = t.screen.highlight;
  }
}

void draw(Tal& t, const AheadView& v) {
  draw_title(t, v);
  std::string heading;
  put_at(heading, kDateCol, "    Date");
  put_at(heading, kNumberCol, "Num");
  put_at(heading, kPayeeCol, "Payee/Note");
  put_at(heading, kCategoryCol, "Cat");
  // The headings end where the figures end: "Amount" fills columns 62 to 67, and "Balance" below
  // fills 72 to 78.
  put_at(heading, kAmountEnd - 5, "Amount");
  put_at(heading, kBalanceEnd - 6, "Balance");
  view::put_row(t, kHeadingRow, heading, t.screen.normal);
  draw_rows(t, v);
  view::put_row(t, kNoticeRow, kAheadNotice, t.screen.normal);
}

// A refused key: the tone, and why on row 23 until the next key.
void refuse(Tal& t, std::string_view why) {
  signal_refusal(t);
  view::put_row(t, kNoticeRow, " " + std::string(why), t.screen.normal);
}

// A line of text typed on row 23 after the prompt; nothing for ESCAPE.
std::optional<std::string> ask_text(Tal& t, std::string_view prompt, std::string text) {
  for (;;) {
    std::string row = std::string(prompt) + text + "_";
    // Only the end of a long line is shown, so the place of typing stays in view; `text` itself is
    // not shortened.
    if (row.size() > static_cast<size_t>(pc::kCols)) row = row.substr(row.size() - pc::kCols);
    view::put_row(t, kNoticeRow, row, t.screen.highlight);
    const uint16_t key = read_key_with_colours(t);
    const uint8_t ch = key & 0xFF;
    if (scan_of(key) == kScanEscape) return std::nullopt;
    if (scan_of(key) == kScanEnter) return text;
    if (key == pc::kKeyBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (ch >= 0x20 && ch < 0x7F) {
      // Printable ASCII alone is taken, 20h to 7Eh; other keys sound the refusal and leave the
      // text as it was.
      text += static_cast<char>(ch);
    } else {
      signal_refusal(t);
    }
  }
}

// Asks until a rule that is one, or ESCAPE.
std::optional<Rule> ask_rule(Tal& t, std::string text) {
  for (;;) {
    auto typed = ask_text(t, " RULE: ", text);
    if (!typed) return std::nullopt;
    if (auto rule = parse_rule(*typed)) return rule;
    refuse(t, kBadRule);
    // Holds the reason on the row until a key is pressed. That key is used up here and does not
    // reach the text, which comes back as typed for correction.
    read_key_with_colours(t);
    text = *typed;
  }
}

// Offers the schedule as its own text line and reads the whole line back, so every part of it can
// be edited. A line that does not parse is asked for again, after the parser's reason; ESCAPE
// returns nothing.
std::optional<Schedule> ask_schedule(Tal& t, const Schedule& s) {
  std::string text = schedule_line(s);
  for (;;) {
    auto typed = ask_text(t, " SCHEDULE: ", text);
    if (!typed) return std::nullopt;
    std::string why;
    if (auto edited = parse_schedule_line(*typed, &why)) return edited;
    refuse(t, why);
    read_key_with_colours(t);
    text = *typed;
  }
}

// The schedule of the highlighted line: a schedule's or an item's.
int schedule_of(const AheadView& v) {
  const Line& l = v.lines[static_cast<size_t>(v.cursor.selected)];
  if (l.kind == LineKind::schedule) return l.index;
  if (l.kind == LineKind::item) return v.ahead.items[static_cast<size_t>(l.index)].schedule;
  // The today line, the headings and the proposals have no schedule in the book.
  return -1;
}

// Puts scheduled items into the register at its end, as one undo step; the
// reason when one cannot go there.
std::string_view enter_items(Tal& t, const std::vector<AheadItem>& items) {
  // All checks come before the undo step opens, so the items go in together or not at all: one
  // item dated in another year refuses the whole list.
  const int year = register_year(t.file.year_text);
  for (const AheadItem& i : items)
    if (civil_day(i.day).year != year) return kOtherYear;
  // With room for 500 records and 499 in use, two items make 501 and are refused.
  if (record_count(t.store) + static_cast<int>(items.size()) > t.store.capacity) return kFull;
  StoreState& s = t.store;
  undo_begin(t.undo, s);
  for (const AheadItem& i : items) {
    // The new record begins at the old end, and the end moves on by one record; current_record
    // then gives the new slot for the copy below. This leaves `current` on the last record
    // entered, and the key loop puts it back.
    s.current = s.end;
    s.end = static_cast<Position>(s.end + kRecordSize);
    // The item must come from a schedule, as its index is used on the book directly; both callers
    // pass over items that are records.
    const auto record = scheduled_record(t.ahead.book.schedules[static_cast<size_t>(i.schedule)],
                                         i.day, next_check_number(s));
    std::copy(record.begin(), record.end(), current_record(s));
  }
  undo_commit(t.undo, s);
  acknowledge_tone(t);
  // An empty reason means success, here and in the other key actions.
  return {};
}

std::string_view enter_highlighted(Tal& t, const AheadView& v) {
  const Line& l = v.lines[static_cast<size_t>(v.cursor.selected)];
  if (l.kind != LineKind::item) return kNotAnItem;
  const AheadItem& i = v.ahead.items[static_cast<size_t>(l.index)];
  // Records of the register are listed among the items too; entering one would put it in twice.
  if (i.source == ItemSource::record) return kNotAnItem;
  return enter_items(t, {i});
}

// Takes the due items of the present window in one undo step, so a single undo covers them all.
// Items marked SCHEDULED are left for ENTER.
std::string_view enter_due(Tal& t, const AheadView& v) {
  std::vector<AheadItem> due;
  for (const AheadItem& i : v.ahead.items)
    if (i.source == ItemSource::due) due.push_back(i);
  if (due.empty()) return kTakeAll;
  return enter_items(t, due);
}

void schedules_changed(Tal& t, AheadView& v) {
  t.ahead.changed = true;
  // The proposals depend on the schedules in the book, so they are looked for again at once; the
  // key loop's build then pairs them with new balances.
  find_proposals(t, v);
  acknowledge_tone(t);
}

// A: the highlighted proposal taken, or a schedule from the current record.
std::string_view add(Tal& t, AheadView& v) {
  if (!t.ahead.readable) return kUnreadable;
  const Line& l = v.lines[static_cast<size_t>(v.cursor.selected)];
  if (l.kind == LineKind::proposal) {
    // The proposal is added before schedules_changed, which replaces the list that this index
    // points into.
    add_schedule(t.ahead.book, v.proposals[static_cast<size_t>(l.index)].schedule);
    schedules_changed(t, v);
    return {};
  }
  if (record_count(t.store) == 0 || t.store.current < t.store.first) return kNoRecord;
  Schedule s = schedule_from_record(current_record(t.store));
  // A record without a payee or with a zero amount gives no schedule.
  if (s.payee.empty() || s.cents == 0) return kNoRecord;
  const auto date = record_date(current_record(t.store), register_year(t.file.year_text));
  // The rule offered repeats on the record's day: one dated the 15th opens with "monthly 15", and
  // one whose date does not read opens with "monthly 1".
  auto rule = ask_rule(t, "monthly " + std::to_string(date ? date->day : 1));
  // ESCAPE is no refusal: the empty reason leaves the book unchanged and sounds no tone.
  if (!rule) return {};
  s.rule = *rule;
  add_schedule(t.ahead.book, s);
  schedules_changed(t, v);
  return {};
}

std::string_view edit(Tal& t, AheadView& v) {
  if (!t.ahead.readable) return kUnreadable;
  const int k = schedule_of(v);
  if (k < 0) return kNoSchedule;
  auto edited = ask_schedule(t, t.ahead.book.schedules[static_cast<size_t>(k)]);
  if (!edited) return {};
  // Replaced in its place, so the other schedules keep their indexes.
  t.ahead.book.schedules[static_cast<size_t>(k)] = *edited;
  schedules_changed(t, v);
  return {};
}

std::string_view remove(Tal& t, AheadView& v) {
  if (!t.ahead.readable) return kUnreadable;
  const int k = schedule_of(v);
  if (k < 0) return kNoSchedule;
  view::put_row(t, kNoticeRow, kRemoveQuestion, t.screen.highlight);
  // Setting bit 20h makes Y and y the same (59h becomes 79h). Any other answer keeps the schedule.
  const uint8_t answer = static_cast<uint8_t>(t.m.read_key() & 0xFF) | 0x20;
  if (answer != 'y') return {};
  remove_schedule(t.ahead.book, k);
  schedules_changed(t, v);
  return {};
}

}  // namespace

// Runs the screen until ESCAPE or F8. After each other key that the list hands back, the action
// runs, then the lines are built and drawn anew. The screen's former contents and the register's
// current record are put back at the end, though records entered and schedules changed here stay.
void show_balance_ahead(Tal& t, std::span<const uint8_t> last_year) {
  const SavedScreen saved = save_screen(t);
  const Position current = t.store.current;
  AheadView v;
  v.last_year = last_year;
  find_proposals(t, v);
  build(t, v);
  // Due items first; else the first day ahead.
  v.cursor.selected = v.lines.size() > 1 && v.lines[1].kind == LineKind::item ? 1 : 0;
  view::clear_view(t);
  draw(t, v);
  for (;;) {
    // A refused move says why until the next key, as any refused key.
    const uint16_t key = read_list_key(
        t, v.cursor, [&] { draw_rows(t, v); },
        [&] { view::put_row(t, kNoticeRow, kAheadNotice, t.screen.normal); },
        [&](std::string_view why) {
          view::put_row(t, kNoticeRow, " " + std::string(why), t.screen.normal);
        });
    draw(t, v);  // a refusal's reason gives way to the notice
    if (scan_of(key) == kScanEscape || key == pc::kKeyF8) break;
    std::string_view why;
    const uint8_t ch = static_cast<uint8_t>(key & 0xFF) | 0x20;
    if (key == pc::kKeyLeft || key == pc::kKeyRight) {
      // One step through kWindows: from 90 days, LEFT goes to 60 and then 30. A step to -1 or 5 is
      // refused and the window stays.
      const int to = v.window + (key == pc::kKeyRight ? 1 : -1);
      if (to < 0 || to >= static_cast<int>(std::size(kWindows))) {
        why = key == pc::kKeyRight ? "to the year's end is the longest" : "30 days is the shortest";
      } else {
        v.window = to;
      }
    } else if (scan_of(key) == kScanEnter) {
      why = enter_highlighted(t, v);
    } else if ((key & 0xFF) == '+') {
      why = enter_due(t, v);
    } else if (ch == 'a' && scan_of(key) != 0) {
      // The record that was current when the screen opened is the one a new schedule is made from.
      t.store.current = current;
      why = add(t, v);
    } else if (scan_of(key) == kScanE) {
      why = edit(t, v);
    } else if (scan_of(key) == kScanDelete) {
      why = remove(t, v);
    } else {
      why = kNoKey;
    }
    // Entering items moves the current record to the register's end; undone here so that it does
    // not shift under the user.
    t.store.current = current;
    build(t, v);
    draw(t, v);
    // Comes after the draw, which writes the key notice on the same row and would wipe out the
    // reason.
    if (!why.empty()) refuse(t, why);
  }
  t.store.current = current;
  restore_screen(t, saved);
}

}  // namespace tal
