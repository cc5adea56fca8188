// OFX 1 (SGML), OFX 2 (XML) and QFX: one element stream, from the XML
// parser the reader is handed and from the SGML reader (ofx_sgml.h), read by one reader. Each value
// is the element's text as the file writes it: a date is the date part of
// DTPOSTED whatever time and zone follow, an amount its digits. Nothing
// but the bytes is read: no document type, no entity from outside, no
// file.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "register/text.h"
#include "statement/ofx_sgml.h"
#include "statement/parse.h"
#include "statement/parsers.h"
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
  currency,
  origcurrency,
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
  cursym,
};

constexpr bool is_aggregate(Tag t) {
  return t >= Tag::ofx && t <= Tag::origcurrency;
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
    {"CURRENCY", Tag::currency},          // a transaction's own currency, its TRNAMT in it
    {"ORIGCURRENCY", Tag::origcurrency},  // the currency a transaction's dollars came from
    {"CURSYM", Tag::cursym},              // the currency's ISO 4217 code
};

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
    {Tag::cursym, Tag::currency},     {Tag::cursym, Tag::origcurrency},
};

// For each tag, the aggregates it is read in, a bit for each.
struct Owners {
  uint32_t of[static_cast<size_t>(Tag::cursym) + 1] = {};
  constexpr Owners() {
    for (const Field& f : kFields) of[static_cast<size_t>(f.leaf)] |= 1u << static_cast<int>(f.of);
  }
};
constexpr Owners kOwners;

bool is_field(Tag leaf, Tag of) {
  return (kOwners.of[static_cast<size_t>(leaf)] >> static_cast<int>(of) & 1) != 0;
}

// Names compare without regard to case: OFX 1 ignores it, and an OFX 2
// file in small letters is still read. The known names by their length
// and first and last letters, two to a slot: a name is compared with at
// most two.
constexpr size_t kSlots = 64;
constexpr size_t slot_of(std::string_view n) {
  return (n.size() + static_cast<size_t>(ascii_upper(n.front())) +
          static_cast<size_t>(ascii_upper(n.back()))) %
         kSlots;
}

struct TagSlots {
  const TagName* at[kSlots][2] = {};
  bool fit = true;
  constexpr TagSlots() {
    for (const TagName& t : kTags) {
      auto& slot = at[slot_of(t.name)];
      if (slot[0] == nullptr) {
        slot[0] = &t;
      } else if (slot[1] == nullptr) {
        slot[1] = &t;
      } else {
        fit = false;
      }
    }
  }
};
constexpr TagSlots kTagSlots;
static_assert(kTagSlots.fit, "three known names in one slot: change slot_of");

Tag tag_of(std::string_view n) {
  if (n.empty()) return Tag::other;
  for (const TagName* t : kTagSlots.at[slot_of(n)]) {
    if (t == nullptr || t->name.size() != n.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < n.size(); ++i) same = ascii_upper(n[i]) == t->name[i];
    if (same) return t->tag;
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

// True when an XML parser reads the bytes as UTF-8 without an error: well-formed,
// no surrogates, nothing above U+10FFFF, not U+FFFE or U+FFFF. Other bytes
// are read as ISO 8859-1, which takes every byte (code page 1252 as banks
// write it is that but for 80h to 9Fh).
bool utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Eight characters of ASCII at a time.
    uint64_t eight = 0;
    if (i + 8 <= s.size() &&
        (std::memcpy(&eight, s.data() + i, 8), eight & 0x8080808080808080u) == 0) {
      i += 8;
      continue;
    }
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
  std::string posted, amount, fitid, check, name, payee, memo, currency, original_currency;
  bool has_posted = false, has_amount = false;
  std::string_view twice;  // the first field given a second time ("DTPOSTED")
  // Empty again, keeping what the strings hold of memory.
  void clear() {
    for (std::string* s :
         {&posted, &amount, &fitid, &check, &name, &payee, &memo, &currency, &original_currency})
      s->clear();
    has_posted = has_amount = false;
    twice = {};
  }
};

// A field that names the transaction once: a second value would leave
// which of the two is meant to chance.
void take_once(Transaction& t, std::string& field, std::string_view name, std::string_view value,
               bool given) {
  if (given && t.twice.empty()) t.twice = name;
  field = value;
}

// The same FITID again is the same transaction when the date, the amount
// and the text agree too; a bank that gives one id to lines that differ is
// warned of and each line read. Only readable lines count.
void mark_duplicates(Statement& st) {
  std::unordered_map<std::string_view, const StatementLine*> first;
  first.reserve(st.lines.size());
  bool repeated = false;
  for (StatementLine& l : st.lines) {
    if (l.fitid.empty() || !l.readable) continue;
    auto [it, added] = first.try_emplace(l.fitid, &l);
    if (added) continue;
    const StatementLine& e = *it->second;
    l.duplicate = e.date.year == l.date.year && e.date.month == l.date.month &&
                  e.date.day == l.date.day && e.cents == l.cents && e.name == l.name &&
                  e.memo == l.memo;
    repeated |= !l.duplicate;
  }
  if (repeated)
    st.warning = "the bank gave one id (FITID) to lines that differ: each is read as a line";
}

StatementLine line_of(Transaction& t) {
  StatementLine l;
  l.line = t.line;
  l.name = std::move(t.name.empty() ? t.payee : t.name);
  l.memo = std::move(t.memo);
  l.check_number = check_digits(t.check);
  l.fitid = std::move(t.fitid);
  // The date part of the date and time, as written.
  auto raw = split_date(std::string_view(t.posted).substr(0, 8));
  auto date = raw ? make_date(*raw, DateOrder::ymd) : std::nullopt;
  auto cents = parse_amount(t.amount);
  l.original_currency = shown(t.original_currency);
  if (!t.twice.empty()) {
    l.problem = "<STMTTRN> has two <" + std::string(t.twice) + ">";
    l.readable = false;
  } else if (!t.currency.empty() && ascii_upper(t.currency) != "USD") {
    l.problem = "the amount is in " + shown(t.currency) + " (CURRENCY); tal reads US dollars (USD)";
    l.readable = false;
  } else {
    line_from_raw(l,
                  {t.has_posted, date, t.has_amount, cents, "<STMTTRN> has no <DTPOSTED>",
                   "<DTPOSTED> \"" + shown(t.posted) + "\" is no date", "<STMTTRN> has no <TRNAMT>",
                   "<TRNAMT> \"" + shown(t.amount) + "\" is no amount"});
  }
  return l;
}

// Why the reading stopped before the end of the root, when it did.
enum class Stop { none, too_many, too_deep, entities, root };

// The most of an element's text kept; values are far shorter.
constexpr size_t kLongestText = 4096;

// The reader of the element stream, from the XML parser and from Sgml.
class Reader {
 public:
  Reader() {
    open_.reserve(32);
    within_.reserve(32);
  }

  XmlParser* xml = nullptr;  // for XML
  int line_offset = 0;       // lines before the first that the XML parser is given
  Sgml* sgml = nullptr;      // for SGML
  Stop stop = Stop::none;
  int stop_line = 0;
  std::string root;    // the root's name, when it is not OFX
  bool ended = false;  // </OFX>
  // What the statement says.
  std::vector<StatementLine> lines;
  int statements = 0;
  bool credit_card = false, investment = false;
  StatementAccount account;
  std::string currency;
  std::optional<std::string> ledger_balance;

  int line() const {
    if (xml != nullptr) return xml->line() + line_offset;
    return sgml != nullptr ? sgml->line() : 0;
  }

  void halt(Stop why) {
    stop = why;
    stop_line = line();
    if (xml != nullptr) xml->stop();
  }

  void start(std::string_view name) {
    const Tag tag = tag_of(name);
    if (open_.empty() && tag != Tag::ofx) {
      root = shown(name);
      return halt(Stop::root);
    }
    if (open_.size() >= kDeepestElement) return halt(Stop::too_deep);
    const Tag around = within_.empty() ? Tag::other : within_.back();
    open_.push_back(tag);
    within_.push_back(is_aggregate(tag) ? tag : around);
    collecting_ = is_field(tag, around);
    if (collecting_) {
      text_.clear();
      held_ = {};
    }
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
        transaction_.clear();
        transaction_.line = line();
        in_transaction_ = true;
        break;
      default:
        break;
    }
  }

  bool wants_text() const { return collecting_; }

  // `lasting` when `s` stays as it is until the element ends: a text that
  // comes whole is then kept as it is, not copied.
  void text(std::string_view s, bool lasting) {
    if (!collecting_) return;
    if (lasting && held_.empty() && text_.empty()) {
      held_ = s.substr(0, kLongestText);
      return;
    }
    if (!held_.empty()) text_.assign(std::exchange(held_, {}));
    if (text_.size() < kLongestText) text_ += s.substr(0, kLongestText - text_.size());
  }

  void end() {
    if (open_.empty()) return;
    const Tag tag = open_.back();
    if (collecting_)
      take(tag, within_.size() > 1 ? within_[within_.size() - 2] : Tag::other,
           trim(held_.empty() ? std::string_view(text_) : held_));
    collecting_ = false;
    if (tag == Tag::stmttrn) end_transaction();
    if (tag == Tag::bankacctfrom) has_account_ = true;
    open_.pop_back();
    within_.pop_back();
    if (open_.empty()) {
      ended = true;
      if (xml != nullptr) xml->stop();
    }
  }

  bool stopped() const { return stop != Stop::none || ended; }

 private:
  void end_transaction() {
    if (!in_transaction_) return;
    lines.push_back(line_of(transaction_));
    in_transaction_ = false;
  }

  void take(Tag leaf, Tag of, std::string_view value) {
    Transaction& t = transaction_;
    switch (leaf) {
      case Tag::curdef:
        if (currency.empty()) currency = value;
        break;
      case Tag::bankid:
        if (!has_account_) account.bank_id = value;
        break;
      case Tag::acctid:
        if (!has_account_) account.account_id = value;
        break;
      case Tag::accttype:
        if (!has_account_) account.type = value;
        break;
      case Tag::dtposted:
        take_once(t, t.posted, "DTPOSTED", value, t.has_posted);
        t.has_posted = true;
        break;
      case Tag::trnamt:
        take_once(t, t.amount, "TRNAMT", value, t.has_amount);
        t.has_amount = true;
        break;
      case Tag::fitid:
        take_once(t, t.fitid, "FITID", value, !t.fitid.empty());
        break;
      case Tag::cursym:
        (of == Tag::currency ? t.currency : t.original_currency) = value;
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

  std::vector<Tag> open_;
  std::vector<Tag> within_;  // for each open element, the nearest aggregate from it outwards
  bool collecting_ = false;  // the innermost element is a field: its text is kept
  std::string text_;
  std::string_view held_;  // the text, kept as it came
  Transaction transaction_;
  bool in_transaction_ = false;
  bool has_account_ = false;  // BANKACCTFROM has ended
};

// The XML parser's events, for the reader.
class XmlEvents final : public XmlHandler {
 public:
  explicit XmlEvents(Reader& r) : r_(r) {}
  void start(std::string_view name) override { r_.start(name); }
  void end() override { r_.end(); }
  void text(std::string_view s) override {
    if (r_.wants_text()) r_.text(s, false);
  }
  // A document type that declares entities could make a few bytes many: it
  // is no statement.
  void entity_declared() override { r_.halt(Stop::entities); }

 private:
  Reader& r_;
};

int lines_in(std::string_view s) {
  int n = 1;
  for (char c : s) n += c == '\n';
  return n;
}

// The XML's first byte: after a byte order mark and blank lines, which
// an XML parser takes only before the declaration.
size_t xml_start(std::string_view bytes) {
  size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
    ++at;
  return at;
}

// How the reading of the elements ended, when not at </OFX> or by the reader.
struct Outcome {
  bool cut_short = false;
  bool mismatched = false;  // an end tag that is not the innermost element's
  std::string error;        // "line 4: not well-formed XML: ..."
};

Outcome read_xml(std::string_view bytes, bool utf8_text, Reader& r, StatementParsers& parsers) {
  std::string why;
  XmlEvents events(r);
  const std::unique_ptr<XmlParser> parser = parsers.xml(utf8_text, events, why);
  if (parser == nullptr) return {false, false, why};
  r.xml = parser.get();
  const size_t start = xml_start(bytes);
  const std::string_view text = bytes.substr(start);
  r.line_offset = lines_in(bytes.substr(0, start)) - 1;
  constexpr size_t kPiece = 1 << 20;
  for (size_t at = 0;; at += kPiece) {
    const bool last = at + kPiece >= text.size();
    if (!parser->feed(text.substr(at, kPiece), last) || last) break;
  }
  Outcome o;
  if (!r.ended && r.stop == Stop::none) {
    const XmlEnd end = parser->ending();
    o.cut_short = end == XmlEnd::cut_short;
    o.mismatched = end == XmlEnd::mismatched;
    if (!o.cut_short)
      o.error =
          "line " + std::to_string(r.line()) + ": not well-formed XML: " + shown(parser->error());
  }
  r.xml = nullptr;
  return o;
}

Outcome read_sgml(std::string_view bytes, bool utf8_text, Reader& r) {
  Sgml sgml(bytes, utf8_text);
  r.sgml = &sgml;
  const SgmlEnd end = sgml.read(r);
  if (end == SgmlEnd::too_deep) r.halt(Stop::too_deep);
  r.sgml = nullptr;
  Outcome o;
  o.cut_short = !r.ended && r.stop == Stop::none;
  return o;
}

}  // namespace

StatementRead read_ofx(std::string_view bytes, std::string_view name, StatementParsers& parsers) {
  const std::string where(name);
  if (bytes.size() > kLargestStatementFile)
    return {std::nullopt, where + ": too large to be a bank statement"};
  const bool xml = bytes.substr(xml_start(bytes), 2) == "<?";
  const bool utf8_text = utf8(bytes);
  Reader r;
  Outcome o = xml ? read_xml(bytes, utf8_text, r, parsers) : read_sgml(bytes, utf8_text, r);
  // A bank that declares XML but leaves out end tags as OFX 1 may.
  if (o.mismatched) {
    r = Reader();
    o = read_sgml(bytes, utf8_text, r);
  }
  switch (r.stop) {
    case Stop::too_many:
      break;  // finish_statement says so
    case Stop::too_deep:
      return {std::nullopt, at_line(where, r.stop_line) + "the elements nest deeper than " +
                                std::to_string(kDeepestElement) + ": not a bank statement"};
    case Stop::entities:
      return {std::nullopt,
              at_line(where, r.stop_line) + "the file declares entities: not a bank statement"};
    case Stop::root:
      return {std::nullopt, at_line(where, r.stop_line) + "<" + r.root +
                                "> where the statement begins with <OFX>"};
    case Stop::none:
      if (o.cut_short)
        return {std::nullopt,
                at_line(where, lines_in(bytes)) + "the file ends before </OFX> (cut short?)"};
      if (!o.error.empty()) return {std::nullopt, where + ": " + o.error};
      break;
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
    if (!r.currency.empty() && ascii_upper(r.currency) != "USD")
      return {std::nullopt, where + ": a statement in " + shown(r.currency) +
                                " (CURDEF); tal imports statements in US dollars (USD)"};
  }

  Statement st;
  st.format = xml ? StatementFormat::ofx2 : StatementFormat::ofx1;
  st.lines = std::move(r.lines);
  st.account = std::move(r.account);
  st.currency = std::move(r.currency);
  if (r.ledger_balance) st.closing_balance = parse_amount(*r.ledger_balance);
  mark_duplicates(st);
  return finish_statement(std::move(st), name);
}

}  // namespace tal
