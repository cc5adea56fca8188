#include "statement/match.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "amounts/amounts.h"
#include "register/dates.h"

namespace tal {

namespace {

constexpr int kCheckWindow = 60;  // days a check may take to reach the bank
constexpr int kOtherWindow = 10;  // days either way for everything else
constexpr int kNoDate = 1 << 30;
constexpr int64_t kLargestAmount = 999999999;  // 9999999.99, the widest Amount

// Days since 1970-01-01 of a calendar date.
int day_number(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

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

// The register's text: 20h to 7Ah; a blank for a tab or line end, one "?"
// for any other character (a UTF-8 sequence counts as one); blanks run
// together; cut to the width.
std::string register_text(std::string_view s, int width) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    char put = '?';
    if (c >= 0x20 && c <= 0x7A) {
      put = static_cast<char>(c);
    } else if (c == '\t' || c == '\r' || c == '\n') {
      put = ' ';
    } else if (c >= 0xC2 && c <= 0xF4) {
      const size_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      size_t k = 0;
      while (k < more && i + 1 + k < s.size() &&
             (static_cast<unsigned char>(s[i + 1 + k]) & 0xC0) == 0x80)
        ++k;
      if (k == more) i += more;
    }
    if (put == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += put;
  }
  if (out.size() > static_cast<size_t>(width)) out.resize(width);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void put(RecordBytes& r, Field f, std::string_view text) {
  for (int i = 0; i < f.width; ++i)
    r[f.offset + i] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : kEmpty;
}

int line_day(const StatementLine& l) {
  return day_number(l.date.year, l.date.month, l.date.day);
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
  // A register holds at most 900 records and a statement at most 10,000
  // lines; what lies beyond the numbers a pair holds takes no part.
  const int count = std::min(static_cast<int>(records.size() / kRecordSize), 1023);
  std::vector<Candidate> recs;
  recs.reserve(count);
  std::unordered_map<int64_t, std::vector<int>> by_value;
  std::unordered_map<std::string, std::vector<int>> by_number;
  for (int k = 0; k < count; ++k) {
    recs.push_back(candidate(records.data() + k * kRecordSize, year));
    by_value[recs.back().value].push_back(k);
    if (recs.back().check) by_number[recs.back().number].push_back(k);
  }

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
  std::vector<bool> line_done(lines.size(), false), record_taken(count, false);
  for (size_t i = 0; i < lines.size(); ++i) line_done[i] = days[i] == kNoDate || i >= (1u << 20);

  // Records marked "X" first, so that a line already reconciled finds its
  // record again; within each, check numbers before amounts; among the
  // candidates the nearest date, then the earlier record, then the earlier
  // line.
  // A candidate pair as one number that sorts in that order: the distance
  // (at most kFar days), the record (below 1024), the line (below 2^20).
  static constexpr uint64_t kFar = 0xFFFF;
  static_assert(kRecordCapacity < 1024 && kMostStatementLines < (1u << 20));
  auto pair_of = [](int distance, int record, size_t line) {
    const uint64_t d = std::min<uint64_t>(static_cast<uint64_t>(distance), kFar);
    return d << 30 | static_cast<uint64_t>(record) << 20 | static_cast<uint64_t>(line);
  };
  std::vector<uint64_t> pairs;
  auto assign = [&](ProposalKind kind) {
    std::sort(pairs.begin(), pairs.end());
    for (const uint64_t p : pairs) {
      const int record = static_cast<int>(p >> 20 & 0x3FF);
      const size_t line = static_cast<size_t>(p & 0xFFFFF);
      if (line_done[line] || record_taken[record]) continue;
      line_done[line] = true;
      record_taken[record] = true;
      proposals[line] = {kind, record};
    }
    pairs.clear();
  };
  for (const bool cleared : {true, false}) {
    const ProposalKind kind = cleared ? ProposalKind::already_cleared : ProposalKind::match;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (line_done[i] || lines[i].check_number.empty()) continue;
      auto it = by_number.find(lines[i].check_number);
      if (it == by_number.end()) continue;
      for (int k : it->second) {
        const Candidate& c = recs[k];
        if (c.cleared != cleared || c.value != lines[i].cents) continue;
        const int distance = c.day == kNoDate ? kNoDate : std::abs(c.day - days[i]);
        pairs.push_back(pair_of(distance, k, i));
      }
    }
    assign(kind);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (line_done[i] || !lines[i].check_number.empty()) continue;
      auto it = by_value.find(lines[i].cents);
      if (it == by_value.end()) continue;
      for (int k : it->second) {
        const Candidate& c = recs[k];
        if (c.cleared != cleared || c.day == kNoDate) continue;
        const int after = days[i] - c.day;  // days from the record to the line
        const bool in_window = lines[i].cents < 0 && c.check ? after >= 0 && after <= kCheckWindow
                                                             : std::abs(after) <= kOtherWindow;
        if (in_window) pairs.push_back(pair_of(std::abs(after), k, i));
      }
    }
    assign(kind);
  }
  // A check number that the register has, left unmatched: the amounts differ
  // (or the check matched another line), so it is shown and matched to nothing.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (line_done[i] || lines[i].check_number.empty()) continue;
    auto it = by_number.find(lines[i].check_number);
    if (it != by_number.end()) proposals[i] = {ProposalKind::conflict, it->second.front()};
  }
  return proposals;
}

std::optional<RecordBytes> record_for_line(const StatementLine& line) {
  const int64_t cents = line.cents < 0 ? -line.cents : line.cents;
  if (!line.readable || cents > kLargestAmount) return std::nullopt;
  RecordBytes r;
  r.fill(kEmpty);
  // A check only for money out: a Number of digits subtracts in every balance.
  const bool out = line.cents < 0;
  std::string number = out ? "DM" : "DEP";
  if (out && !line.check_number.empty() && line.check_number.size() <= 5)
    number = line.check_number;
  put(r, kNumber, number);
  put(r, kMonth, std::to_string(line.date.month));
  put(r, kDay, std::to_string(line.date.day));
  put(r, kPayee, register_text(line.name, kPayee.width));
  std::string amount = std::to_string(cents / 100) + "." +
                       static_cast<char>('0' + cents % 100 / 10) +
                       static_cast<char>('0' + cents % 10);
  put(r, kAmount, amount);
  put(r, kMemo, register_text(line.memo, kMemo.width));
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

std::string capacity_error(int records, int adding) {
  if (records + adding <= kRecordCapacity) return "";
  return "the " + std::to_string(adding) + " new records do not fit: the register holds " +
         std::to_string(records) + " of " + std::to_string(kRecordCapacity) + " records";
}

ImportResult apply_import(std::span<const uint8_t> records, const Statement& statement,
                          std::span<const Proposal> proposals, std::span<const bool> accepted) {
  ImportResult result;
  result.records.assign(records.begin(), records.end());
  std::vector<int> adding;
  std::vector<int> marking;
  for (size_t i = 0; i < proposals.size() && i < statement.lines.size(); ++i) {
    if (!accepted.empty() && (i >= accepted.size() || !accepted[i])) continue;
    if (proposals[i].kind == ProposalKind::match) marking.push_back(proposals[i].record);
    if (proposals[i].kind == ProposalKind::new_record) adding.push_back(static_cast<int>(i));
  }
  const int count = static_cast<int>(records.size() / kRecordSize);
  std::vector<RecordBytes> added = records_for_lines(statement, adding);
  result.error = capacity_error(count, static_cast<int>(added.size()));
  if (!result.error.empty()) return result;
  for (int k : marking) {
    if (k < 0 || k >= count) continue;
    result.records[k * kRecordSize + kMark.offset] = 'X';
    ++result.matched;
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

ImportSummary summarize_import(const Statement& statement, std::span<const Proposal> proposals,
                               const ImportResult& result) {
  ImportSummary s;
  s.lines_read = static_cast<int>(statement.lines.size());
  for (const Proposal& p : proposals) {
    s.already_cleared += p.kind == ProposalKind::already_cleared;
    s.conflicts += p.kind == ProposalKind::conflict;
    s.outside_year += p.kind == ProposalKind::outside_year;
    s.unreadable += p.kind == ProposalKind::unreadable;
    s.duplicates += p.kind == ProposalKind::duplicate;
  }
  s.matched = result.matched;
  s.added = result.added;
  s.cleared_balance = cleared_balance_text(result.records);
  if (statement.closing_balance)
    s.difference = cents_text(*statement.closing_balance - cleared_balance_cents(result.records));
  return s;
}

std::string summary_text(const ImportSummary& s) {
  std::string out;
  auto line = [&out](std::string_view label, const std::string& value) {
    out += std::string(label) + value + "\n";
  };
  line("Lines read:       ", std::to_string(s.lines_read));
  line("Matched:          ", std::to_string(s.matched));
  line("Already cleared:  ", std::to_string(s.already_cleared));
  line("Added:            ", std::to_string(s.added));
  line("Conflicts:        ", std::to_string(s.conflicts));
  line("Outside the year: ", std::to_string(s.outside_year));
  if (s.unreadable > 0) line("Unreadable:       ", std::to_string(s.unreadable));
  if (s.duplicates > 0) line("Duplicates:       ", std::to_string(s.duplicates));
  line("Cleared balance:  ", s.cleared_balance);
  if (s.difference) line("Difference:       ", *s.difference);
  return out;
}

std::string next_year_name(std::string_view name) {
  const size_t n = name.size();
  if (n < 3 || name[n - 3] != '.' || !is_digit(static_cast<uint8_t>(name[n - 2])) ||
      !is_digit(static_cast<uint8_t>(name[n - 1])))
    return "";
  const int next = ((name[n - 2] - '0') * 10 + (name[n - 1] - '0') + 1) % 100;
  std::string s(name.substr(0, n - 2));
  s += static_cast<char>('0' + next / 10);
  s += static_cast<char>('0' + next % 10);
  return s;
}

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
  for (size_t p = 0; p + kRecordSize <= records.size(); p += kRecordSize)
    if (records[p + kMark.offset] != 'X') append(records.data() + p);
  return y;
}

}  // namespace tal
