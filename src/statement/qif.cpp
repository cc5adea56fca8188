// QIF: a header line "!Type:Bank", then entries of one line per field, each
// line a code letter and its value (D date, T amount, N number, P payee,
// M memo), each entry ended by a line "^".
#include <vector>

#include "register/text.h"
#include "statement/parse.h"
#include "statement/statement.h"

namespace tal {

using namespace statement_parse;

namespace {

// One entry as raw text, kept until the whole file is read because the order of a date's parts can
// depend on the other entries' dates. A code that comes again in the same entry replaces the
// earlier value, except U.
struct Entry {
  int line = 0;
  std::string date, amount, number, payee, memo;
  // The has_ flags tell a missing field from one that is there but empty or invalid, so that the
  // two get different messages. `ended` stays false only for an entry the file stops inside.
  bool has_date = false, has_amount = false, ended = false;
};

}  // namespace

// Works in two passes: the first collects the entries as text, the second turns them into lines
// once choose_order has seen all their dates. A fault of the file's structure returns an error at
// once, while a fault in one entry only makes its line unreadable.
StatementRead read_qif(std::string_view bytes, std::string_view name,
                       const StatementOptions& options) {
  std::vector<Entry> entries;
  Entry current;
  bool open = false;  // an entry has begun
  bool header = false;
  bool in_account = false;  // an "!Account" block, up to its "^"
  int line_no = 0;
  size_t at = 0;
  // A UTF-8 byte order mark before the header.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    // After a last line without '\n' this is one past the size, which ends the loop.
    at = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trim(line).empty()) continue;
    if (line.front() == '!') {
      std::string u = ascii_upper(trim(line));
      if (u.starts_with("!TYPE:")) {
        if (open)
          return {std::nullopt, at_line(name, line_no) + "a new account type inside an entry"};
        // A second header is accepted as long as no entry has been collected.
        if (!entries.empty())
          return {std::nullopt,
                  at_line(name, line_no) + "the file holds the entries of more than one account"};
        std::string type = u.substr(6);
        if (type == "CCARD")
          return {std::nullopt, at_line(name, line_no) +
                                    "a credit card statement (!Type:CCard); tal imports "
                                    "checking account statements"};
        if (type != "BANK" && type != "CASH" && type != "OTH A" && type != "OTH L")
          return {std::nullopt,
                  at_line(name, line_no) + "\"" + std::string(trim(line)) + "\" is no account"};
        header = true;
        in_account = false;
      } else if (u == "!ACCOUNT") {
        in_account = true;
      }
      continue;  // !Option and !Clear lines, and the headers
    }
    if (in_account) {
      // The account's name and type, not entries.
      if (line.front() == '^') in_account = false;
      continue;
    }
    if (!header) return {std::nullopt, at_line(name, line_no) + "no \"!Type:\" header before it"};
    // Any line outside an account block opens an entry, even a lone "^", which then becomes an
    // unreadable line without a date.
    if (!open) {
      current = Entry{};
      current.line = line_no;
      open = true;
    }
    const char code = line.front();
    std::string_view value = trim(line.substr(1));
    switch (code) {
      case 'D':
        current.date = value;
        current.has_date = true;
        break;
      case 'T':
      case 'U':
        // T wins over U in either order: U5 then T6 gives 6, and T6 then U5 stays 6.
        if (code == 'T' || !current.has_amount) current.amount = value;
        current.has_amount = true;
        break;
      case 'N':
        current.number = value;
        break;
      case 'P':
        current.payee = value;
        break;
      case 'M':
        current.memo = value;
        break;
      case '^':
        current.ended = true;
        entries.push_back(current);
        open = false;
        break;
      default:
        break;  // category, address, cleared status, splits
    }
  }
  if (open) entries.push_back(current);  // cut short: shown as unreadable
  if (!header) return {std::nullopt, std::string(name) + ": not a QIF file (no \"!Type:\" line)"};
  if (entries.empty()) return {std::nullopt, std::string(name) + ": the statement has no entries"};

  std::vector<RawDate> raws;
  for (const Entry& e : entries) {
    // Quicken writes 1/ 5'26 for 1/5/2026.
    std::string d = e.date;
    // With the erase below, "1/ 5'26" becomes "1/5/26". The second pass must change the text in
    // the same way, so that the order chosen here fits the dates read there.
    for (char& c : d)
      if (c == '\'') c = '/';
    std::erase(d, ' ');
    // A date that cannot be split has no say in the order; its own line reports it later.
    if (auto r = split_date(d)) raws.push_back(*r);
  }
  OrderChoice order = choose_order(raws, options.date_order);
  if (!order.error.empty()) return {std::nullopt, std::string(name) + ": " + order.error};

  Statement s;
  s.format = StatementFormat::qif;
  s.date_order = order.order;
  for (const Entry& e : entries) {
    StatementLine l;
    l.line = e.line;
    l.check_number = check_digits(e.number);
    l.name = e.payee;
    l.memo = e.memo;
    std::string d = e.date;
    for (char& c : d)
      if (c == '\'') c = '/';
    std::erase(d, ' ');
    auto raw = split_date(d);
    // Text that is no date and a day not in the calendar both end as nullopt, so they share one
    // message.
    auto date = raw ? make_date(*raw, order.order) : std::nullopt;
    auto cents = parse_amount(e.amount);
    // Tested first, so a cut-off entry is unreadable even when its date and amount parse: its last
    // value may be incomplete.
    if (!e.ended) {
      l.readable = false;
      l.problem = "the entry has no closing \"^\" (the file may be cut short)";
    } else {
      line_from_raw(l, {e.has_date, date, e.has_amount, cents, "the entry has no date",
                        quoted(e.date) + " is no date", "the entry has no amount",
                        quoted(e.amount) + " is no amount"});
    }
    s.lines.push_back(std::move(l));
  }
  return finish_statement(std::move(s), name);
}

}  // namespace tal
