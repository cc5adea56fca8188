// OFX 1 (SGML), OFX 2 (XML) and QFX, read with libofx. libofx gives each
// transaction's name, memo and check number; the dates and amounts are
// taken as the file writes them, from the element's own text, because
// libofx turns dates into instants in time (a date then moves by the time
// zone) and amounts into binary fractions. A scan of the text finds where
// each <STMTTRN> begins, so that messages can name its line.
#include <libofx/libofx.h>

#include <cmath>
#include <vector>

#include "statement/parse.h"
#include "statement/statement.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAL_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAL_LSAN 1
#endif
#ifdef TAL_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace tal {

using namespace statement_parse;

namespace {

// What the text says of one <STMTTRN>.
struct Scanned {
  int line = 0;
  std::string posted;  // <DTPOSTED>
  std::string amount;  // <TRNAMT>
  bool has_posted = false, has_amount = false;
};

struct Scan {
  std::vector<Scanned> transactions;
  std::optional<std::string> ledger_balance;  // <BALAMT> of <LEDGERBAL>
  bool closed = false;                        // </OFX> is there
  int lines = 1;
  int statements = 0;  // <STMTRS> and <CCSTMTRS>
};

bool tag_at(std::string_view text, size_t at, std::string_view tag) {
  if (at + tag.size() > text.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != tag[i]) return false;
  }
  return true;
}

// An element's value: the text after its tag up to the next tag or line end.
std::string value_after(std::string_view text, size_t at) {
  size_t end = text.find_first_of("<\r\n", at);
  if (end == std::string_view::npos) end = text.size();
  return std::string(trim(text.substr(at, end - at)));
}

Scan scan(std::string_view text) {
  Scan s;
  Scanned* current = nullptr;
  bool in_ledger = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++s.lines;
      continue;
    }
    if (text[i] != '<') continue;
    if (tag_at(text, i, "<STMTTRN>")) {
      s.transactions.push_back({s.lines, "", "", false, false});
      current = &s.transactions.back();
    } else if (tag_at(text, i, "</STMTTRN>") || tag_at(text, i, "</BANKTRANLIST>")) {
      current = nullptr;
    } else if (current != nullptr && tag_at(text, i, "<DTPOSTED>")) {
      current->posted = value_after(text, i + 10);
      current->has_posted = true;
    } else if (current != nullptr && tag_at(text, i, "<TRNAMT>")) {
      current->amount = value_after(text, i + 8);
      current->has_amount = true;
    } else if (tag_at(text, i, "<LEDGERBAL>")) {
      in_ledger = true;
    } else if (tag_at(text, i, "</LEDGERBAL>")) {
      in_ledger = false;
    } else if (in_ledger && tag_at(text, i, "<BALAMT>")) {
      s.ledger_balance = value_after(text, i + 8);
    } else if (tag_at(text, i, "<STMTRS>") || tag_at(text, i, "<CCSTMTRS>")) {
      ++s.statements;
    } else if (tag_at(text, i, "</OFX>")) {
      s.closed = true;
    }
  }
  return s;
}

// What libofx gives of one transaction.
struct Given {
  std::string name, memo, check_number;
};

std::string field(const char* text, int valid) {
  return valid ? std::string(text) : std::string();
}

struct Delivered {
  std::vector<Given> transactions;
  int statements = 0;
  std::optional<double> ledger_balance;
};

int on_transaction(const OfxTransactionData data, void* user) {
  static_cast<Delivered*>(user)->transactions.push_back(
      {field(data.name, data.name_valid), field(data.memo, data.memo_valid),
       field(data.check_number, data.check_number_valid)});
  return 0;
}

int on_statement(const OfxStatementData data, void* user) {
  auto* d = static_cast<Delivered*>(user);
  ++d->statements;
  if (data.ledger_balance_valid) d->ledger_balance = data.ledger_balance;
  return 0;
}

// libofx, quiet; what it leaks on malformed files is not ours to report.
int run_libofx(const std::string& path, Delivered& delivered) {
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = 0;
  ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = 0;
  ofx_WARNING_msg = ofx_ERROR_msg = 0;
#ifdef TAL_LSAN
  __lsan_disable();
#endif
  LibofxContextPtr context = libofx_get_new_context();
  ofx_set_transaction_cb(context, on_transaction, &delivered);
  ofx_set_statement_cb(context, on_statement, &delivered);
  int result = libofx_proc_file(context, path.c_str(), OFX);
  libofx_free_context(context);
#ifdef TAL_LSAN
  __lsan_enable();
#endif
  return result;
}

}  // namespace

StatementRead read_ofx(const std::string& path, std::string_view bytes, std::string_view name) {
  const std::string where(name);
  const Scan s = scan(bytes);
  if (!s.closed)
    return {std::nullopt, at_line(where, s.lines) + "the file ends before </OFX> (cut short?)"};
  if (s.statements > 1)
    return {std::nullopt, where + ": the file holds the statements of more than one account"};
  if (s.transactions.empty())
    return {std::nullopt, where + ": the statement has no transactions (<STMTTRN>)"};
  Delivered d;
  const int result = run_libofx(path, d);
  if (result != 0 && d.transactions.empty())
    return {std::nullopt, where + ": <OFX>: libofx cannot read the statement"};
  if (d.transactions.size() != s.transactions.size()) {
    const size_t n = std::min(d.transactions.size(), s.transactions.size());
    const int line = n < s.transactions.size() ? s.transactions[n].line : s.lines;
    return {std::nullopt, at_line(where, line) + "<STMTTRN>: libofx read " +
                              std::to_string(d.transactions.size()) + " of the " +
                              std::to_string(s.transactions.size()) + " transactions"};
  }

  Statement st;
  const std::string_view head = trim(bytes.substr(0, 64));
  st.format = head.starts_with("<?") ? StatementFormat::ofx2 : StatementFormat::ofx1;
  for (size_t k = 0; k < s.transactions.size(); ++k) {
    const Scanned& t = s.transactions[k];
    const Given& x = d.transactions[k];
    StatementLine l;
    l.line = t.line;
    l.name = x.name;
    l.memo = x.memo;
    l.check_number = check_digits(x.check_number);
    // The date part of the date and time, as written.
    auto raw = split_date(std::string_view(t.posted).substr(0, 8));
    auto date = raw ? make_date(*raw, DateOrder::ymd) : std::nullopt;
    auto cents = parse_amount(t.amount);
    if (!t.has_posted) {
      l.readable = false;
      l.problem = "<STMTTRN> has no <DTPOSTED>";
    } else if (!date) {
      l.readable = false;
      l.problem = "<DTPOSTED> \"" + t.posted + "\" is no date";
    } else if (!t.has_amount) {
      l.readable = false;
      l.problem = "<STMTTRN> has no <TRNAMT>";
    } else if (!cents) {
      l.readable = false;
      l.problem = "<TRNAMT> \"" + t.amount + "\" is no amount";
    } else {
      l.date = *date;
      l.cents = *cents;
    }
    check_amount_fits(l);
    st.lines.push_back(std::move(l));
  }
  if (s.ledger_balance) {
    st.closing_balance = parse_amount(*s.ledger_balance);
  } else if (d.ledger_balance && std::fabs(*d.ledger_balance) < 1e13) {
    st.closing_balance = std::llround(*d.ledger_balance * 100);
  }
  return finish_statement(std::move(st), name);
}

}  // namespace tal
