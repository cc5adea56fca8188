/*
 * Keeps a text memory of the bank statements taken into a register and checks it against the
 * register's 69-byte records. A statement is reduced to its period, balances, line count and two
 * lists of record fingerprints: those it cleared, and those it showed that were marked already.
 * Nothing ties a fingerprint to a position, so the later questions (what was cleared as of a date,
 * whether a statement agrees, which one lost a record) are answered by hashing the current records
 * again and looking the hashes up. Formatting and parsing mirror each other, so a change to one
 * needs the same change in the other.
 */
#include "import/memory.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_map>

#include "amounts/balances.h"
#include "register/dates.h"
#include "register/record.h"

namespace tal {

namespace {

constexpr std::string_view kHeader = "tal statements 1";
constexpr char kTab = '\t';
constexpr std::string_view kUnknown = "-";  // a balance the statement did not give

// FNV-1a, 64 bits.
constexpr uint64_t kFnvBasis = 14695981039346656037ull;
// Fingerprints are stored as text and compared with hashes computed afresh, so another basis or
// prime would leave every remembered record unrecognised.
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Splits at each tab and keeps empty fields, so "a", tab, tab, "b" gives three. The result has at
// least one field even for an empty line, which is why the parser may read f[0] unchecked. The
// fields are views into the line and live only as long as its text.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const size_t tab = line.find(kTab);
    out.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return out;
    line.remove_prefix(tab + 1);
  }
}

// The cast to unsigned matters: where char is signed, bytes from 80h up would be negative, fall
// below 20h and make accented text fail.
bool clean(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

template <typename T>
bool number_of(std::string_view s, T& out, int base = 10) {
  // Digits only: from_chars would take a sign.
  if (s.empty() || s.front() == '-') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // Both tests are needed: from_chars stops at the first character it can't use and still reports
  // success, so "12x" is refused only because the end was not reached.
  return ec == std::errc() && end == s.data() + s.size();
}

// "2026-10-31".
std::optional<StatementDate> date_of(std::string_view s) {
  StatementDate d;
  // The fixed length and dash positions come first, so the substr calls below stay in range;
  // "2026-1-31" fails here.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (!number_of(s.substr(0, 4), d.year) || !number_of(s.substr(5, 2), d.month) ||
      !number_of(s.substr(8, 2), d.day))
    return std::nullopt;
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::string date_text(const StatementDate& d) {
  std::string s = std::to_string(d.year);
  // Pads the year to four digits, since date_of() accepts exactly ten characters: 987 becomes
  // "0987".
  s.insert(0, s.size() < 4 ? 4 - s.size() : 0, '0');
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return s + "-" + two(d.month) + "-" + two(d.day);
}

// "-17.25" as cents; "-" as none.
bool balance_of(std::string_view s, std::optional<int64_t>& out) {
  if (s == kUnknown) {
    out.reset();
    return true;
  }
  // The sign is taken off first and applied to the finished sum, so "-0.50" is -50 cents; a sign
  // read with the whole part would vanish in the zero.
  const bool negative = s.starts_with('-');
  if (negative) s.remove_prefix(1);
  const size_t point = s.find('.');
  // Exactly two digits must follow the point: for "17.25" the size is 5 and the point at 2, which
  // leaves 3. The limit on the whole part below keeps the multiplication by 100 far inside 64
  // bits.
  if (point == std::string_view::npos || s.size() - point != 3) return false;
  int64_t whole = 0, cents = 0;
  if (!number_of(s.substr(0, point), whole) || !number_of(s.substr(point + 1), cents) ||
      whole > 99999999999)
    return false;
  out = (whole * 100 + cents) * (negative ? -1 : 1);
  return true;
}

// What cents_text() writes must stay readable for balance_of(): a point, two decimals and no
// grouping of thousands.
std::string balance_text(const std::optional<int64_t>& b) {
  return b ? cents_text(*b) : std::string(kUnknown);
}

// Fills from the lowest digit backwards and keeps leading zeros, because fingerprints_of() accepts
// only 16 digits: 255 is written as fourteen zeros and "ff".
std::string hex(uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
  return s;
}

// Appends as it reads, so on failure `out` keeps the values before the bad one; the parser then
// drops the whole memory.
bool fingerprints_of(std::span<const std::string_view> fields, std::vector<uint64_t>& out) {
  for (std::string_view f : fields) {
    uint64_t v = 0;
    if (f.size() != 16 || !number_of(f, v, 16)) return false;
    out.push_back(v);
  }
  return true;
}

void for_each_record(std::span<const uint8_t> records, auto&& f) {
  // Bytes at the end too few for a whole record are passed over.
  for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) f(records.data() + at);
}

bool cleared(const uint8_t* record) {
  return record[kMark.offset] == 'X';
}

// For each record a statement took, the earliest end of those that took it.
std::unordered_map<uint64_t, int> first_ends(const StatementMemory& memory) {
  std::unordered_map<uint64_t, int> ends;
  for (const RememberedStatement& s : memory.statements) {
    const int end = date_key(s.period.to);
    for (const auto* list : {&s.cleared, &s.shown})
      for (uint64_t f : *list) {
        // emplace() leaves an entry that exists untouched, so the smaller end is then kept by
        // hand. A record listed by statements ending 20260228 and 20260131 gets 20260131,
        // whichever comes first in the memory.
        auto [it, added] = ends.emplace(f, end);
        if (!added) it->second = std::min(it->second, end);
      }
  }
  return ends;
}

// A statement without a closing balance never agrees; callers that must tell that case from a
// difference test `closing` first.
bool agrees(const RememberedStatement& s, const StatementMemory& memory,
            std::span<const uint8_t> records) {
  return s.closing && *s.closing == cleared_as_of(records, memory, date_key(s.period.to));
}

// Quotes only where needed and doubles inner quotes: a "b" becomes "a ""b""".
std::string csv_field(std::string_view s) {
  if (s.find_first_of(",\"\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string account_of(const RememberedStatement& s) {
  if (s.account_id.empty()) return "";
  return s.bank_id + " " + s.account_id;
}

}  // namespace

// Hashes every byte, the mark included, so a record gets a new fingerprint when it is marked "X"
// or edited in any way, and two records with the same bytes share one. The empty byte is hashed in
// its file form, so a record gives the same value whichever of the two forms its empty positions
// have.
uint64_t record_fingerprint(const uint8_t* record) {
  uint64_t h = kFnvBasis;
  for (int i = 0; i < kRecordSize; ++i) {
    const uint8_t b = record[i] == kEmpty ? kFileEmpty : record[i];
    h = (h ^ b) * kFnvPrime;
  }
  return h;
}

// 2026-10-31 gives 20261031. Keys sort as the dates do, but their differences are not days.
int date_key(const StatementDate& date) {
  return date.year * 10000 + date.month * 100 + date.day;
}

std::optional<StatementPeriod> statement_period(const Statement& statement) {
  std::optional<StatementDate> first, last;
  for (const StatementLine& l : statement.lines) {
    // Unreadable and pending lines must not stretch the period.
    if (!l.readable || l.pending) continue;
    if (!first || date_key(l.date) < date_key(*first)) first = l.date;
    if (!last || date_key(l.date) > date_key(*last)) last = l.date;
  }
  // Each end falls back by itself: a statement that gives only its start takes its end from the
  // latest line. With no date for either end there is no period.
  const std::optional<StatementDate> from = statement.period_start ? statement.period_start : first;
  const std::optional<StatementDate> to = statement.period_end ? statement.period_end : last;
  if (!from || !to) return std::nullopt;
  return StatementPeriod{*from, *to};
}

StatementMemoryRead parse_statement_memory(std::string_view text) {
  StatementMemoryRead out;
  int number = 0;
  auto fail = [&](std::string_view why) {
    // Clears what was read so far, so a caller gets either the whole memory or none of it, with
    // the problem and its line.
    out.memory = {};
    out.problem = "line " + std::to_string(number) + ": " + std::string(why);
    return out;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every line, the last too, must end in a newline; this is how a file cut off in its last line
    // is noticed.
    if (end == std::string_view::npos) {
      ++number;
      return fail("the last line has no end");
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++number;
    if (number == 1) {
      if (line != kHeader) return fail("not a memory of statements");
      continue;
    }
    const std::vector<std::string_view> f = fields_of(line);
    StatementMemory& m = out.memory;
    if (f[0] == "account") {
      if (f.size() != 3 || f[2].empty() || !clean(f[1]) || !clean(f[2]))
        return fail("an account is BANKID and ACCTID");
      m.bank_id = f[1];
      m.account_id = f[2];
    } else if (f[0] == "statement") {
      RememberedStatement s;
      std::optional<StatementDate> from, to;
      // The order of the tests counts: the field count guards the indexes, and both dates must be
      // set before they are dereferenced and compared.
      if (f.size() != 8 || !(from = date_of(f[1])) || !(to = date_of(f[2])) ||
          date_key(*from) > date_key(*to) || !balance_of(f[3], s.beginning) ||
          !balance_of(f[4], s.closing) || !number_of(f[5], s.lines) || s.lines < 0 ||
          !clean(f[6]) || !clean(f[7]))
        return fail("a statement is FROM, TO, BEGINNING, CLOSING, LINES, BANKID, ACCTID");
      s.period = {*from, *to};
      s.bank_id = f[6];
      s.account_id = f[7];
      m.statements.push_back(std::move(s));
    } else if (f[0] == "cleared" || f[0] == "shown") {
      if (m.statements.empty()) return fail("records before any statement");
      // Fingerprints belong to the statement line above them, so the order of lines carries
      // meaning. Repeated lines add to the same list.
      RememberedStatement& s = m.statements.back();
      if (!fingerprints_of(std::span(f).subspan(1), f[0] == "cleared" ? s.cleared : s.shown))
        return fail("a record is 16 hexadecimal digits");
    } else {
      return fail("unknown line");
    }
  }
  if (number == 0) return fail("empty");
  return out;
}

// Writes the ids as they are, with no escaping, so they must hold no tab or control character, or
// parsing will refuse the text. An account without an id and empty lists get no line.
std::string format_statement_memory(const StatementMemory& memory) {
  std::string out(kHeader);
  out += '\n';
  if (!memory.account_id.empty())
    out += "account\t" + memory.bank_id + kTab + memory.account_id + '\n';
  auto records = [&out](std::string_view word, const std::vector<uint64_t>& list) {
    if (list.empty()) return;
    out += word;
    for (uint64_t f : list) out += kTab + hex(f);
    out += '\n';
  };
  for (const RememberedStatement& s : memory.statements) {
    out += "statement\t" + date_text(s.period.from) + kTab + date_text(s.period.to) + kTab +
           balance_text(s.beginning) + kTab + balance_text(s.closing) + kTab +
           std::to_string(s.lines) + kTab + s.bank_id + kTab + s.account_id + '\n';
    records("cleared", s.cleared);
    records("shown", s.shown);
  }
  return out;
}

// Sums the records marked "X", less those first taken by a statement ending after `to`. A record
// first taken by the statement ending 20260228 is left out as of 20260131 and counted as of
// 20260228. A marked record that no statement lists counts at any date.
int64_t cleared_as_of(std::span<const uint8_t> records, const StatementMemory& memory, int to) {
  const std::unordered_map<uint64_t, int> ends = first_ends(memory);
  int64_t total = 0;
  for_each_record(records, [&](const uint8_t* r) {
    if (!cleared(r)) return;
    if (!ends.empty()) {
      const auto it = ends.find(record_fingerprint(r));
      if (it != ends.end() && it->second > to) return;
    }
    total += signed_cents(r);
  });
  return total;
}

int64_t cleared_before(std::span<const uint8_t> records, const StatementMemory& memory,
                       const StatementPeriod& period, std::span<const Proposal> proposals) {
  const std::unordered_map<uint64_t, int> ends = first_ends(memory);
  std::vector<bool> its(records.size() / kRecordSize, false);
  for (const Proposal& p : proposals)
    if (p.kind == ProposalKind::already_cleared && p.record >= 0 &&
        static_cast<size_t>(p.record) < its.size())
      its[static_cast<size_t>(p.record)] = true;
  const int from = date_key(period.from);
  int64_t total = 0;
  size_t index = 0;
  for_each_record(records, [&](const uint8_t* r) {
    if (!cleared(r) || its[index++]) return;
    // The comparison is strict: for a period from 20260201, a record first taken by a statement
    // ending 20260131 counts, and one ending 20260201 does not. Marked records no statement lists
    // count as earlier.
    const auto it = ends.find(record_fingerprint(r));
    if (it == ends.end() || it->second < from) total += signed_cents(r);
  });
  return total;
}

RememberedStatement remember_statement(const Statement& statement,
                                       std::span<const Proposal> proposals,
                                       std::span<const bool> taken, std::span<const uint8_t> before,
                                       std::span<const uint8_t> after) {
  RememberedStatement s;
  if (std::optional<StatementPeriod> p = statement_period(statement)) s.period = *p;
  s.bank_id = statement.account.bank_id;
  s.account_id = statement.account.account_id;
  s.beginning = statement.beginning_balance;
  s.closing = statement.closing_balance;
  s.lines = static_cast<int>(statement.lines.size());
  // Records are only added behind the old ones, so whatever lies past this count in `after` is
  // new. The min() below keeps subspan() in range should `after` be the shorter.
  const size_t old_records = before.size() / kRecordSize;
  for (size_t i = 0; i < proposals.size(); ++i) {
    const Proposal& p = proposals[i];
    // For a record of -1 this product wraps around, which is defined for size_t; the next line
    // discards it before use.
    const auto at = static_cast<size_t>(p.record) * kRecordSize;
    if (p.record < 0 || at + kRecordSize > after.size()) continue;
    // The fingerprint must come from `after`: marking changes the bytes, so one taken from
    // `before` would not be found in the register later.
    const uint8_t* r = after.data() + at;
    if (p.kind == ProposalKind::already_cleared) {
      s.shown.push_back(record_fingerprint(r));
    } else if ((p.kind == ProposalKind::match || p.kind == ProposalKind::close_match) &&
               (taken.empty() || (i < taken.size() && taken[i])) && cleared(r)) {
      s.cleared.push_back(record_fingerprint(r));
    }
  }
  // The records added, behind the old ones.
  for_each_record(after.subspan(std::min(after.size(), old_records * kRecordSize)),
                  [&](const uint8_t* r) { s.cleared.push_back(record_fingerprint(r)); });
  return s;
}

// One surviving record from the cleared list is enough. A statement that cleared nothing counts as
// still taken, whatever its shown list holds.
bool still_taken(const RememberedStatement& s, std::span<const uint8_t> records) {
  if (s.cleared.empty()) return true;
  bool found = false;
  for_each_record(records, [&](const uint8_t* r) {
    if (!found)
      found =
          std::find(s.cleared.begin(), s.cleared.end(), record_fingerprint(r)) != s.cleared.end();
  });
  return found;
}

std::vector<uint64_t> standing_records(std::span<const uint8_t> records,
                                       const StatementMemory& memory) {
  std::vector<uint64_t> out;
  if (memory.statements.empty()) return out;
  const std::unordered_map<uint64_t, int> ends = first_ends(memory);
  for_each_record(records, [&](const uint8_t* r) {
    const uint64_t f = record_fingerprint(r);
    if (ends.contains(f)) out.push_back(f);
  });
  // statement_left() needs sorted input for its set_difference. Equal fingerprints are kept, one
  // for each record.
  std::sort(out.begin(), out.end());
  return out;
}

// Takes two results of standing_records(), from before and after a change. Copies are counted: 5,
// 5, 9 against 5, 9 leaves one 5 gone. An edited record counts as gone too, since its fingerprint
// changed. Returns the earliest-ending statement that lists a lost record, as a pointer into
// `memory`, or null when none was lost.
const RememberedStatement* statement_left(std::span<const uint64_t> before,
                                          std::span<const uint64_t> after,
                                          const StatementMemory& memory) {
  std::vector<uint64_t> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  if (gone.empty()) return nullptr;
  const RememberedStatement* first = nullptr;
  for (const RememberedStatement& s : memory.statements)
    for (const auto* list : {&s.cleared, &s.shown})
      for (uint64_t f : *list)
        if (std::binary_search(gone.begin(), gone.end(), f) &&
            (first == nullptr || date_key(s.period.to) < date_key(first->period.to)))
          first = &s;
  return first;
}

// Picks the latest-ending statement that has a closing balance; on equal ends the one later in the
// memory wins. The pointer returned is into `memory` and lasts only while its statements stay
// unchanged.
StatementStanding last_standing(std::span<const uint8_t> records, const StatementMemory& memory) {
  StatementStanding out;
  for (const RememberedStatement& s : memory.statements)
    if (s.closing &&
        (out.statement == nullptr || date_key(s.period.to) >= date_key(out.statement->period.to)))
      out.statement = &s;
  if (out.statement == nullptr) return out;
  const RememberedStatement& s = *out.statement;
  // Positive when the bank has more than the register: closing 1725 against 1500 cleared gives 225
  // cents.
  out.difference = *s.closing - cleared_as_of(records, memory, date_key(s.period.to));
  std::vector<uint64_t> present;
  for_each_record(records, [&](const uint8_t* r) { present.push_back(record_fingerprint(r)); });
  std::sort(present.begin(), present.end());
  for (const auto* list : {&s.cleared, &s.shown})
    for (uint64_t f : *list) out.gone += !std::binary_search(present.begin(), present.end(), f);
  return out;
}

std::string year_end_gaps(std::span<const uint8_t> records, const StatementMemory& memory,
                          int year) {
  // A register whose statements are not imported carries its open records.
  if (memory.statements.empty()) return "";
  // A statement that ends after Christmas Eve is December's.
  const int late = date_key({year, 12, 24});
  // Strictly later than the 24th: for 2026, an end of 20261224 is not enough, while 20261225 or
  // 20270105 is.
  const bool in =
      std::any_of(memory.statements.begin(), memory.statements.end(),
                  [&](const RememberedStatement& s) { return date_key(s.period.to) > late; });
  int open = 0;
  for_each_record(records, [&](const uint8_t* r) {
    const auto d = record_date(r, year);
    // Adds 0 or 1. A record for which record_date() gives no date is not counted.
    open += d && d->month == 12 && !cleared(r);
  });
  std::string out;
  if (!in) out = "no statement remembered reaches past 12/24";
  if (open > 0)
    out += (out.empty() ? "" : "; ") + std::to_string(open) +
           (open == 1 ? " December record is" : " December records are") + " not cleared";
  return out;
}

// Unlike last_standing(), this also considers statements without a closing balance. Ties go to the
// later in the memory, and an empty memory gives null.
const RememberedStatement* last_statement(const StatementMemory& memory) {
  const RememberedStatement* last = nullptr;
  for (const RememberedStatement& s : memory.statements)
    if (last == nullptr || date_key(s.period.to) >= date_key(last->period.to)) last = &s;
  return last;
}

std::string period_text(const StatementPeriod& p) {
  auto md = [](const StatementDate& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day);
  };
  return md(p.from) + "-" + md(p.to);
}

std::string statements_text(const StatementMemory& memory, std::span<const uint8_t> records) {
  std::string out;
  for (const RememberedStatement& s : memory.statements) {
    std::string line = date_text(s.period.from) + " to " + date_text(s.period.to);
    if (const std::string a = account_of(s); !a.empty()) line += "  account " + a;
    line += "  begins " + (s.beginning ? cents_text(*s.beginning) : std::string("?"));
    line += "  closes " + (s.closing ? cents_text(*s.closing) : std::string("?"));
    line += "  lines " + std::to_string(s.lines);
    // This test must stay first: the branches after it dereference `closing`.
    if (!s.closing) {
      line += "  no closing balance";
    } else if (agrees(s, memory, records)) {
      line += "  agrees";
    } else {
      line += "  differs by " +
              cents_text(*s.closing - cleared_as_of(records, memory, date_key(s.period.to)));
    }
    out += line + "\n";
  }
  return out;
}

std::string statements_csv(const StatementMemory& memory, std::span<const uint8_t> records) {
  std::string out = "From,To,Account,Beginning,Closing,Lines,Cleared,Agrees\n";
  for (const RememberedStatement& s : memory.statements) {
    // Computed even without a closing balance, so Cleared is filled in every row, while Closing
    // and Agrees stay blank when the bank gave none.
    const int64_t as_of = cleared_as_of(records, memory, date_key(s.period.to));
    out += date_text(s.period.from) + "," + date_text(s.period.to) + "," +
           csv_field(account_of(s)) + "," + (s.beginning ? cents_text(*s.beginning) : "") + "," +
           (s.closing ? cents_text(*s.closing) : "") + "," + std::to_string(s.lines) + "," +
           cents_text(as_of) + "," +
           (!s.closing                   ? ""
            : agrees(s, memory, records) ? "yes"
                                         : "no") +
           "\n";
  }
  return out;
}

}  // namespace tal
