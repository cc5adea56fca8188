/*
 * Links registers to bank accounts and words the messages that say a statement may belong to
 * another one. The file's text goes through parse_accounts into a list, find_account picks the
 * entry that other_account_error compares with a statement, and remember_account gives a changed
 * list for format_accounts to write. The functions share no state and return new values.
 * format_accounts checks nothing, so a new entry has to pass writable_account first, or its line
 * may not read back.
 */
#include "import/accounts.h"

#include <algorithm>

#include "register/dates.h"

namespace tal {

namespace {

constexpr char kSeparator = '\t';
constexpr size_t kAccountTail = 4;  // characters of the ACCTID shown

bool control(char c) {
  // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20, so
  // without the cast the letters of a UTF-8 path would be refused.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

bool clean(std::string_view s) {
  return std::none_of(s.begin(), s.end(), control);
}

// The identifier as a message shows it: control characters as "?".
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s) out += control(c) ? '?' : c;
  return out;
}

// "...1234": the last four characters, as a bank names an account.
std::string tail(std::string_view account_id) {
  if (account_id.size() <= kAccountTail) return shown(account_id);
  return "..." + shown(account_id.substr(account_id.size() - kAccountTail));
}

// A sort key within one year, not a count of days: 32 is more than any day of a month, so dividing
// gives both parts back. March 5 is 3 * 32 + 5 = 101; 101 / 32 is 3 and 101 % 32 is 5.
int day_number(int month, int day) {
  return month * 32 + day;
}

}  // namespace

std::vector<KnownAccount> parse_accounts(std::string_view text) {
  std::vector<KnownAccount> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end takes the whole rest; npos + 1 would wrap to 0, remove
    // nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const size_t a = line.find(kSeparator);
    const size_t b = a == std::string_view::npos ? a : line.find(kSeparator, a + 1);
    if (b == std::string_view::npos) continue;
    // The path is all that follows the second tab; a third tab stays in it and makes
    // writable_account refuse the line, as does a carriage return before the line end.
    KnownAccount k{std::string(line.substr(b + 1)), std::string(line.substr(0, a)),
                   std::string(line.substr(a + 1, b - a - 1))};
    if (writable_account(k)) out.push_back(std::move(k));
  }
  return out;
}

std::string format_accounts(std::span<const KnownAccount> accounts) {
  std::string text;
  for (const KnownAccount& k : accounts)
    text += k.bank_id + kSeparator + k.account_id + kSeparator + k.path + '\n';
  return text;
}

std::optional<KnownAccount> find_account(std::span<const KnownAccount> accounts,
                                         std::string_view path) {
  for (const KnownAccount& k : accounts)
    if (k.path == path) return k;
  return std::nullopt;
}

std::vector<KnownAccount> remember_account(std::span<const KnownAccount> accounts,
                                           const KnownAccount& account) {
  std::vector<KnownAccount> out(accounts.begin(), accounts.end());
  // With a path listed twice the first entry is replaced, the same one that find_account returns.
  auto it = std::find_if(out.begin(), out.end(),
                         [&](const KnownAccount& k) { return k.path == account.path; });
  if (it == out.end()) {
    out.push_back(account);
  } else {
    *it = account;
  }
  return out;
}

bool writable_account(const KnownAccount& account) {
  // An empty bank_id passes: its line begins with the tab and reads back as empty.
  return !account.path.empty() && !account.account_id.empty() && clean(account.path) &&
         clean(account.bank_id) && clean(account.account_id);
}

std::string account_text(const Statement& statement) {
  const StatementAccount& a = statement.account;
  std::string s = shown(a.type);
  if (!a.account_id.empty()) s += (s.empty() ? "" : " ") + tail(a.account_id);
  if (!statement.currency.empty()) s += (s.empty() ? "" : " ") + shown(statement.currency);
  return s;
}

std::string other_account_error(const Statement& statement,
                                const std::optional<KnownAccount>& known,
                                std::string_view register_name) {
  const StatementAccount& a = statement.account;
  if (!known || a.account_id.empty()) return {};
  if (a.bank_id == known->bank_id && a.account_id == known->account_id) return {};
  auto named = [](std::string_view bank, std::string_view account) {
    return "account " + tail(account) + " at bank " + (bank.empty() ? "?" : shown(bank));
  };
  return "the statement is of " + named(a.bank_id, a.account_id) + ", " +
         std::string(register_name) + " of " + named(known->bank_id, known->account_id) +
         "; --new-account takes it";
}

std::string no_match_warning(const Statement& statement, std::span<const Proposal> proposals,
                             std::span<const uint8_t> records, int year) {
  if (statement.sign_may_be_missing)
    return "every line is money in: a sign may be missing (--csv-columns sign=N)";
  if (statement.format == StatementFormat::ofx1 || statement.format == StatementFormat::ofx2)
    return {};
  for (const Proposal& p : proposals)
    if (p.kind == ProposalKind::match || p.kind == ProposalKind::already_cleared ||
        p.kind == ProposalKind::close_match || p.kind == ProposalKind::conflict ||
        p.kind == ProposalKind::possible_match)
      return {};
  // The statement's period within the register's year.
  int from = 0, to = 0;
  // Zero can stand for no line yet, since January 1 is already 33.
  for (const StatementLine& line : statement.lines) {
    if (!line.readable || line.date.year != year) continue;
    const int d = day_number(line.date.month, line.date.day);
    if (from == 0 || d < from) from = d;
    to = std::max(to, d);
  }
  if (from == 0) return {};
  int inside = 0;
  for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
    const auto date = record_date(records.data() + at, year);
    if (!date) continue;
    const int d = day_number(date->month, date->day);
    // Both ends count: for 3/5 to 4/2 the keys run from 101 to 130, and a record of 3/31 has 127.
    inside += d >= from && d <= to;
  }
  // With no record in the period, a statement of only new lines is to be expected.
  if (inside == 0) return {};
  auto md = [](int d) { return std::to_string(d / 32) + "/" + std::to_string(d % 32); };
  return "no line matches the " + std::to_string(inside) + (inside == 1 ? " record" : " records") +
         " of " + md(from) + "-" + md(to) + ": another account's statement?";
}

}  // namespace tal
