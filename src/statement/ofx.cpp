// OFX 1 (SGML), OFX 2 (XML) and QFX: one element stream, read by expat; the
// SGML is first written as XML of the same lines (ofx_sgml.h). Each value
// is the element's text as the file writes it: a date is the date part of
// DTPOSTED whatever time and zone follow, an amount its digits. Nothing
// but the bytes is read: no document type, no entity from outside.
#include <expat.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "statement/ofx_sgml.h"
#include "statement/parse.h"
#include "statement/statement.h"

namespace tal {

using namespace statement_parse;

namespace {

// The elements the reader knows; every other is Tag::other.
enum class Tag : uint8_t {
  other,
  // Aggregates: a leaf is read as part of the nearest of these around it.
  ofx,
  stmtrs,
  ccstmtrs,
  invstmtrs,
  bankacctfrom,
  stmttrn,
  payee,
  ledgerbal,
  // Leaves.
  curdef,
  bankid,
  acctid,
  accttype,
  dtposted,
  trnamt,
  fitid,
  checknum,
  name,
  memo,
  balamt,
};

constexpr bool is_aggregate(Tag t) {
  return t >= Tag::ofx && t <= Tag::ledgerbal;
}

struct TagName {
  std::string_view name;
  Tag tag;
};

constexpr TagName kTags[] = {
    {"OFX", Tag::ofx},                    // the root
    {"STMTRS", Tag::stmtrs},              // a bank account's statement
    {"CCSTMTRS", Tag::ccstmtrs},          // a credit card's statement: refused
    {"INVSTMTRS", Tag::invstmtrs},        // an investment account's statement: refused
    {"BANKACCTFROM", Tag::bankacctfrom},  // the account of the statement
    {"STMTTRN", Tag::stmttrn},            // one transaction
    {"PAYEE", Tag::payee},                // the payee's name and address, for one without NAME
    {"LEDGERBAL", Tag::ledgerbal},        // the balance at the statement's end
    {"CURDEF", Tag::curdef},              // the statement's currency
    {"BANKID", Tag::bankid},              // the bank's routing number
    {"ACCTID", Tag::acctid},              // the account number
    {"ACCTTYPE", Tag::accttype},          // CHECKING, SAVINGS, MONEYMRKT, CREDITLINE, CD
    {"DTPOSTED", Tag::dtposted},          // the day the bank posted it
    {"TRNAMT", Tag::trnamt},              // signed amount: money in is positive
    {"FITID", Tag::fitid},                // the bank's id of the transaction
    {"CHECKNUM", Tag::checknum},          // the check's number
    {"NAME", Tag::name},                  // the payee or the description
    {"MEMO", Tag::memo},                  // more of the description
    {"BALAMT", Tag::balamt},              // a balance's amount
};
static_assert(std::size(kTags) == 19);

// The leaves read, each as part of one aggregate.
struct Field {
  Tag leaf;
  Tag of;
};

constexpr Field kFields[] = {
    {Tag::curdef, Tag::stmtrs},       {Tag::bankid, Tag::bankacctfrom},
    {Tag::acctid, Tag::bankacctfrom}, {Tag::accttype, Tag::bankacctfrom},
    {Tag::dtposted, Tag::stmttrn},    {Tag::trnamt, Tag::stmttrn},
    {Tag::fitid, Tag::stmttrn},       {Tag::checknum, Tag::stmttrn},
    {Tag::name, Tag::stmttrn},        {Tag::memo, Tag::stmttrn},
    {Tag::name, Tag::payee},          {Tag::balamt, Tag::ledgerbal},
};
static_assert(std::size(kFields) == 12);

bool is_field(Tag leaf, Tag of) {
  for (const Field& f : kFields)
    if (f.leaf == leaf && f.of == of) return true;
  return false;
}

// Names compare without regard to case: OFX 1 ignores it, and an OFX 2
// file in small letters is still read.
Tag tag_of(const XML_Char* name) {
  const std::string_view n(name);
  for (const TagName& t : kTags) {
    if (t.name.size() != n.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < n.size(); ++i)
      same = (n[i] >= 'a' && n[i] <= 'z' ? n[i] - 'a' + 'A' : n[i]) == t.name[i];
    if (same) return t.tag;
  }
  return Tag::other;
}

// Statement text in a message: control characters as "?", cut to a
// readable length.
std::string shown(std::string_view s) {
  constexpr size_t kLongest = 40;
  std::string out;
  for (size_t i = 0; i < s.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (s.size() > kLongest) {
    // Not inside a UTF-8 character.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "...";
  }
  return out;
}

// True when expat reads the bytes as UTF-8 without an error: well-formed,
// no surrogates, nothing above U+10FFFF, not U+FFFE or U+FFFF. Other bytes
// are read as ISO 8859-1, which takes every byte (code page 1252 as banks
// write it is that but for 80h to 9Fh).
bool utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
    if (more == 0 || c > 0xF4 || i + more >= s.size()) return false;
    uint32_t v = c & (0x3F >> more);
    for (size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      v = v << 6 | (d & 0x3F);
    }
    const uint32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF)
      return false;
    i += more + 1;
  }
  return true;
}

// One <STMTTRN> as written.
struct Transaction {
  int line = 0;
  std::string posted, amount, fitid, check, name, payee, memo;
  bool has_posted = false, has_amount = false;
};

StatementLine line_of(const Transaction& t) {
  StatementLine l;
  l.line = t.line;
  l.name = t.name.empty() ? t.payee : t.name;
  l.memo = t.memo;
  l.check_number = check_digits(t.check);
  l.fitid = t.fitid;
  // The date part of the date and time, as written.
  auto raw = split_date(std::string_view(t.posted).substr(0, 8));
  auto date = raw ? make_date(*raw, DateOrder::ymd) : std::nullopt;
  auto cents = parse_amount(t.amount);
  if (!t.has_posted) {
    l.problem = "<STMTTRN> has no <DTPOSTED>";
  } else if (!date) {
    l.problem = "<DTPOSTED> \"" + shown(t.posted) + "\" is no date";
  } else if (!t.has_amount) {
    l.problem = "<STMTTRN> has no <TRNAMT>";
  } else if (!cents) {
    l.problem = "<TRNAMT> \"" + shown(t.amount) + "\" is no amount";
  } else {
    l.date = *date;
    l.cents = *cents;
  }
  l.readable = l.problem.empty();
  check_amount_fits(l);
  return l;
}

// Why the reading stopped before the end of the root, when it did.
enum class Stop { none, too_many, too_deep, entities, root };

// Elements deeper than this are no statement (OFX nests about eight).
constexpr size_t kDeepest = 256;
// The most of an element's text kept; values are far shorter.
constexpr size_t kLongestText = 4096;

// The reader's state, the user data of expat's calls.
struct Reader {
  XML_Parser parser = nullptr;
  int line_offset = 0;  // lines before the first that expat is given
  std::vector<Tag> open;
  std::vector<Tag> within;  // for each open element, the nearest aggregate from it outwards
  bool collecting = false;  // the innermost element is a field: its text is kept
  std::string text;
  Stop stop = Stop::none;
  std::string root;    // the root's name, when it is not OFX
  bool ended = false;  // </OFX>
  int stop_line = 0;
  // What the statement says.
  Transaction transaction;
  bool in_transaction = false;
  std::vector<StatementLine> lines;
  int statements = 0;
  bool credit_card = false, investment = false;
  bool has_account = false;
  StatementAccount account;
  std::string currency;
  std::optional<std::string> ledger_balance;

  int line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser)) + line_offset; }

  void halt(Stop why) {
    stop = why;
    stop_line = line();
    XML_StopParser(parser, XML_FALSE);
  }

  void end_transaction() {
    if (!in_transaction) return;
    lines.push_back(line_of(transaction));
    in_transaction = false;
  }

  void take(Tag leaf, Tag of, std::string_view value) {
    Transaction& t = transaction;
    switch (leaf) {
      case Tag::curdef:
        if (currency.empty()) currency = value;
        break;
      case Tag::bankid:
        if (!has_account) account.bank_id = value;
        break;
      case Tag::acctid:
        if (!has_account) account.account_id = value;
        break;
      case Tag::accttype:
        if (!has_account) account.type = value;
        break;
      case Tag::dtposted:
        t.posted = value;
        t.has_posted = true;
        break;
      case Tag::trnamt:
        t.amount = value;
        t.has_amount = true;
        break;
      case Tag::fitid:
        t.fitid = value;
        break;
      case Tag::checknum:
        t.check = value;
        break;
      case Tag::name:
        (of == Tag::payee ? t.payee : t.name) = value;
        break;
      case Tag::memo:
        t.memo = value;
        break;
      case Tag::balamt:
        ledger_balance = std::string(value);
        break;
      default:
        break;
    }
  }

  void start(const XML_Char* name) {
    const Tag tag = tag_of(name);
    if (open.empty() && tag != Tag::ofx) {
      root = shown(name);
      return halt(Stop::root);
    }
    if (open.size() >= kDeepest) return halt(Stop::too_deep);
    const Tag around = within.empty() ? Tag::other : within.back();
    open.push_back(tag);
    within.push_back(is_aggregate(tag) ? tag : around);
    collecting = is_field(tag, around);
    if (collecting) text.clear();
    switch (tag) {
      case Tag::stmtrs:
        ++statements;
        break;
      case Tag::ccstmtrs:
        credit_card = true;
        break;
      case Tag::invstmtrs:
        investment = true;
        break;
      case Tag::stmttrn:
        end_transaction();  // one whose end tag is left out
        if (lines.size() > kMostStatementLines) return halt(Stop::too_many);
        transaction = Transaction{};
        transaction.line = line();
        in_transaction = true;
        break;
      default:
        break;
    }
  }

  void characters(std::string_view s) {
    if (collecting && text.size() < kLongestText) text += s.substr(0, kLongestText - text.size());
  }

  void end() {
    if (open.empty()) return;
    const Tag tag = open.back();
    if (collecting)
      take(tag, within.size() > 1 ? within[within.size() - 2] : Tag::other, trim(text));
    collecting = false;
    if (tag == Tag::stmttrn) end_transaction();
    if (tag == Tag::bankacctfrom) has_account = true;
    open.pop_back();
    within.pop_back();
    if (open.empty()) {
      ended = true;
      XML_StopParser(parser, XML_FALSE);
    }
  }
};

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char**) {
  static_cast<Reader*>(user)->start(name);
}

void XMLCALL on_end(void* user, const XML_Char*) {
  static_cast<Reader*>(user)->end();
}

void XMLCALL on_text(void* user, const XML_Char* s, int length) {
  static_cast<Reader*>(user)->characters(std::string_view(s, static_cast<size_t>(length)));
}

// A document type that declares entities could make a few bytes many: it is
// no statement.
void XMLCALL on_entity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<Reader*>(user)->halt(Stop::entities);
}

// The parser, freed at the end of the reading.
struct Parser {
  XML_Parser p;
  explicit Parser(const char* encoding) : p(XML_ParserCreate(encoding)) {}
  ~Parser() {
    if (p != nullptr) XML_ParserFree(p);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

int lines_in(std::string_view s) {
  int n = 1;
  for (char c : s) n += c == '\n';
  return n;
}

bool cut_short(XML_Error e) {
  return e == XML_ERROR_NO_ELEMENTS || e == XML_ERROR_UNCLOSED_TOKEN ||
         e == XML_ERROR_PARTIAL_CHAR || e == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

// The XML's first byte: after a byte order mark and blank lines, which
// expat takes only before the declaration.
size_t xml_start(std::string_view bytes) {
  size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
    ++at;
  return at;
}

}  // namespace

StatementRead read_ofx(std::string_view bytes, std::string_view name) {
  const std::string where(name);
  if (bytes.size() > kLargestStatementFile)
    return {std::nullopt, where + ": too large to be a bank statement"};
  const size_t start = xml_start(bytes);
  const bool xml = bytes.substr(start, 2) == "<?";
  Parser parser(utf8(bytes) ? "UTF-8" : "ISO-8859-1");
  if (parser.p == nullptr) return {std::nullopt, where + ": no memory to read the statement"};
  Reader r;
  r.parser = parser.p;
  XML_SetUserData(parser.p, &r);
  XML_SetElementHandler(parser.p, on_start, on_end);
  XML_SetCharacterDataHandler(parser.p, on_text);
  XML_SetEntityDeclHandler(parser.p, on_entity);
  auto feed = [&](std::string_view piece, bool last) {
    return XML_Parse(parser.p, piece.data(), static_cast<int>(piece.size()), last) == XML_STATUS_OK;
  };
  bool short_sgml = false;
  if (xml) {
    const std::string_view text = bytes.substr(start);
    r.line_offset = lines_in(bytes.substr(0, start)) - 1;
    constexpr size_t kPiece = 1 << 20;
    for (size_t at = 0;; at += kPiece) {
      const bool last = at + kPiece >= text.size();
      if (!feed(text.substr(at, kPiece), last) || last) break;
    }
  } else {
    const SgmlEnd end =
        sgml_as_xml(bytes, [&](std::string_view piece) { return feed(piece, false); });
    if (end == SgmlEnd::finished || end == SgmlEnd::empty) feed("", true);
    short_sgml = end == SgmlEnd::cut_short;
    if (end == SgmlEnd::too_deep) {
      r.stop = Stop::too_deep;
      r.stop_line = r.line();
    }
  }

  const XML_Error error = XML_GetErrorCode(parser.p);
  switch (r.stop) {
    case Stop::too_many:
      break;  // finish_statement says so
    case Stop::too_deep:
      return {std::nullopt, at_line(where, r.stop_line) + "the elements nest deeper than " +
                                std::to_string(kDeepest) + ": not a bank statement"};
    case Stop::entities:
      return {std::nullopt,
              at_line(where, r.stop_line) + "the file declares entities: not a bank statement"};
    case Stop::root:
      return {std::nullopt, at_line(where, r.stop_line) + "<" + r.root +
                                "> where the statement begins with <OFX>"};
    case Stop::none:
      if (r.ended) break;
      if (short_sgml || cut_short(error))
        return {std::nullopt,
                at_line(where, lines_in(bytes)) + "the file ends before </OFX> (cut short?)"};
      return {std::nullopt,
              at_line(where, r.line()) + "not well-formed XML: " + shown(XML_ErrorString(error))};
  }
  if (r.stop != Stop::too_many) {
    if (r.credit_card)
      return {std::nullopt,
              where +
                  ": a credit card statement (CCSTMTRS); tal imports checking account "
                  "statements"};
    if (r.investment)
      return {std::nullopt,
              where +
                  ": an investment statement (INVSTMTRS); tal imports checking account "
                  "statements"};
    if (r.statements > 1)
      return {std::nullopt, where + ": the file holds the statements of more than one account"};
    if (r.lines.empty())
      return {std::nullopt, where + ": the statement has no transactions (<STMTTRN>)"};
    if (!r.currency.empty() && upper(r.currency) != "USD")
      return {std::nullopt, where + ": a statement in " + shown(r.currency) +
                                " (CURDEF); tal imports statements in US dollars (USD)"};
  }

  Statement st;
  st.format = xml ? StatementFormat::ofx2 : StatementFormat::ofx1;
  st.lines = std::move(r.lines);
  st.account = std::move(r.account);
  st.currency = std::move(r.currency);
  if (r.ledger_balance) st.closing_balance = parse_amount(*r.ledger_balance);
  // The same FITID again is the same transaction.
  std::unordered_set<std::string_view> seen;
  for (StatementLine& l : st.lines)
    if (!l.fitid.empty() && !seen.insert(l.fitid).second) l.duplicate = true;
  return finish_statement(std::move(st), name);
}

}  // namespace tal
