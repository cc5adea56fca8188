#include "statement/match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "amounts/amounts.h"
#include "register/dates.h"
#include "register/text.h"
#include "statement/accounts.h"
#include "statement/parse.h"

namespace tal {

namespace {

constexpr int kCheckWindow = 60;  // days a check may take to reach the bank
constexpr int kOtherWindow = 10;  // days either way for everything else
constexpr int kNoDate = 1 << 30;
constexpr int64_t kLargestAmount = 999999999;  // 9999999.99, the widest Amount

using statement_parse::day_number;

// A field's bytes up to its first empty position.
std::string_view text_of(const uint8_t* record, Field f) {
  int n = 0;
  while (n < f.width && record[f.offset + n] != kEmpty) ++n;
  return {reinterpret_cast<const char*>(record + f.offset), static_cast<size_t>(n)};
}

struct Candidate {
  int64_t value;       // signed as the balances sign it
  bool check;          // the Number begins with a digit
  bool cleared;        // Mark "X"
  int day;             // day number, kNoDate without a date of the year
  std::string number;  // a check's number without leading zeros
};

Candidate candidate(const uint8_t* r, int year) {
  Candidate c;
  const int64_t cents = record_cents(r);
  c.value = adds_to_balance(r) ? cents : -cents;
  c.check = is_digit(r[kNumber.offset]);
  c.cleared = r[kMark.offset] == 'X';
  const auto date = record_date(r, year);
  c.day = date ? day_number(year, date->month, date->day) : kNoDate;
  if (c.check) {
    std::string_view n = text_of(r, kNumber);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    while (!n.empty() && n.front() == '0') n.remove_prefix(1);
    c.number = n;
  }
  return c;
}

void put(RecordBytes& r, Field f, std::string_view text) {
  for (int i = 0; i < f.width; ++i)
    r[f.offset + i] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : kEmpty;
}

int line_day(const StatementLine& l) {
  return day_number(l.date.year, l.date.month, l.date.day);
}

constexpr int kFarthest = 365;  // two dates of one year are at most this far apart

// The lines and records taken so far, and the proposals they make.
struct Assignment {
  std::vector<Proposal>& proposals;
  const std::vector<Candidate>& recs;
  std::vector<bool> line_done;
  std::vector<bool> record_taken;

  // The line ends on the record: a match, or "already cleared" on a record
  // marked "X" already.
  void take(int record, int line, ProposalKind kind) {
    line_done[line] = true;
    record_taken[record] = true;
    if (kind == ProposalKind::match && recs[record].cleared) kind = ProposalKind::already_cleared;
    proposals[line] = {kind, record};
  }
};

// The lines of one kind (an amount; a check number and amount) by day, in
// statement order within a day, and each day's first line not yet taken.
struct DayTable {
  std::vector<int> in_order;    // its lines in statement order
  size_t next = 0;              // the first of them not yet taken
  std::vector<int> days;        // the days its lines are dated, ascending
  std::vector<int> start;       // day j's lines: by_day[start[j]] up to by_day[start[j + 1]]
  std::vector<int> head;        // day j's first line not yet taken
  std::vector<bool> candidate;  // a record of the kind has day j in its window
  std::vector<int> by_day;

  // The index of a day among `days`, or -1.
  int day_index(int day) const {
    auto it = std::lower_bound(days.begin(), days.end(), day);
    return it != days.end() && *it == day ? static_cast<int>(it - days.begin()) : -1;
  }
};

struct Tables {
  std::vector<DayTable> tables;

  // The first line of table `t` on that day not taken yet, or -1.
  int head(int t, int day, const Assignment& a) {
    DayTable& table = tables[t];
    const int j = table.day_index(day);
    if (j < 0) return -1;
    int& h = table.head[j];
    while (h < table.start[j + 1] && a.line_done[table.by_day[h]]) ++h;
    return h < table.start[j + 1] ? table.by_day[h] : -1;
  }
  // The first line of table `t` not taken yet, whatever its day, or -1.
  int first(int t, const Assignment& a) {
    DayTable& table = tables[t];
    while (table.next < table.in_order.size() && a.line_done[table.in_order[table.next]])
      ++table.next;
    return table.next < table.in_order.size() ? table.in_order[table.next] : -1;
  }
};

// Tables of the lines, each line in table `of_line[i]` (none for -1).
Tables make_tables(int count, const std::vector<int>& of_line, const std::vector<int>& days) {
  Tables t;
  t.tables.resize(count);
  for (size_t i = 0; i < of_line.size(); ++i)
    if (of_line[i] >= 0) t.tables[of_line[i]].in_order.push_back(static_cast<int>(i));
  for (DayTable& table : t.tables) {
    table.by_day = table.in_order;
    std::stable_sort(table.by_day.begin(), table.by_day.end(),
                     [&](int x, int y) { return days[x] < days[y]; });
    for (size_t p = 0; p < table.by_day.size(); ++p)
      if (p == 0 || days[table.by_day[p]] != table.days.back()) {
        table.days.push_back(days[table.by_day[p]]);
        table.start.push_back(static_cast<int>(p));
      }
    table.head = table.start;
    table.start.push_back(static_cast<int>(table.by_day.size()));
    table.candidate.assign(table.days.size(), false);
  }
  return t;
}

// What a record may take: the lines of its tables dated up to `before` days
// before it and `after` days after it.
struct Reach {
  std::vector<int> tables;
  int before = 0;
  int after = 0;
};

int earlier(int a, int b) {
  return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

// Every pair of a record and a line within its reach, nearest date first,
// then the earlier record, then the earlier line; a record without a date
// after every dated one. The pairs are visited in that order without being
// listed: at each distance each record in turn takes the earliest line left
// at that distance.
void assign_nearest(Assignment& a, Tables& t, const std::vector<Reach>& reach, ProposalKind kind) {
  std::vector<int> dated, undated;
  int farthest = 0;
  for (size_t k = 0; k < reach.size(); ++k) {
    if (reach[k].tables.empty() || a.record_taken[k]) continue;
    (a.recs[k].day == kNoDate ? undated : dated).push_back(static_cast<int>(k));
    farthest = std::max({farthest, reach[k].before, reach[k].after});
  }
  for (int d = 0; d <= farthest; ++d)
    for (int k : dated) {
      const Reach& r = reach[k];
      if (a.record_taken[k]) continue;
      int line = -1;
      for (int table : r.tables) {
        if (d <= r.after) line = earlier(line, t.head(table, a.recs[k].day + d, a));
        if (d > 0 && d <= r.before) line = earlier(line, t.head(table, a.recs[k].day - d, a));
      }
      if (line >= 0) a.take(k, line, kind);
    }
  for (int k : undated) {
    int line = -1;
    for (int table : reach[k].tables) line = earlier(line, t.first(table, a));
    if (line >= 0) a.take(k, line, kind);
  }
}

// Lines with a check number against the checks of that number and amount,
// whatever their dates.
void match_by_number(Assignment& a, const std::vector<int>& days,
                     const std::vector<std::string>& numbers,
                     const std::vector<StatementLine>& lines) {
  std::map<std::pair<std::string_view, int64_t>, int> table_of;
  std::vector<int> of_line(lines.size(), -1);
  for (size_t i = 0; i < lines.size(); ++i)
    if (!a.line_done[i] && !numbers[i].empty())
      of_line[i] =
          table_of.try_emplace({numbers[i], lines[i].cents}, static_cast<int>(table_of.size()))
              .first->second;
  if (table_of.empty()) return;
  Tables t = make_tables(static_cast<int>(table_of.size()), of_line, days);
  std::vector<Reach> reach(a.recs.size());
  for (size_t k = 0; k < a.recs.size(); ++k) {
    const Candidate& c = a.recs[k];
    if (!c.check) continue;
    if (auto it = table_of.find({c.number, c.value}); it != table_of.end())
      reach[k] = {{it->second}, kFarthest, kFarthest};
  }
  assign_nearest(a, t, reach, ProposalKind::match);
}

// A record's window: a check is cashed up to 60 days after it is written,
// everything else is booked within 10 days either way.
Reach window_of(const Candidate& c) {
  if (c.check && c.value < 0) return {{}, 0, kCheckWindow};
  return {{}, kOtherWindow, kOtherWindow};
}

// The lines without a check number of each amount that a dated record has.
struct AmountTables {
  Tables t;
  std::unordered_map<int64_t, int> table_of;
};

// Lines without a check number against the records of their amount within
// the window. The tables say which days of an amount a record could take.
AmountTables match_by_amount(Assignment& a, const std::vector<int>& days,
                             const std::vector<std::string>& numbers,
                             const std::vector<StatementLine>& lines) {
  AmountTables m;
  for (const Candidate& c : a.recs)
    if (c.day != kNoDate) m.table_of.try_emplace(c.value, static_cast<int>(m.table_of.size()));
  std::vector<int> of_line(lines.size(), -1);
  for (size_t i = 0; i < lines.size(); ++i)
    if (!a.line_done[i] && numbers[i].empty())
      if (auto it = m.table_of.find(lines[i].cents); it != m.table_of.end())
        of_line[i] = it->second;
  m.t = make_tables(static_cast<int>(m.table_of.size()), of_line, days);
  std::vector<Reach> reach(a.recs.size());
  for (size_t k = 0; k < a.recs.size(); ++k) {
    const Candidate& c = a.recs[k];
    if (c.day == kNoDate) continue;
    reach[k] = window_of(c);
    reach[k].tables = {m.table_of.at(c.value)};
    DayTable& table = m.t.tables[reach[k].tables[0]];
    for (int d = -reach[k].before; d <= reach[k].after; ++d)
      if (const int j = table.day_index(c.day + d); j >= 0) table.candidate[j] = true;
  }
  assign_nearest(a, m.t, reach, ProposalKind::match);
  return m;
}

// A check number that the register has, left unmatched: the amounts differ
// (or the check matched another line), so it is shown and matched to
// nothing, and the check is offered to no other line.
void mark_conflicts(Assignment& a, const std::vector<std::string>& numbers) {
  std::unordered_map<std::string_view, int> first_of_number;
  for (int k = static_cast<int>(a.recs.size()) - 1; k >= 0; --k)
    if (a.recs[k].check) first_of_number[a.recs[k].number] = k;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (a.line_done[i] || numbers[i].empty()) continue;
    if (auto it = first_of_number.find(numbers[i]); it != first_of_number.end()) {
      a.proposals[i] = {ProposalKind::conflict, it->second};
      a.record_taken[it->second] = true;
    }
  }
}

// The amounts a typing slip makes of `cents`, with its sign and as many
// digits (at least three: "0.45" is 045): one digit changed, or two
// neighbouring digits swapped. Each once, put into `out`.
void slips_of(int64_t cents, std::vector<int64_t>& out) {
  out.clear();
  const int64_t value = cents < 0 ? -cents : cents;
  std::array<int, 19> digit{};  // from the last
  int count = 0;
  for (int64_t v = value; v > 0 || count < 3; v /= 10) digit[count++] = static_cast<int>(v % 10);
  auto add = [&](int64_t v) { out.push_back(cents < 0 ? -v : v); };
  int64_t place = 1;
  for (int p = 0; p < count; ++p, place *= 10) {
    // The first digit stays nonzero, but for amounts below one dollar.
    const int lowest = p == count - 1 && count > 3 ? 1 : 0;
    for (int c = lowest; c <= 9; ++c)
      if (c != digit[p]) add(value + (c - digit[p]) * place);
    if (p + 1 < count && digit[p] != digit[p + 1] && (p + 2 < count || count == 3 || digit[p] != 0))
      add(value + (digit[p + 1] - digit[p]) * place + (digit[p] - digit[p + 1]) * place * 10);
  }
}

// Lines without a check number that no record of their amount could take,
// against the records left unmatched and not marked "X" whose Amount is the
// line's but for a typing slip, within the window. (A check number with
// another amount stays a conflict: the review shows the check's amount.)
void match_closely(Assignment& a, const std::vector<int>& days,
                   const std::vector<std::string>& numbers, const std::vector<StatementLine>& lines,
                   const AmountTables& exact) {
  std::vector<std::vector<int64_t>> slips(a.recs.size());
  std::unordered_map<int64_t, int> table_of;  // a slip: its table, -1 until a line has it
  for (size_t k = 0; k < a.recs.size(); ++k) {
    const Candidate& c = a.recs[k];
    if (a.record_taken[k] || c.cleared || c.day == kNoDate || c.value == 0) continue;
    slips_of(c.value, slips[k]);
    for (int64_t s : slips[k]) table_of.try_emplace(s, -1);
  }
  if (table_of.empty()) return;
  int count = 0;
  std::vector<int> of_line(lines.size(), -1);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (a.line_done[i] || !numbers[i].empty()) continue;
    auto it = table_of.find(lines[i].cents);
    if (it == table_of.end()) continue;
    if (auto e = exact.table_of.find(lines[i].cents); e != exact.table_of.end()) {
      const DayTable& table = exact.t.tables[e->second];
      if (table.candidate[table.day_index(days[i])]) continue;  // it had an exact candidate
    }
    if (it->second < 0) it->second = count++;
    of_line[i] = it->second;
  }
  if (count == 0) return;
  Tables t = make_tables(count, of_line, days);
  std::vector<Reach> reach(a.recs.size());
  for (size_t k = 0; k < a.recs.size(); ++k) {
    if (slips[k].empty()) continue;
    reach[k] = window_of(a.recs[k]);
    for (int64_t s : slips[k])
      if (const int table = table_of.at(s); table >= 0) reach[k].tables.push_back(table);
  }
  assign_nearest(a, t, reach, ProposalKind::close_match);
}

}  // namespace

int64_t record_cents(const uint8_t* record) {
  int length = 0;
  while (length < kAmount.width && record[kAmount.offset + length] != kEmpty) ++length;
  int64_t value = 0, place = 1;
  for (int i = length - 1; i >= 0; --i) {
    const uint8_t c = record[kAmount.offset + i];
    if (c == '.') continue;
    value += (c & 0x0F) * place;
    place *= 10;
  }
  return value;
}

int register_year(std::string_view year_text) {
  int y = 0;
  for (char c : year_text) {
    if (!is_digit(static_cast<uint8_t>(c))) return 0;
    y = y * 10 + (c - '0');
  }
  return y;
}

std::vector<Proposal> match_statement(const Statement& statement, std::span<const uint8_t> records,
                                      int year) {
  const int count = static_cast<int>(records.size() / kRecordSize);
  std::vector<Candidate> recs;
  recs.reserve(count);
  for (int k = 0; k < count; ++k) recs.push_back(candidate(records.data() + k * kRecordSize, year));

  const auto& lines = statement.lines;
  std::vector<Proposal> proposals(lines.size());
  std::vector<int> days(lines.size(), kNoDate);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].duplicate) {
      proposals[i].kind = ProposalKind::duplicate;
    } else if (!lines[i].readable) {
      proposals[i].kind = ProposalKind::unreadable;
    } else if (lines[i].date.year != year) {
      proposals[i].kind = ProposalKind::outside_year;
    } else {
      days[i] = line_day(lines[i]);
    }
  }
  Assignment a{proposals, recs, std::vector<bool>(lines.size()), std::vector<bool>(count, false)};
  std::vector<std::string> numbers(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    a.line_done[i] = days[i] == kNoDate;
    if (!a.line_done[i]) numbers[i] = line_check_number(lines[i]);
  }
  match_by_number(a, days, numbers, lines);
  const AmountTables exact = match_by_amount(a, days, numbers, lines);
  mark_conflicts(a, numbers);
  match_closely(a, days, numbers, lines, exact);
  return proposals;
}

namespace {

bool word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Case ignored.
bool has_at(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// The words a check number follows in a description, upper case.
constexpr std::string_view kCheckWords[] = {"CHECK", "CHEQUE", "CHK"};
static_assert(std::size(kCheckWords) == 3);

// "CHECK 104", "CHECK #104", "CHK 104", "Check No. 104", each a whole word:
// the digits without leading zeros, or empty.
std::string written_check_number(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (at > 0 && word_char(text[at - 1])) continue;
    for (std::string_view word : kCheckWords) {
      if (!has_at(text, at, word)) continue;
      size_t i = at + word.size();
      if (i < text.size() && word_char(text[i])) continue;
      auto blanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
      };
      blanks();
      if (has_at(text, i, "NO") && (i + 2 == text.size() || !word_char(text[i + 2]))) {
        i += 2;
        if (i < text.size() && text[i] == '.') ++i;
        blanks();
      } else if (i < text.size() && text[i] == '#') {
        ++i;
        blanks();
      }
      const size_t start = i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      if (i == start || (i < text.size() && word_char(text[i]))) continue;
      std::string_view digits = text.substr(start, i - start);
      while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
      if (!digits.empty()) return std::string(digits);
    }
  }
  return "";
}

}  // namespace

std::string line_check_number(const StatementLine& line) {
  if (line.cents >= 0) return "";  // money in is no check
  std::string number = line.check_number;
  if (number.empty()) number = written_check_number(line.name);
  if (number.empty()) number = written_check_number(line.memo);
  if (number.size() > static_cast<size_t>(kNumber.width)) return "";
  return number;
}

std::string amount_text(int64_t cents) {
  const uint64_t v = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  return std::to_string(v / 100) + "." + static_cast<char>('0' + v % 100 / 10) +
         static_cast<char>('0' + v % 10);
}

std::optional<RecordBytes> record_for_line(const StatementLine& line) {
  const int64_t cents = line.cents < 0 ? -line.cents : line.cents;
  if (!line.readable || cents > kLargestAmount) return std::nullopt;
  RecordBytes r;
  r.fill(kEmpty);
  // A check only for money out: a Number of digits subtracts in every balance.
  const std::string check = line_check_number(line);
  put(r, kNumber, !check.empty() ? check : line.cents < 0 ? "DM" : "DEP");
  put(r, kMonth, std::to_string(line.date.month));
  put(r, kDay, std::to_string(line.date.day));
  // With the user's payee, the bank's text goes into an empty Memo.
  const bool named = !line.payee.empty();
  put(r, kPayee, register_text(named ? line.payee : line.name, kPayee.width));
  put(r, kCategory, register_text(line.category, kCategory.width));
  put(r, kAmount, amount_text(cents));
  put(r, kMemo, register_text(named && line.memo.empty() ? line.name : line.memo, kMemo.width));
  put(r, kMark, "X");
  r[kLineEnd] = '\r';
  r[kLineEnd + 1] = '\n';
  return r;
}

std::vector<RecordBytes> records_for_lines(const Statement& statement, std::span<const int> lines) {
  std::vector<int> order(lines.begin(), lines.end());
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const StatementDate& x = statement.lines[a].date;
    const StatementDate& y = statement.lines[b].date;
    return std::tie(x.year, x.month, x.day) < std::tie(y.year, y.month, y.day);
  });
  std::vector<RecordBytes> out;
  for (int i : order)
    if (auto r = record_for_line(statement.lines[i])) out.push_back(*r);
  return out;
}

std::string capacity_error(int records, int adding, int capacity) {
  if (records + adding <= capacity) return "";
  const int needed = records + adding;
  // Short enough for the review's row with the largest figures.
  return "the " + std::to_string(adding) + " new records do not fit (" + std::to_string(records) +
         " of " + std::to_string(capacity) + " used); " +
         (needed <= kLargestCapacity
              ? "/RC:" + std::to_string(needed) + " makes room"
              : "a register holds at most " + std::to_string(kLargestCapacity));
}

ImportResult apply_import(std::span<const uint8_t> records, const Statement& statement,
                          std::span<const Proposal> proposals, std::span<const bool> accepted,
                          int capacity) {
  ImportResult result;
  result.records.assign(records.begin(), records.end());
  std::vector<int> adding;
  std::vector<int> marking;
  std::vector<size_t> correcting;
  for (size_t i = 0; i < proposals.size() && i < statement.lines.size(); ++i) {
    if (!accepted.empty() && (i >= accepted.size() || !accepted[i])) continue;
    if (proposals[i].kind == ProposalKind::match) marking.push_back(proposals[i].record);
    if (proposals[i].kind == ProposalKind::new_record) adding.push_back(static_cast<int>(i));
    // Only when the user took it: "all proposals" take no close match.
    if (proposals[i].kind == ProposalKind::close_match && !accepted.empty())
      correcting.push_back(i);
  }
  const int count = static_cast<int>(records.size() / kRecordSize);
  std::vector<RecordBytes> added = records_for_lines(statement, adding);
  result.error = capacity_error(count, static_cast<int>(added.size()), capacity);
  if (!result.error.empty()) return result;
  for (int k : marking) {
    if (k < 0 || k >= count) continue;
    result.records[k * kRecordSize + kMark.offset] = 'X';
    ++result.matched;
  }
  for (size_t i : correcting) {
    const int k = proposals[i].record;
    if (k < 0 || k >= count) continue;
    uint8_t* r = result.records.data() + k * kRecordSize;
    const int64_t cents = statement.lines[i].cents;
    const std::string amount = amount_text(cents < 0 ? -cents : cents);
    for (int p = 0; p < kAmount.width; ++p)
      r[kAmount.offset + p] =
          p < static_cast<int>(amount.size()) ? static_cast<uint8_t>(amount[p]) : kEmpty;
    r[kMark.offset] = 'X';
    ++result.corrected;
  }
  for (const RecordBytes& r : added)
    result.records.insert(result.records.end(), r.begin(), r.end());
  result.added = static_cast<int>(added.size());
  return result;
}

std::string cleared_balance_text(std::span<const uint8_t> records) {
  AmountsState s;
  Accumulator total;
  clear_accumulator(total);
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize) {
    const uint8_t* r = records.data() + p;
    if (r[kMark.offset] != 'X') continue;
    load_amount(r, s.amount);
    add_to_total(s, total);
  }
  return std::string(format_total(s, total).display);
}

int64_t cleared_balance_cents(std::span<const uint8_t> records) {
  int64_t total = 0;
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize) {
    const uint8_t* r = records.data() + p;
    if (r[kMark.offset] != 'X') continue;
    total += adds_to_balance(r) ? record_cents(r) : -record_cents(r);
  }
  return total;
}

std::string cents_text(int64_t cents) {
  const bool negative = cents < 0;
  const uint64_t v = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string s = std::to_string(v / 100) + "." + static_cast<char>('0' + v % 100 / 10) +
                  static_cast<char>('0' + v % 10);
  return negative ? "-" + s : s;
}

std::string account_text(const StatementAccount& account) {
  std::string s = account.type;
  if (!account.account_id.empty()) {
    const std::string& id = account.account_id;
    if (!s.empty()) s += ' ';
    s += "ending " + id.substr(id.size() > 4 ? id.size() - 4 : 0);
  }
  return s;
}

std::string date_order_text(const Statement& statement) {
  if (statement.date_order != DateOrder::mdy && statement.date_order != DateOrder::dmy) return "";
  // A day above 12 reads one way only, and so did the file.
  for (const StatementLine& l : statement.lines)
    if (l.readable && l.date.day > 12) return "";
  return statement.date_order == DateOrder::mdy ? "month/day" : "day/month";
}

ImportSummary summarize_import(const Statement& statement, std::span<const Proposal> proposals,
                               const ImportResult& result) {
  ImportSummary s;
  s.lines_read = static_cast<int>(statement.lines.size());
  int year = 0;  // the register's: that of a line to be added
  for (size_t i = 0; i < proposals.size(); ++i) {
    const Proposal& p = proposals[i];
    s.already_cleared += p.kind == ProposalKind::already_cleared;
    s.conflicts += p.kind == ProposalKind::conflict;
    s.outside_year += p.kind == ProposalKind::outside_year;
    s.unreadable += p.kind == ProposalKind::unreadable;
    s.duplicates += p.kind == ProposalKind::duplicate;
    if (i < statement.lines.size() && p.kind == ProposalKind::new_record)
      year = statement.lines[i].date.year;
    if (p.kind != ProposalKind::close_match || i >= statement.lines.size()) continue;
    ++s.close_matches;
    const auto at = static_cast<size_t>(p.record) * kRecordSize;
    if (p.record < 0 || at + kRecordSize > result.records.size()) continue;
    const uint8_t* r = result.records.data() + at;
    const StatementLine& l = statement.lines[i];
    s.close_lines.push_back("line " + std::to_string(l.line) + ": " + cents_text(l.cents) +
                            ", the record " + std::string(text_of(r, kNumber)) + " " +
                            std::string(text_of(r, kMonth)) + "/" + std::string(text_of(r, kDay)) +
                            " has " + std::string(text_of(r, kAmount)));
  }
  s.close_matches -= result.corrected;
  if (result.corrected > 0) s.close_lines.clear();  // taken in the review: not told by line
  s.matched = result.matched;
  s.added = result.added;
  s.cleared_balance = cleared_balance_text(result.records);
  if (statement.closing_balance)
    s.difference = cents_text(*statement.closing_balance - cleared_balance_cents(result.records));
  s.skipped = statement.skipped;
  s.date_order = date_order_text(statement);
  s.account = account_text(statement.account);
  s.currency = statement.currency;
  const size_t before =
      result.records.size() -
      std::min(result.records.size(), static_cast<size_t>(result.added) * kRecordSize);
  if (year != 0)
    s.warning = no_match_warning(statement, proposals,
                                 std::span<const uint8_t>(result.records).first(before), year);
  return s;
}

std::string summary_text(const ImportSummary& s) {
  std::string out;
  auto line = [&out](std::string_view label, const std::string& value) {
    out += std::string(label) + value + "\n";
  };
  if (!s.account.empty()) line("Account:          ", s.account);
  if (!s.currency.empty()) line("Currency:         ", s.currency);
  if (!s.date_order.empty()) line("Date order:       ", s.date_order);
  line("Lines read:       ", std::to_string(s.lines_read));
  line("Matched:          ", std::to_string(s.matched));
  line("Already cleared:  ", std::to_string(s.already_cleared));
  line("Added:            ", std::to_string(s.added));
  if (s.close_matches > 0) {
    line("Close matches:    ",
         std::to_string(s.close_matches) + ", left for you (tal --import without --yes)");
    for (const std::string& c : s.close_lines) line("  ", c);
  }
  line("Conflicts:        ", std::to_string(s.conflicts));
  line("Outside the year: ", std::to_string(s.outside_year));
  if (s.unreadable > 0) line("Unreadable:       ", std::to_string(s.unreadable));
  if (s.duplicates > 0) line("Duplicates:       ", std::to_string(s.duplicates));
  if (!s.skipped.empty()) {
    line("Skipped rows:     ", std::to_string(s.skipped.size()));
    for (const SkippedRow& r : s.skipped)
      line("  ", "line " + std::to_string(r.line) + ": " + r.text);
  }
  line("Cleared balance:  ", s.cleared_balance);
  if (s.difference) line("Difference:       ", *s.difference);
  if (!s.warning.empty()) line("Warning:          ", s.warning);
  return out;
}

namespace {

// The name with its year's two digits moved by `step` years (in 100).
std::string year_name(std::string_view name, int step) {
  const size_t n = name.size();
  if (n < 3 || name[n - 3] != '.' || !is_digit(static_cast<uint8_t>(name[n - 2])) ||
      !is_digit(static_cast<uint8_t>(name[n - 1])))
    return "";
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
// Balance forward record, an empty Memo keeping its old date ("from
// 12/30/26"); every other byte as it was.
RecordBytes carried_record(RecordBytes r, int year, const std::string& yy) {
  std::string_view memo = text_of(r.data(), kMemo);
  while (!memo.empty() && memo.back() == ' ') memo.remove_suffix(1);
  if (memo.empty())
    if (const auto date = record_date(r.data(), year))
      put(r, kMemo,
          "from " + std::to_string(date->month) + "/" + std::to_string(date->day) + "/" + yy);
  put(r, kMonth, "1");
  put(r, kDay, "1");
  return r;
}

}  // namespace

NewYear new_year_register(std::span<const uint8_t> records, std::string_view name,
                          std::string_view year_text) {
  NewYear y;
  y.name = next_year_name(name);
  if (y.name.empty()) {
    y.error = std::string(name) + ": the name does not end in a two-digit year";
    return y;
  }
  const std::string cleared = cleared_balance_text(records);
  const bool below_zero = cleared.front() == '-';
  const std::string amount = below_zero ? cleared.substr(1) : cleared;
  if (amount.size() > static_cast<size_t>(kAmount.width)) {
    y.error = "the cleared balance " + cleared + " does not fit an Amount";
    return y;
  }
  RecordBytes forward;
  forward.fill(kEmpty);
  put(forward, kNumber, below_zero ? "DM" : "DEP");
  put(forward, kMonth, "1");
  put(forward, kDay, "1");
  put(forward, kPayee, "Balance forward");
  put(forward, kAmount, amount);
  put(forward, kMemo, "From " + std::string(year_text));
  put(forward, kMark, "X");
  forward[kLineEnd] = '\r';
  forward[kLineEnd + 1] = '\n';
  auto append = [&y](const uint8_t* r) {
    for (int i = 0; i < kRecordSize; ++i) y.bytes.push_back(r[i] == kEmpty ? kFileEmpty : r[i]);
    ++y.records;
  };
  append(forward.data());
  const int year = register_year(year_text);
  const std::string yy = year_text.size() >= 2 ? std::string(year_text.substr(year_text.size() - 2))
                                               : std::string(year_text);
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize) {
    // Cleared records stay behind, and so do void checks.
    if (records[p + kMark.offset] == 'X' || is_void_check(records.data() + p)) continue;
    RecordBytes carried;
    std::copy_n(records.data() + p, kRecordSize, carried.begin());
    append(carried_record(carried, year, yy).data());
  }
  return y;
}

}  // namespace tal
