#include "import/match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "amounts/balances.h"
#include "payees/payees.h"
#include "register/dates.h"
#include "register/text.h"
#include "statement/parse.h"

namespace tal {

namespace {

constexpr int kCheckWindow = 60;  // days a check may take to reach the bank
constexpr int kOtherWindow = 10;  // days either way for everything else
constexpr int kNoDate = 1 << 30;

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
    std::string_view n = field_bytes(r, kNumber);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    while (!n.empty() && n.front() == '0') n.remove_prefix(1);
    c.number = n;
  }
  return c;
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

// Lines without a check number left new against the open records that no
// line took, of the line's amount and direction whatever their dates, whose
// Payee/Note is like the line's name: each line in turn the nearest in date
// (then the earlier record). A possible duplicate, for the user to decide.
void match_possibly(Assignment& a, const std::vector<int>& days,
                    const std::vector<std::string>& numbers,
                    const std::vector<StatementLine>& lines, std::span<const uint8_t> records) {
  std::unordered_map<int64_t, std::vector<int>> open_of;  // an amount: its open records
  for (size_t k = 0; k < a.recs.size(); ++k)
    if (!a.record_taken[k] && !a.recs[k].cleared)
      open_of[a.recs[k].value].push_back(static_cast<int>(k));
  if (open_of.empty()) return;
  std::vector<std::optional<std::vector<std::string>>> words(a.recs.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (a.line_done[i] || !numbers[i].empty()) continue;
    const auto it = open_of.find(lines[i].cents);
    if (it == open_of.end()) continue;
    const std::vector<std::string> line_words = payee_words(lines[i].name, true);
    if (line_words.empty()) continue;
    int best = -1;
    int best_distance = 0;
    for (int k : it->second) {
      if (a.record_taken[k]) continue;
      if (!words[k])
        words[k] = payee_words(field_text(records.data() + k * kRecordSize, kPayee), false);
      if (!similar_payee(line_words, *words[k])) continue;
      const int distance = a.recs[k].day == kNoDate ? kNoDate : std::abs(a.recs[k].day - days[i]);
      if (best < 0 || distance < best_distance) {
        best = k;
        best_distance = distance;
      }
    }
    if (best >= 0) a.take(best, static_cast<int>(i), ProposalKind::possible_match);
  }
}

}  // namespace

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
    } else if (lines[i].pending) {
      proposals[i].kind = ProposalKind::pending;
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
  match_possibly(a, days, numbers, lines, records);
  return proposals;
}

std::vector<int> hand_match_candidates(const StatementLine& line, std::span<const uint8_t> records,
                                       int year, const std::vector<bool>& held) {
  const int count = static_cast<int>(records.size() / kRecordSize);
  const int64_t cents = line.cents < 0 ? -line.cents : line.cents;
  const int day = line.readable && line.date.year == year ? line_day(line) : kNoDate;
  std::vector<std::tuple<int64_t, int, int>> order;  // (amount apart, days apart, record)
  for (int k = 0; k < count; ++k) {
    const uint8_t* r = records.data() + k * kRecordSize;
    if (r[kMark.offset] == 'X' || (k < static_cast<int>(held.size()) && held[k])) continue;
    if (adds_to_balance(r) != (line.cents >= 0)) continue;
    const Candidate c = candidate(r, year);
    const int64_t apart = record_cents(r) - cents;
    const int days = c.day == kNoDate || day == kNoDate ? kNoDate : std::abs(c.day - day);
    order.emplace_back(apart < 0 ? -apart : apart, days, k);
  }
  std::sort(order.begin(), order.end());
  std::vector<int> out;
  out.reserve(order.size());
  for (const auto& [apart, days, k] : order) out.push_back(k);
  return out;
}

namespace {

bool word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Case ignored.
bool has_at(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (ascii_upper(text[at + i]) != word[i]) return false;
  }
  return true;
}

// The words a check number follows in a description, upper case.
constexpr std::string_view kCheckWords[] = {"CHECK", "CHEQUE", "CHK"};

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

}  // namespace tal
