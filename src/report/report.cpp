/*
 * Turns a register's records into the figures of a year, the figures into lines of text, and one
 * year's records into the bytes of the next register. build_year_report passes once over the store
 * and puts each record in the opening, in the carried sum, or in a period and a category;
 * month_lines and category_lines lay the result out in 80 columns. report_text joins those lines
 * for standard output. update_report_figures keeps them for the screen until the records, year or
 * names change, and must run before period_categories, which fills in category lines on demand.
 * new_year_register writes the opening record that balance_forward_record later finds.
 */
#include "report/report.h"

#include <algorithm>
#include <span>
#include <string>

#include "register/dates.h"
#include "register/record.h"
#include "register/text.h"

namespace tal {

namespace {

// The Payee/Note texts of an opening record, upper case: as --new-year
// writes it, as /KC:1 types it, and as other books name it.
// The Payee/Note of the opening record --new-year writes.
constexpr std::string_view kForwardPayee = "Balance forward";

// kForwardPayee in upper case must stay one of these entries, or a register made by
// new_year_register would have its opening record counted as January money in or out.
constexpr std::string_view kOpeningPayees[] = {
    "BALANCE FORWARD",  // --new-year
    "OPENING BALANCE",  // the name other books give it
};

// The name column of the month rows and the right ends of their figures.
constexpr int kNameCol = 1;
// The ends are 12 apart and a figure takes at most 11 columns: the first fills columns 11 to 21,
// the second 23 to 33, so column 22 stays blank.
constexpr int kMonthFigureEnds[] = {21, 33, 45, 57};  // in, out, net, balance
constexpr int kFigureWidth = 11;                      // a blank before each
constexpr int kMonthBarCol = 59;
constexpr int kMonthBarCells = 80 - kMonthBarCol;

// The category rows: code, name, amount, share, bar.
constexpr int kCodeCol = 1;
constexpr int kCategoryNameCol = 5;
constexpr int kCategoryNameWidth = 24;
constexpr int kCategoryAmountEnd = 41;
constexpr int kShareEnd = 48;
constexpr int kCategoryBarCol = 50;
constexpr int kCategoryBarCells = 80 - kCategoryBarCol;
// The name ends at column 28 and the widest amount starts at 31, so the two can't touch. Widening
// either field has to keep this true.
static_assert(kCategoryNameCol + kCategoryNameWidth < kCategoryAmountEnd - kFigureWidth);

constexpr std::string_view kPeriodNames[] = {
    "January", "February",  "March",   "April",    "May",      "June",    "July",
    "August",  "September", "October", "November", "December", "No date",
};
// period_name indexes the table without a check, so its length must follow kPeriods.
static_assert(std::size(kPeriodNames) == kPeriods);

// The record's Amount as a positive magnitude, and signed as the balance
// takes it.
int64_t signed_cents(const uint8_t* record) {
  return adds_to_balance(record) ? record_cents(record) : -record_cents(record);
}

// `amount` is a magnitude; `adds` alone chooses the side it is added to, and the other side is
// left as it was.
void add_flow(Flow& f, int64_t amount, bool adds) {
  (adds ? f.in : f.out) += amount;
}

// An accumulator of the balances (C and B) in cents.
int64_t accumulator_cents(const Accumulator& a) {
  // Position 0 holds the sign and the digits follow, highest first: '-', '0', '1', '2', '3' gives
  // -123 cents. A first character other than '-' counts as plus.
  int64_t v = 0;
  for (size_t i = 1; i < a.size(); ++i) v = v * 10 + (a[i] - '0');
  return a[0] == '-' ? -v : v;
}

// Folding makes codes that differ only in case fall into one category, and matches the folded keys
// of CategoryNames.
CategoryCode folded_category(const uint8_t* record) {
  CategoryCode c{};
  for (int i = 0; i < kCategory.width; ++i) c[i] = case_fold(record[kCategory.offset + i]);
  return c;
}

// A position never filled (kEmpty) and a typed blank both count as empty.
bool category_empty(const uint8_t* record) {
  for (int i = 0; i < kCategory.width; ++i)
    if (record[kCategory.offset + i] != kEmpty && record[kCategory.offset + i] != ' ') return false;
  return true;
}

// --- Ratios for the picture -------------------------------------------------
// A share and a bar length are ratios of magnitudes in cents: a part times
// 2000 stays far below 2^63.

// `part` of `whole` in `units`, rounded half up; at least 1 for a part that
// is not zero.
int scaled(int64_t part, int64_t whole, int units) {
  // Also keeps the division below from dividing by zero.
  if (part == 0 || whole == 0) return 0;
  // Doubling both terms rounds in whole numbers: 1 of 2 in 21 units is (42 + 2) / 4 = 11. For 1 of
  // 1000 the quotient is 0, and the next line raises it to 1 so that a small amount still shows a
  // bar.
  const auto n = static_cast<int>((part * units * 2 + whole) / (whole * 2));
  return std::max(n, 1);
}

std::string bar(int64_t part, int64_t whole, int cells, BarStyle style) {
  if (style.half == 0)
    return std::string(scaled(part, whole, cells), static_cast<char>(style.full));
  // With a half character the length is measured in half cells: 1 of 2 over 21 cells is 21 halves,
  // drawn as ten full cells and one half.
  const int halves = scaled(part, whole, cells * 2);
  std::string s(halves / 2, static_cast<char>(style.full));
  if (halves % 2 != 0) s += static_cast<char>(style.half);
  return s;
}

// "12.3%" of the whole, to a tenth of a percent.
std::string share_text(int64_t part, int64_t whole) {
  if (whole == 0) return "";
  // Works in tenths of a percent, doubled for the rounding: 1 of 3 is (2000 + 3) / 6 = 333, shown
  // as "33.3%". Unlike a bar, a tiny part has no minimum and can read "0.0%".
  const auto tenths = static_cast<int>((part * 2000 + whole) / (whole * 2));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// --- Lines ------------------------------------------------------------------

std::string blank_line() {
  return std::string(80, ' ');
}

// Overwrites in place and never lengthens the line: text past `width` or column 79 is dropped. The
// line must come from blank_line, and `col` must not be negative.
void put_left(std::string& line, int col, std::string_view text, int width = 80) {
  for (int i = 0; i < static_cast<int>(text.size()) && i < width && col + i < 80; ++i)
    line[col + i] = text[i];
}

// A figure right aligned to `end`; one that does not fit shows as stars.
void put_figure(std::string& line, int end, std::string_view text) {
  // Stars replace the whole figure, because a clipped number would read as a different amount.
  // Twelve characters with end 21 become eleven stars in columns 11 to 21.
  const std::string shown = text.size() > static_cast<size_t>(kFigureWidth)
                                ? std::string(kFigureWidth, '*')
                                : std::string(text);
  put_left(line, end - static_cast<int>(shown.size()) + 1, shown);
}

int64_t largest_month_out(const YearReport& r) {
  // Covers the undated period too, as its row has a bar on the same scale. Starting at 0 means
  // that a year without money out gives a whole of 0, for which bar draws nothing.
  int64_t m = 0;
  for (const Flow& f : r.months) m = std::max(m, f.out);
  return m;
}

// A null `flow` or `balance` leaves its columns blank; callers use this for rows where such a
// figure has no meaning.
std::string month_row(std::string_view name, const Flow* flow, const int64_t* balance) {
  std::string line = blank_line();
  put_left(line, kNameCol, name);
  if (flow != nullptr) {
    put_figure(line, kMonthFigureEnds[0], cents_text(flow->in));
    put_figure(line, kMonthFigureEnds[1], cents_text(flow->out));
    put_figure(line, kMonthFigureEnds[2], cents_text(flow_net(*flow)));
  }
  if (balance != nullptr) put_figure(line, kMonthFigureEnds[3], cents_text(*balance));
  return line;
}

// Points into YearReport::categories, so it must not outlive the report or a change to that
// vector.
struct Ranked {
  const CategoryFigures* figures;
  int64_t amount;
};

// The categories with money on that side, largest first (equal ones by code).
std::vector<Ranked> ranked(const YearReport& r, int period, bool in) {
  std::vector<Ranked> v;
  for (const CategoryFigures& c : r.categories) {
    // `period` must be kWholeYear or an index from 0 to 12; other values read outside the array.
    const Flow& f = period == kWholeYear ? c.year : c.periods[period];
    const int64_t a = in ? f.in : f.out;
    if (a != 0) v.push_back({&c, a});
  }
  std::stable_sort(v.begin(), v.end(), [](const Ranked& a, const Ranked& b) {
    if (a.amount != b.amount) return a.amount > b.amount;
    // Codes are unique within a report, so this tie-break makes the order the same whatever order
    // the records came in.
    return a.figures->code < b.figures->code;
  });
  return v;
}

// The share is taken of `whole` but the bar of `largest`, so the top row fills its 30 cells
// whatever its share. With amount 2500, whole 10000 and largest 5000, the row shows "25.0%" and a
// bar of 15 cells.
std::string category_row(const Ranked& c, const CategoryNames& names, int64_t whole,
                         int64_t largest, BarStyle bars) {
  std::string line = blank_line();
  const CategoryCode& code = c.figures->code;
  put_left(line, kCodeCol, std::string_view(reinterpret_cast<const char*>(code.data()), 3));
  std::string_view name = category_name(names, code);
  // The fallback applies when the names give nothing for the blank code; a line of four blanks and
  // a name in the categories file takes its place.
  if (name.empty() && code == CategoryCode{' ', ' ', ' '}) name = "(no category)";
  put_left(line, kCategoryNameCol, name, kCategoryNameWidth);
  put_figure(line, kCategoryAmountEnd, cents_text(c.amount));
  put_figure(line, kShareEnd, share_text(c.amount, whole));
  put_left(line, kCategoryBarCol, bar(c.amount, largest, kCategoryBarCells, bars));
  return line;
}

void add_section(std::vector<std::string>& lines, const std::vector<Ranked>& rows,
                 const CategoryNames& names, int64_t whole, BarStyle bars) {
  // Relies on `rows` being sorted by ranked, which puts the largest amount in front.
  const int64_t largest = rows.empty() ? 0 : rows.front().amount;
  for (const Ranked& c : rows) lines.push_back(category_row(c, names, whole, largest, bars));
}

std::string without_trailing_blanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One UTF-8 character of the categories file as a code page 437 byte: "?"
// for one the code page lacks or a broken sequence, a blank for a control.
uint8_t cp437_of(std::string_view s, size_t& i, const Cp437Glyphs& glyphs) {
  // Advances `i` by at least one byte on every path, which is what lets the caller's loop end.
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x20 || b == 0x7F) return ' ';
  if (b < 0x80) return b;
  // The lead byte tells how many bytes follow. Continuation bytes and 0xC0 or 0xC1 can't begin a
  // character and give -1.
  const int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
  // Bytes above 0xF4 got 2 from the `b >= 0xE0` case above, so they need their own test here.
  if (extra < 0 || b > 0xF4) return '?';
  // Keeps the data bits of the lead byte: five, four or three for one, two or three following
  // bytes. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // On a broken sequence `i` stays on the offending byte, which the next call reads as the start
    // of a character.
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return '?';
    c = (c << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  for (int x = 0x80; x < 0xFF; ++x)
    if (glyphs[x] == c) return static_cast<uint8_t>(x);
  return '?';
}

}  // namespace

int64_t flow_net(const Flow& f) {
  return f.in - f.out;
}

// Takes 0 to 12. kWholeYear is no index into the names and must be handled by the caller.
std::string_view period_name(int period) {
  return kPeriodNames[period];
}

namespace {

std::string folded_field(const uint8_t* record, Field f) {
  std::string s(field_text(record, f));
  for (char& c : s) c = static_cast<char>(case_fold(static_cast<uint8_t>(c)));
  return s;
}

bool is_opening_record(const uint8_t* r) {
  // The Number as the balances read it: "dep" is no deposit.
  const std::string_view number = field_text(r, kNumber);
  // The Number is compared without folding, the Payee below with it. An empty Category is
  // required, so a deposit with this payee and a category stays ordinary money.
  if ((number != "DEP" && number != "DM") || !category_empty(r)) return false;
  const std::string payee = folded_field(r, kPayee);
  return std::find(std::begin(kOpeningPayees), std::end(kOpeningPayees), payee) !=
         std::end(kOpeningPayees);
}

}  // namespace

Position balance_forward_record(const StoreState& s) {
  // The first match wins; build_year_report counts a later record of the same look like the other
  // records.
  for (int p = s.first; p < s.end; p += kRecordSize)
    if (is_opening_record(s.area.data() + p)) return static_cast<Position>(p);
  return 0;
}

YearReport build_year_report(const StoreState& s, BalancesState& b, int year) {
  // Must come first: running_balance and cleared_balance below read `b`, which has to match the
  // records in `s`.
  update_balances(b, s);
  YearReport r;
  r.year = year;
  const Position forward = balance_forward_record(s);
  // Holds places, not pointers, because push_back on r.categories may move its elements.
  std::vector<std::pair<CategoryCode, int>> index;  // code, place in r.categories
  for (int p = s.first; p < s.end; p += kRecordSize) {
    const uint8_t* record = s.area.data() + p;
    const bool adds = adds_to_balance(record);
    const int64_t amount = record_cents(record);
    if (p == forward) {
      r.has_opening = true;
      // Opening and carried records leave the loop early, so they touch neither the periods, the
      // total, the cleared flow nor the categories.
      r.opening += signed_cents(record);
      continue;
    }
    if (carried_from(record, year)) {
      ++r.carried_records;
      r.carried += signed_cents(record);
      continue;
    }
    const auto date = record_date(record, year);
    // January is period 0; a record whose date can't be read goes to kUndatedPeriod.
    const int period = date ? date->month - 1 : kUndatedPeriod;
    add_flow(r.months[period], amount, adds);
    ++r.records[period];
    add_flow(r.total, amount, adds);
    if (record[kMark.offset] == 'X') add_flow(r.cleared, amount, adds);
    const CategoryCode code = folded_category(record);
    auto known =
        std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == code; });
    if (known == index.end()) {
      CategoryFigures c;
      c.code = code;
      r.categories.push_back(c);
      index.emplace_back(code, static_cast<int>(r.categories.size()) - 1);
      // emplace_back may have invalidated `known`, so it is taken again from the new last element.
      known = index.end() - 1;
    }
    CategoryFigures& c = r.categories[static_cast<size_t>(known->second)];
    add_flow(c.periods[period], amount, adds);
    add_flow(c.year, amount, adds);
  }
  // Runs on from the opening: 10000 cents at the start with 5000 in and 2000 out in January gives
  // month_end[0] = 13000. Undated records enter no month_end, though `closing` does include them,
  // so December and Year can differ by their net.
  int64_t balance = year_start(r);
  for (int m = 0; m < kReportMonths; ++m) {
    balance += flow_net(r.months[m]);
    r.month_end[m] = balance;
  }
  // Without the count test, an empty register would ask for the balance of a record before the
  // first one.
  r.closing =
      record_count(s) > 0
          ? accumulator_cents(running_balance(b, s, static_cast<Position>(s.end - kRecordSize)))
          : 0;
  r.cleared_balance = accumulator_cents(cleared_balance(b));
  return r;
}

int64_t year_start(const YearReport& r) {
  return r.opening + r.carried;
}

CategoryNames parse_category_names(std::string_view text, const Cp437Glyphs& glyphs) {
  CategoryNames names;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this passes text.size(), which ends the loop.
    start = end + 1;
    // Counted before any line is skipped, so bad_lines holds the numbers an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // "#" marks a comment in the first column only; later in a line it is part of the name.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;
    std::string name;
    // A line of four bytes or fewer skips this loop, leaves the name empty and is reported below.
    for (size_t i = 4; i < line.size();) name += static_cast<char>(cp437_of(line, i, glyphs));
    name = without_trailing_blanks(name);
    // An empty name gives npos here, which min turns into 0, so that nothing is erased.
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    // The length is tested first so that line[3] exists. "UTL Utilities" passes; "UTLX Utilities"
    // has no blank after the third character and "UTL" has no name, so both are bad lines.
    if (line.size() < 5 || line[3] != ' ' || name.empty()) {
      names.bad_lines.push_back(number);
      continue;
    }
    CategoryCode code{};
    for (int i = 0; i < 3; ++i) code[i] = case_fold(static_cast<uint8_t>(line[i]));
    names.entries[code] = std::move(name);
  }
  return names;
}

// The view points into `names` and lasts as long as that entry does.
std::string_view category_name(const CategoryNames& names, const CategoryCode& code) {
  const auto it = names.entries.find(code);
  return it == names.entries.end() ? std::string_view() : std::string_view(it->second);
}

std::string month_heading() {
  std::string line = blank_line();
  put_left(line, kNameCol, "Month");
  const std::string_view heads[] = {"In", "Out", "Net", "Balance"};
  // put_figure aligns the words to the same right ends as the amounts beneath them.
  for (int i = 0; i < 4; ++i) put_figure(line, kMonthFigureEnds[i], heads[i]);
  put_left(line, kMonthBarCol, "Money out");
  return line;
}

std::vector<ReportLine> month_lines(YearReport& r, BarStyle bars) {
  std::vector<ReportLine> lines;
  if (r.has_opening) lines.push_back({month_row("Opening", nullptr, &r.opening)});
  if (r.carried_records > 0) {
    // Neither money in nor out of this year: their net and the balance
    // the year starts from.
    const int64_t start = year_start(r);
    std::string line = month_row("Carried", nullptr, &start);
    put_figure(line, kMonthFigureEnds[2], cents_text(r.carried));
    lines.push_back({line});
  }
  const int64_t largest = largest_month_out(r);
  for (int m = 0; m < kPeriods; ++m) {
    // Tests the count, not the money, so an undated record with an Amount of zero still brings its
    // row.
    if (m == kUndatedPeriod && r.records[kUndatedPeriod] == 0) continue;
    // month_end has twelve entries and none for the undated period, so that row passes null and
    // leaves its balance blank.
    std::string line =
        month_row(period_name(m), &r.months[m], m == kUndatedPeriod ? nullptr : &r.month_end[m]);
    put_left(line, kMonthBarCol, bar(r.months[m].out, largest, kMonthBarCells, bars));
    // The period lets a reader of the lines tell a month's row from the others, which keep -2.
    lines.push_back({line, m});
  }
  lines.push_back({month_row("Year", &r.total, &r.closing)});
  lines.push_back({month_row("Cleared", &r.cleared, &r.cleared_balance)});
  return lines;
}

std::string category_heading() {
  std::string line = blank_line();
  put_left(line, kCodeCol, "Category");
  put_figure(line, kCategoryAmountEnd, "Money out");
  put_figure(line, kShareEnd, "Share");
  return line;
}

// Each side has its own whole and its own largest amount, so shares and bars start afresh under
// "Money in". A category with money both ways appears in both sections, and the "Money in" line
// stands even when no rows follow it.
std::vector<std::string> category_lines(YearReport& r, const CategoryNames& names, int period,
                                        BarStyle bars) {
  const Flow& whole = period == kWholeYear ? r.total : r.months[period];
  std::vector<std::string> lines;
  add_section(lines, ranked(r, period, false), names, whole.out, bars);
  std::string in_heading = blank_line();
  put_left(in_heading, kCodeCol, "Money in");
  lines.push_back(in_heading);
  add_section(lines, ranked(r, period, true), names, whole.in, bars);
  return lines;
}

std::string report_text(YearReport& r, const CategoryNames& names, std::string_view title) {
  std::string out = std::string(title) + "\n\n";
  // Rows are padded to 80 columns for the screen layout; the padding is cut here so that printed
  // lines end at their last character.
  auto add = [&out](const std::string& line) { out += without_trailing_blanks(line) + "\n"; };
  add(month_heading());
  for (const ReportLine& l : month_lines(r, kTextBars)) add(l.text);
  out += "\n";
  add(category_heading());
  for (const std::string& l : category_lines(r, names, kWholeYear, kTextBars)) add(l);
  return out;
}

void update_report_figures(ReportFigures& f, const StoreState& s, BalancesState& b, int year,
                           CategoryNames names) {
  const std::span<const uint8_t> records = register_records(s);
  // `made` is needed because a fresh ReportFigures could otherwise equal an empty register and
  // skip its first build. Records are compared byte by byte, so an edit in any field brings a
  // rebuild.
  if (f.made && f.year == year && f.names == names &&
      std::equal(records.begin(), records.end(), f.records.begin(), f.records.end()))
    return;
  f.records.assign(records.begin(), records.end());
  f.year = year;
  f.names = std::move(names);
  f.report = build_year_report(s, b, year);
  f.months = month_lines(f.report, kScreenBars);
  // Drops the category lines of the former figures; period_categories makes them again one period
  // at a time.
  f.categories.fill(std::nullopt);
  f.made = true;
  ++f.builds;
}

const std::vector<std::string>& period_categories(ReportFigures& f, int period) {
  // Slot 0 is the year and slots 1 to 12 the months, so March (2) is in slot 3. kUndatedPeriod has
  // no slot and must not be passed. The returned reference holds until the next rebuild.
  auto& lines = f.categories[period == kWholeYear ? 0 : static_cast<size_t>(period) + 1];
  if (!lines) lines = category_lines(f.report, f.names, period, kScreenBars);
  return *lines;
}

namespace {

// The name with its year's two digits moved by `step` years (in 100).
std::string year_name(std::string_view name, int step) {
  const size_t n = name.size();
  if (n < 3 || name[n - 3] != '.' || !is_digit(static_cast<uint8_t>(name[n - 2])) ||
      !is_digit(static_cast<uint8_t>(name[n - 1])))
    return "";
  // Adding 100 keeps the sum from going negative: 00 with step -1 is 99 % 100 = 99, and 99 with
  // step 1 is 200 % 100 = 0.
  const int year = ((name[n - 2] - '0') * 10 + (name[n - 1] - '0') + 100 + step) % 100;
  std::string s(name.substr(0, n - 2));
  s += static_cast<char>('0' + year / 10);
  s += static_cast<char>('0' + year % 10);
  return s;
}

}  // namespace

std::string next_year_name(std::string_view name) {
  return year_name(name, 1);
}

std::string last_year_name(std::string_view name) {
  return year_name(name, -1);
}

namespace {

// A record not cleared, carried into the new year: dated 1/1 like the
// Balance forward record, its Memo keeping its old date ("from 12/30/26",
// after its own text where there is room), so that the report and the
// journal count it as last year's; every other byte as it was.
RecordBytes carried_record(RecordBytes r, int year) {
  std::string memo(field_bytes(r.data(), kMemo));
  while (!memo.empty() && memo.back() == ' ') memo.pop_back();
  // The old date must be read before Month and Day are overwritten below. A record without a
  // readable date keeps its Memo but is still dated 1/1.
  if (const auto date = record_date(r.data(), year)) {
    const std::string from = carried_date_text(*date, year);
    if (memo.empty()) {
      put_field(r.data(), kMemo, from);
    } else if (memo.size() + 1 + from.size() <= static_cast<size_t>(kMemo.width)) {
      put_field(r.data(), kMemo, memo + " " + from);
    }
  }
  put_field(r.data(), kMonth, "1");
  put_field(r.data(), kDay, "1");
  return r;
}

}  // namespace

NewYear new_year_register(std::span<const uint8_t> records, std::string_view name,
                          std::string_view year_text) {
  NewYear y;
  // Both errors return before anything is appended, so `bytes` stays empty whenever `error` is
  // set.
  y.name = next_year_name(name);
  if (y.name.empty()) {
    y.error = std::string(name) + ": the name does not end in a two-digit year";
    return y;
  }
  const std::string cleared = cleared_balance_text(records);
  const bool below_zero = cleared.front() == '-';
  // The Amount field takes no sign here; the Number carries it instead. A cleared balance of
  // "-12.34" becomes a "DM" of "12.34", and one not below zero a "DEP".
  const std::string amount = below_zero ? cleared.substr(1) : cleared;
  if (amount.size() > static_cast<size_t>(kAmount.width)) {
    y.error = "the cleared balance " + cleared + " does not fit an Amount";
    return y;
  }
  RecordBytes forward;
  // Leaves every field not set below empty, the Category among them, which is_opening_record
  // requires.
  forward.fill(kEmpty);
  put_field(forward.data(), kNumber, below_zero ? "DM" : "DEP");
  put_field(forward.data(), kMonth, "1");
  put_field(forward.data(), kDay, "1");
  put_field(forward.data(), kPayee, kForwardPayee);
  put_field(forward.data(), kAmount, amount);
  put_field(forward.data(), kMemo, "From " + std::string(year_text));
  // Marked as cleared because the amount is the cleared balance, so it counts as cleared in the
  // new register too.
  put_field(forward.data(), kMark, "X");
  forward[kLineEnd] = '\r';
  forward[kLineEnd + 1] = '\n';
  auto append = [&y](const uint8_t* r) {
    // kEmpty stands for an empty position in memory and kFileEmpty in the file; the other bytes go
    // through as they are.
    for (int i = 0; i < kRecordSize; ++i) y.bytes.push_back(r[i] == kEmpty ? kFileEmpty : r[i]);
    ++y.records;
  };
  append(forward.data());
  const int year = register_year(year_text);
  // Takes whole records only; a shorter remainder at the end is left out.
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize) {
    // Cleared records stay behind, and so do void checks.
    if (records[p + kMark.offset] == 'X' || is_void_check(records.data() + p)) continue;
    RecordBytes carried;
    // Works on a copy, as the register being read must stay unchanged.
    std::copy_n(records.data() + p, kRecordSize, carried.begin());
    append(carried_record(carried, year).data());
  }
  return y;
}

}  // namespace tal
