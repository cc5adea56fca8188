// Days, the rules of dates, and the schedules file's lines.
#include <algorithm>
#include <charconv>

#include "ahead/ahead.h"
#include "import/apply.h"
#include "register/text.h"
#include "statement/statement.h"

namespace tal {

namespace {

constexpr int64_t kLargestAmount = 999999999;  // 9999999.99, ten places of the Amount
constexpr int kLongestStep = 52;               // weeks

// The words of the Number, in the order of NumberKind.
constexpr std::string_view kKindWords[] = {
    "check",  // the next check number
    "DEP",    // a deposit
    "DM",     // a debit memo
    "CM",     // a credit memo
};
// parse_kind turns an index of this table into a NumberKind and schedule_line does the reverse, so
// both need one word for each value. The check counts on `credit` being the last enumerator.
static_assert(std::size(kKindWords) == static_cast<size_t>(NumberKind::credit) + 1);

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The words are views into `s`, so the text behind it must outlive them.
std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// The whole text must be the number: "12x", "+5", an empty text and a value too large for an int
// all give nothing.
std::optional<int> number_in(std::string_view s, int low, int high) {
  int v = 0;
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (err != std::errc() || end != s.data() + s.size() || v < low || v > high) return std::nullopt;
  return v;
}

// "2026-03-14"
std::optional<DayNumber> parse_iso_day(std::string_view s) {
  // With the length and both dashes fixed, the cuts below are in range, and "2026-3-14" is refused
  // for its missing zero.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto y = number_in(s.substr(0, 4), 1900, 2999);
  auto m = number_in(s.substr(5, 2), 1, 12);
  auto d = number_in(s.substr(8, 2), 1, 31);
  if (!y || !m || !d || *d > days_in_month(*y, *m)) return std::nullopt;
  return day_number(*y, *m, *d);
}

// Setting bit 0x20 on both sides folds the case of ASCII letters, so "dep" equals "DEP".
bool lower_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

std::optional<NumberKind> parse_kind(std::string_view s) {
  for (size_t k = 0; k < std::size(kKindWords); ++k)
    if (lower_equal(s, kKindWords[k])) return static_cast<NumberKind>(k);
  return std::nullopt;
}

// Empty cells are kept, since a cell's meaning is its position: "a||b" gives "a", "" and "b". The
// cells are views into `line`.
std::vector<std::string_view> split_bars(std::string_view line) {
  std::vector<std::string_view> cells;
  size_t from = 0;
  for (;;) {
    const size_t bar = line.find('|', from);
    cells.push_back(trimmed(line.substr(from, bar == std::string_view::npos ? bar : bar - from)));
    if (bar == std::string_view::npos) return cells;
    from = bar + 1;
  }
}

// The day of `month` a day of the month falls on: past its end, the last day.
DayNumber clamped(int year, int month, int day) {
  return day_number(year, month, std::min(day, days_in_month(year, month)));
}

// An empty line counts as a comment, so it is neither parsed nor reported as bad.
bool is_comment(std::string_view line) {
  line = trimmed(line);
  return line.empty() || line.front() == '#';
}

}  // namespace

// Counts in years that begin on 1 March, which puts the leap day last and lets one formula give
// the month. The shift moves day 0 from 1970-01-01 to 0000-03-01. For n = 0: era 4, year of era
// 369, day of year 306, so mp 10 and d 1, which is January 1 of 1600 + 369 + 1 = 1970.
CivilDay civil_day(DayNumber n) {
  n += 719468;
  // 146097 days make 400 years. Division truncates toward zero, so a negative n is first lowered
  // to round down and keep `doe` from 0 to 146096.
  const int era = (n >= 0 ? n : n - 146096) / 146097;
  const int doe = n - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  // January and February end the year that began in March, so they belong to the next calendar
  // year.
  return {yoe + era * 400 + (m <= 2), m, d};
}

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Only the day is padded: 4 March is "3/04".
std::string short_day(DayNumber n) {
  const CivilDay c = civil_day(n);
  std::string s = std::to_string(c.month) + "/";
  if (c.day < 10) s += '0';
  return s + std::to_string(c.day);
}

std::string iso_day(DayNumber n) {
  const CivilDay c = civil_day(n);
  auto two = [](int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  return std::to_string(c.year) + "-" + two(c.month) + "-" + two(c.day);
}

int64_t signed_cents(const Schedule& s) {
  return s.kind == NumberKind::deposit || s.kind == NumberKind::credit ? s.cents : -s.cents;
}

// Both ends count. A rule whose `until` lies before `first` gives no days.
std::vector<DayNumber> rule_days(const Rule& r, DayNumber first, DayNumber last) {
  std::vector<DayNumber> days;
  if (r.until) last = std::min(last, *r.until);
  if (last < first) return days;
  auto keep = [&](DayNumber d) {
    if (d >= first && d <= last) days.push_back(d);
  };
  const CivilDay a = civil_day(first);
  const CivilDay b = civil_day(last);
  switch (r.repeat) {
    case Repeat::monthly:
    case Repeat::twice:
      // Goes by whole months, so the first and last month can give days outside the window; `keep`
      // drops those.
      for (int y = a.year, m = a.month; y < b.year || (y == b.year && m <= b.month);) {
        // Clamped afresh for each month: day 31 falls on 28 February and 30 April, and on the 31st
        // again in May.
        DayNumber one = clamped(y, m, r.day);
        if (r.repeat == Repeat::twice) {
          DayNumber other = clamped(y, m, r.second_day);
          if (other < one) std::swap(one, other);
          keep(one);
          // Two days can clamp to one: "twice 30 31" falls on 30 April twice and is kept once.
          if (other != one) keep(other);
        } else {
          keep(one);
        }
        if (++m > 12) m = 1, ++y;
      }
      break;
    case Repeat::weeks: {
      const int step = 7 * r.weeks;
      DayNumber d = r.from;
      // Rounds the distance up to whole steps, so the days stay in phase with `from`. With from
      // 100, first 115 and step 14, (15 + 13) / 14 * 14 = 28 gives 128, the next after 114.
      // `weeks` must be at least 1, or this divides by zero.
      if (d < first) d += (first - d + step - 1) / step * step;
      for (; d <= last; d += step) keep(d);
      break;
    }
    case Repeat::yearly:
      for (int y = a.year; y <= b.year; ++y) keep(clamped(y, r.month, r.day));
      break;
  }
  return days;
}

int match_days(const Rule& r) {
  // Keeps the windows of neighbouring days apart: every week gives 7 / 2 - 1 = 2 days either way,
  // while two weeks or more reach the cap of 3.
  if (r.repeat == Repeat::weeks) return std::min(3, 7 * r.weeks / 2 - 1);
  if (r.repeat == Repeat::twice) return 3;
  return r.repeat == Repeat::yearly ? 10 : 5;
}

// Writes the forms parse_rule reads, so a change to one needs the same change in the other.
std::string rule_text(const Rule& r) {
  std::string s;
  switch (r.repeat) {
    case Repeat::monthly:
      s = "monthly " + std::to_string(r.day);
      break;
    case Repeat::twice:
      s = "twice " + std::to_string(r.day) + " " + std::to_string(r.second_day);
      break;
    case Repeat::weeks:
      s = "every " + std::to_string(r.weeks) + (r.weeks == 1 ? " week" : " weeks") + " from " +
          iso_day(r.from);
      break;
    case Repeat::yearly:
      s = "yearly " + std::to_string(r.month) + "/" + std::to_string(r.day);
      break;
  }
  if (r.until) s += " until " + iso_day(*r.until);
  return s;
}

std::optional<Rule> parse_rule(std::string_view text) {
  std::vector<std::string_view> w = words_of(text);
  Rule r;
  // The ending is taken off first, so that each form below can be told by its exact number of
  // words. A bad date after "until" refuses the whole rule instead of leaving it without an end.
  if (w.size() >= 2 && w[w.size() - 2] == "until") {
    r.until = parse_iso_day(w.back());
    if (!r.until) return std::nullopt;
    w.resize(w.size() - 2);
  }
  if (w.size() == 2 && w[0] == "monthly") {
    auto d = number_in(w[1], 1, 31);
    if (!d) return std::nullopt;
    r.repeat = Repeat::monthly;
    r.day = *d;
    return r;
  }
  if (w.size() == 3 && w[0] == "twice") {
    auto d = number_in(w[1], 1, 31);
    auto e = number_in(w[2], 1, 31);
    // The same day twice would be a monthly rule, so it is refused.
    if (!d || !e || *d == *e) return std::nullopt;
    r.repeat = Repeat::twice;
    // Stored in order, so that "twice 15 1" and "twice 1 15" compare as equal rules.
    r.day = std::min(*d, *e);
    r.second_day = std::max(*d, *e);
    return r;
  }
  if (w.size() == 5 && w[0] == "every" && (w[2] == "weeks" || w[2] == "week") && w[3] == "from") {
    auto n = number_in(w[1], 1, kLongestStep);
    auto from = parse_iso_day(w[4]);
    if (!n || !from) return std::nullopt;
    r.repeat = Repeat::weeks;
    r.weeks = *n;
    r.from = *from;
    return r;
  }
  if (w.size() == 2 && w[0] == "yearly") {
    const size_t slash = w[1].find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto m = number_in(w[1].substr(0, slash), 1, 12);
    auto d = number_in(w[1].substr(slash + 1), 1, 31);
    // 29 February stands; 30 February does not.
    if (!m || !d || *d > days_in_month(2000, *m)) return std::nullopt;
    r.repeat = Repeat::yearly;
    r.month = *m;
    r.day = *d;
    return r;
  }
  return std::nullopt;
}

std::string schedule_line(const Schedule& s) {
  std::string line;
  for (const std::string& cell :
       {rule_text(s.rule), std::string(kKindWords[static_cast<int>(s.kind)]), s.payee, s.category,
        amount_text(s.cents), s.memo}) {
    // An empty cell adds no space of its own, so an empty category reads "PAYEE | | AMOUNT". An
    // empty memo leaves a bare " |" at the end, which the loop below removes; the five cells left
    // are still a full line for parse_schedule_line.
    if (!line.empty()) line += cell.empty() ? " |" : " | ";
    line += cell;
  }
  // No empty memo at the end.
  while (line.ends_with(" |")) line.resize(line.size() - 2);
  return line;
}

// Stops at the first cell that is wrong, so `why` names one reason only; it is left untouched when
// the line is good, and may be null.
std::optional<Schedule> parse_schedule_line(std::string_view line, std::string* why) {
  auto fail = [&](std::string_view reason) -> std::optional<Schedule> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  const std::vector<std::string_view> cells = split_bars(line);
  if (cells.size() < 5 || cells.size() > 6)
    return fail("not RULE | NUMBER | PAYEE | CATEGORY | AMOUNT | MEMO");
  Schedule s;
  auto rule = parse_rule(cells[0]);
  if (!rule) return fail("no rule: monthly D, twice D D, every N weeks from Y-M-D, yearly M/D");
  s.rule = *rule;
  auto kind = parse_kind(cells[1]);
  if (!kind) return fail("the number is check, DEP, DM or CM");
  s.kind = *kind;
  // Text the register can hold, cut to its fields.
  s.payee = register_text(cells[2], kPayee.width);
  // Tests the text after its conversion, not the cell as written.
  if (s.payee.empty()) return fail("no payee");
  s.category = register_text(cells[3], kCategory.width);
  // Must come to 1 cent up to kLargestAmount, and a minus anywhere in the cell is refused: the
  // direction of the money comes from the kind alone.
  auto cents = parse_amount(cells[4]);
  if (!cents || *cents <= 0 || *cents > kLargestAmount ||
      cells[4].find('-') != std::string_view::npos)
    return fail("the amount is none");
  s.cents = *cents;
  if (cells.size() == 6) s.memo = register_text(cells[5], kMemo.width);
  return s;
}

// First copies the lines into the book, then parses those copies; the views taken in the second
// loop hold because `lines` no longer grows.
ScheduleBook parse_schedule_book(std::string_view text) {
  ScheduleBook book;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    // The carriage return is not kept, and schedule_book_text ends each line with a line feed
    // alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    book.lines.emplace_back(line);
    from = end + 1;
  }
  for (size_t i = 0; i < book.lines.size(); ++i) {
    const std::string_view line = book.lines[i];
    // Bad lines are reported counting from 1, while line_of and buffer_line are indexes from 0.
    const int number = static_cast<int>(i) + 1;
    if (is_comment(line)) continue;
    const std::vector<std::string_view> w = words_of(line);
    if (!w.empty() && w[0] == "buffer") {
      // "buffer" alone fails here through the missing amount, and more than three words fail both
      // tests.
      auto cents = w.size() >= 2 && w.size() <= 3 ? parse_amount(w[1]) : std::nullopt;
      auto days = w.size() == 3 ? number_in(w[2], 1, 366) : std::optional<int>(kDefaultWarningDays);
      if (!cents || !days) {
        book.bad_lines.push_back({number, "not buffer AMOUNT [DAYS]"});
        continue;
      }
      // With several good buffer lines, the last one holds.
      book.buffer = *cents;
      book.warning_days = *days;
      book.buffer_line = static_cast<int>(i);
      continue;
    }
    std::string why;
    if (auto s = parse_schedule_line(line, &why)) {
      book.schedules.push_back(*s);
      // line_of must stay in step with `schedules`, one entry for each at the same index.
      book.line_of.push_back(static_cast<int>(i));
    } else {
      book.bad_lines.push_back({number, why});
    }
  }
  return book;
}

std::string schedule_book_text(const ScheduleBook& book) {
  // line_of turned round: for each line the schedule it now holds, or -1. A line with -1 that
  // still parses as a schedule belonged to a removed one; comments, buffer lines and unreadable
  // lines do not parse and go out as read.
  std::vector<int> schedule_at(book.lines.size(), -1);
  std::vector<bool> was_schedule(book.lines.size(), false);
  for (size_t k = 0; k < book.schedules.size(); ++k)
    if (book.line_of[k] >= 0)
      schedule_at[static_cast<size_t>(book.line_of[k])] = static_cast<int>(k);
  // The lines schedules were read from: those of removed ones go.
  for (size_t i = 0; i < book.lines.size(); ++i)
    was_schedule[i] = !is_comment(book.lines[i]) && parse_schedule_line(book.lines[i]).has_value();
  std::string text;
  for (size_t i = 0; i < book.lines.size(); ++i) {
    if (schedule_at[i] >= 0) {
      // A schedule as it was read keeps its line as the user wrote it.
      const Schedule& now = book.schedules[static_cast<size_t>(schedule_at[i])];
      text += parse_schedule_line(book.lines[i]) == now ? book.lines[i] : schedule_line(now);
    } else if (was_schedule[i]) {
      continue;
    } else {
      text += book.lines[i];
    }
    text += '\n';
  }
  // Added schedules follow in the order they were added.
  for (size_t k = 0; k < book.schedules.size(); ++k)
    if (book.line_of[k] < 0) text += schedule_line(book.schedules[k]) + '\n';
  return text;
}

// The -1 marks a schedule without a line, which schedule_book_text writes at the end.
void add_schedule(ScheduleBook& book, const Schedule& s) {
  book.schedules.push_back(s);
  book.line_of.push_back(-1);
}

// The line itself stays in book.lines; with no schedule pointing to it, schedule_book_text leaves
// it out. Later schedules move down by one index, and an index out of range changes nothing.
void remove_schedule(ScheduleBook& book, int index) {
  if (index < 0 || index >= static_cast<int>(book.schedules.size())) return;
  book.schedules.erase(book.schedules.begin() + index);
  book.line_of.erase(book.line_of.begin() + index);
}

}  // namespace tal
