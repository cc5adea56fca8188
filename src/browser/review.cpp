// The review of a statement's proposals before they change the register.
#include "browser/review.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/tal.h"
#include "browser/view_screen.h"
#include "browser/views.h"
#include "import/accounts.h"
#include "register/text.h"

namespace tal {

namespace {

// Rows 0 to 23: row 24 is left alone, for terminals of 24 rows.
constexpr int kTitleRow = 0;
constexpr int kCountsRow = 1;
constexpr int kMessageRow = 2;
constexpr int kHeadingRow = 3;
constexpr int kFirstRow = 4;
constexpr int kRows = 17;  // rows 4 to 20
constexpr int kDetailRow = 21;
constexpr int kDetailRows = 2;  // the highlighted line, then its proposal and why
constexpr int kNoticeRow = 23;
static_assert(kFirstRow + kRows == kDetailRow && kDetailRow + kDetailRows == kNoticeRow);

constexpr std::string_view kTitle = " IMPORT \xC4\xC4 ";
constexpr std::string_view kNotice =
    " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END";
static_assert(kNotice.size() <= pc::kCols);
static_assert(kImportedNotice.size() <= pc::kCols - 11);  // the main menu's notice column

// Columns of a line's row.
constexpr int kTakeCol = 1;     // "[X]"
constexpr int kDateCol = 5;     // "2026-01-05"
constexpr int kAmountEnd = 26;  // the signed amount ends here
constexpr int kNameCol = 28;    // 20 characters
constexpr int kNameWidth = 20;
constexpr int kProposalCol = 49;  // to the end of the row
constexpr int kProposalWidth = pc::kCols - kProposalCol;
static_assert(kNameCol + kNameWidth < kProposalCol);

constexpr int kKinds = 9;

// The proposal kinds as the rows name them, and why each is proposed, as
// the detail row tells it.
struct KindText {
  std::string_view word;    // before the record named
  std::string_view reason;  // after the proposal on the detail row
};
constexpr KindText kKindTexts[] = {
    // match
    {"match ", "the record of this amount nearest in date: it is marked X"},
    // already_cleared
    {"cleared ", "that record is marked X already: nothing changes"},
    // new_record
    {"new ", "no record has this amount near this date: it becomes a record marked X"},
    // conflict
    {"conflict: ", "the check of this number has another amount: nothing changes"},
    // outside_year
    {"outside the year", "the register holds one year: the line is never added"},
    // unreadable
    {"unreadable: ", "the line is left out"},
    // close_match
    {"close: ", "a typing slip? SPACE takes the bank's amount for the record and marks it X"},
    // duplicate
    {"duplicate", "an earlier line of the file has the same FITID: left out"},
    // pending
    {"pending", "the bank has not posted it yet: left for the next statement"},
};
static_assert(std::size(kKindTexts) == kKinds);

// The counts row, in this order; the six first are shown even when none.
struct CountWord {
  ProposalKind kind;
  std::string_view word;
  std::string_view short_word;
  bool always;
};
constexpr CountWord kCountWords[] = {
    {ProposalKind::match, "match", "match", true},
    {ProposalKind::new_record, "new", "new", true},
    {ProposalKind::already_cleared, "cleared", "clr", true},
    {ProposalKind::conflict, "conflict", "confl", true},
    {ProposalKind::outside_year, "outside year", "out", true},
    {ProposalKind::unreadable, "unreadable", "bad", true},
    {ProposalKind::close_match, "close", "close", false},
    {ProposalKind::duplicate, "duplicate", "dup", false},
    {ProposalKind::pending, "pending", "pend", false},
};
static_assert(std::size(kCountWords) == kKinds);

// The ways of writing the counts row, the widest first: the first that
// fits 80 columns is used, so that no count is ever lost.
struct CountStyle {
  bool short_words;
  bool zeros;              // the counts that are none, of the kinds always shown
  std::string_view gap;    // between two counts
  std::string_view space;  // between a word and its count
};
constexpr CountStyle kCountStyles[] = {
    {false, true, "  ", " "},   // as wide as it comes
    {false, false, "  ", " "},  // the kinds that are none left out
    {true, false, " ", " "},    // short words
    {true, false, " ", ""},     // each figure against its word
};

std::string two(int v) {
  return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// Printable ASCII as it is; anything else, which the statement may hold in
// another character set, as "?".
std::string shown_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    out += u >= 0x20 && u < 0x7F ? c : '?';
  }
  return out;
}

// A field's text, for the texts put together here.
std::string field(const uint8_t* r, Field f) {
  return std::string(field_text(r, f));
}

// "1234 1/5": the record a proposal names, by its number and date.
std::string record_number_date(const uint8_t* r) {
  return field(r, kNumber) + ' ' + field(r, kMonth) + '/' + field(r, kDay);
}

// "1234 1/5 CITY WATER".
std::string record_brief(const uint8_t* r) {
  return record_number_date(r) + ' ' + field(r, kPayee);
}

// Words laid out on `rows` rows of `width`; the last row ends in "..."
// when they do not all fit.
std::vector<std::string> flow(std::string_view text, size_t width, int rows) {
  std::vector<std::string> out(1);
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    std::string& row = out.back();
    if (row.empty() || row.size() + 1 + word.size() <= width) {
      if (!row.empty()) row += ' ';
      row += word;
      at = end;
      continue;
    }
    if (static_cast<int>(out.size()) == rows) {
      row = cut_at_word(std::string(row) + ' ' + std::string(text.substr(at)), width);
      return out;
    }
    out.emplace_back();
  }
  for (std::string& row : out) row = cut_at_word(row, width);
  return out;
}

// The payee proposed for a new line, as its row shows it after the Number;
// nothing while the line keeps the bank's text (P).
std::string payee_proposal_text(const std::optional<PayeeProposal>& p, bool bank_text) {
  if (!p || bank_text) return "";
  std::string s = " " + p->fill.payee;
  if (!p->fill.category.empty()) s += " / " + p->fill.category;
  return s;
}

// The detail of a highlighted line with a payee proposal: the bank's text,
// where the proposal came from, and what P switches to.
// Where a proposed payee came from, as the detail rows say it.
constexpr std::string_view kPayeeSources[] = {
    "payee from a rule",                // rule
    "payee learned at an import",       // learned
    "payee from the register",          // register_
    "payee from last year's register",  // last_year
};
static_assert(std::size(kPayeeSources) == 4);

std::string payee_detail_text(const PayeeProposal& p, bool bank_text) {
  std::string s(kPayeeSources[static_cast<size_t>(p.source)]);
  s += bank_text ? "; P takes it" : "; P keeps the bank's text";
  return s;
}

}  // namespace

struct Review {
  Review(Tal& tal, const ReviewOffer& o)
      : t(tal),
        statement(o.statement),
        name(o.name),
        proposals(o.proposals),
        payees(o.payees),
        warning(o.warning),
        refusal(o.refusal) {}
  Tal& t;
  const Statement& statement;
  std::string_view name;
  std::span<const Proposal> proposals;
  const LinePayees& payees;  // the user's payee for each new line, when found
  std::string warning;       // no line agrees with the register
  std::string refusal;       // another account's statement
  SavedScreen saved;
  bool open = false;
  std::vector<bool> taken;  // one a line
  ListCursor cursor;
  std::string message;
  std::vector<bool> bank_text;  // P: the line keeps the bank's text

  const uint8_t* record(int index) const {
    return t.store.area.data() + t.store.first + index * kRecordSize;
  }

  // A match, a close match, or a new line the register can hold as a
  // record; nothing of another account's statement.
  bool takeable(int i) const {
    if (!refusal.empty()) return false;
    const Proposal& p = proposals[i];
    if (p.kind == ProposalKind::match || p.kind == ProposalKind::close_match) return true;
    return p.kind == ProposalKind::new_record && record_for_line(statement.lines[i]).has_value();
  }

  // What the line proposes, as its row and the detail row name it.
  std::string proposal_text(int i) const {
    const Proposal& p = proposals[i];
    const StatementLine& line = statement.lines[i];
    std::string s(kKindTexts[static_cast<int>(p.kind)].word);
    switch (p.kind) {
      case ProposalKind::match:
      case ProposalKind::already_cleared:
        s += record_brief(record(p.record));
        break;
      case ProposalKind::new_record:
        if (auto r = record_for_line(line)) {
          s += field(r->data(), kNumber) + payee_proposal_text(payees[i], bank_text[i]);
        } else {
          s = "amount too large for a record";
        }
        break;
      case ProposalKind::conflict:
      case ProposalKind::close_match:
        // The record with its own amount; the row shows the bank's.
        s += record_number_date(record(p.record)) + " is " + field(record(p.record), kAmount);
        break;
      case ProposalKind::outside_year:
      case ProposalKind::duplicate:
      case ProposalKind::pending:
        break;
      case ProposalKind::unreadable:
        s = "line " + std::to_string(line.line) + ": " + line.problem;
        break;
    }
    return shown_text(s);
  }

  std::string reason_text(int i) const {
    const Proposal& p = proposals[i];
    const StatementLine& line = statement.lines[i];
    const std::string_view why = kKindTexts[static_cast<int>(p.kind)].reason;
    if (p.kind == ProposalKind::close_match)
      return "the register has " + field(record(p.record), kAmount) + ", the bank " +
             cents_text(line.cents < 0 ? -line.cents : line.cents) + ": " + std::string(why);
    if (p.kind == ProposalKind::new_record && !record_for_line(line))
      return "a record holds at most 9999999.99";
    return std::string(why);
  }

  std::string row_text(int i) const {
    std::string row(pc::kCols, ' ');
    auto put = [&row](int col, std::string_view text) {
      for (char c : text)
        if (col < pc::kCols) row[col++] = c;
    };
    const StatementLine& line = statement.lines[i];
    if (takeable(i)) put(kTakeCol, taken[i] ? "[X]" : "[ ]");
    if (line.readable) {
      put(kDateCol,
          std::to_string(line.date.year) + '-' + two(line.date.month) + '-' + two(line.date.day));
      const std::string amount = cents_text(line.cents);
      put(kAmountEnd + 1 - static_cast<int>(amount.size()), amount);
    }
    put(kNameCol, cut_at_word(shown_text(line.name), kNameWidth));
    put(kProposalCol, cut_at_word(proposal_text(i), kProposalWidth));
    return row;
  }

  // The highlighted line whole: the bank's text, memo and check number,
  // then its proposal and why, over the two detail rows; for a statement
  // that is refused, why.
  void draw_detail() {
    std::string text;
    if (!refusal.empty()) {
      // Why nothing can be taken, whole, in place of the line.
      text = refusal;
    } else if (cursor.count > 0) {
      const int i = cursor.selected;
      const StatementLine& line = statement.lines[i];
      text = shown_text(line.name);
      if (!line.memo.empty()) text += "  \xFA memo " + shown_text(line.memo);
      if (!line.check_number.empty()) text += "  \xFA check " + shown_text(line.check_number);
      text += "  \xFA " + proposal_text(i);
      if (payees[i]) text += " (" + payee_detail_text(*payees[i], bank_text[i]) + ")";
      text += "  \xFA " + reason_text(i);
    }
    const std::vector<std::string> rows = flow(text, pc::kCols - 1, kDetailRows);
    for (int r = 0; r < kDetailRows; ++r)
      view::put_row(t, kDetailRow + r, r < static_cast<int>(rows.size()) ? " " + rows[r] : "",
                    t.screen.normal);
  }

  void draw_title() {
    std::string title(kTitle);
    std::string where =
        "line " + std::to_string(cursor.selected + 1) + " of " + std::to_string(cursor.count) + " ";
    std::string account = account_text(statement);
    if (!account.empty()) account = "  " + account;
    title += view::name_within(shown_text(name), 30);
    title += " into ";
    const size_t used = where.size() + title.size() + account.size() + 1;
    title += view::name_within(t.file.gathered_name, used < pc::kCols ? pc::kCols - used : 3);
    title += account;
    if (title.size() + where.size() < static_cast<size_t>(pc::kCols)) {
      title.resize(pc::kCols - where.size(), ' ');
      title += where;
    }
    view::put_row(t, kTitleRow, title.substr(0, pc::kCols), t.screen.highlight);
  }

  std::string counts_text() const {
    int counts[kKinds] = {};
    for (const Proposal& p : proposals) ++counts[static_cast<int>(p.kind)];
    int taking = 0;
    for (size_t i = 0; i < taken.size(); ++i) taking += taken[i] && takeable(static_cast<int>(i));
    std::string s;
    for (const CountStyle& style : kCountStyles) {
      s = std::string(style.short_words ? " take" : " Taking") + std::string(style.space) +
          std::to_string(taking) + std::string(style.gap) + (style.short_words ? "" : " ");
      bool first = true;
      for (const CountWord& w : kCountWords) {
        const int n = counts[static_cast<int>(w.kind)];
        if (n == 0 && !(style.zeros && w.always)) continue;
        if (!first) s += style.gap;
        first = false;
        s += std::string(style.short_words ? w.short_word : w.word) + std::string(style.space) +
             std::to_string(n);
      }
      if (s.size() <= static_cast<size_t>(pc::kCols)) break;
    }
    return s;
  }

  void draw_counts() { view::put_row(t, kCountsRow, counts_text(), t.screen.normal); }

  void draw_message() {
    std::string s = message;
    if (s.empty() && !refusal.empty()) s = " " + refusal;
    if (s.empty() && !warning.empty()) {
      s = " " + warning;
      s[1] = ascii_upper(s[1]);
    }
    if (s.empty()) {
      s = statement.closing_balance
              ? " Closing balance " + cents_text(*statement.closing_balance) + " from the statement"
              : " The statement gives no closing balance: the reconcile asks for it";
      if (statement.date_order == DateOrder::mdy) s += "; dates read month/day";
      if (statement.date_order == DateOrder::dmy) s += "; dates read day/month";
    }
    view::put_row(t, kMessageRow, cut_at_word(s, pc::kCols), t.screen.normal);
  }

  void draw_rows() {
    for (int i = 0; i < kRows; ++i) {
      const int index = cursor.top + i;
      if (index >= cursor.count) {
        view::fill_row(t, kFirstRow + i, t.screen.normal);
        continue;
      }
      const uint8_t attr = index == cursor.selected ? t.screen.highlight : t.screen.normal;
      view::put_row(t, kFirstRow + i, row_text(index), attr);
    }
    draw_title();
    draw_detail();
  }

  void draw_all() {
    for (int row = 0; row <= kNoticeRow; ++row) view::fill_row(t, row, t.screen.normal);
    std::string heading(pc::kCols, ' ');
    heading.replace(kTakeCol, 4, "Take");
    heading.replace(kDateCol + 1, 4, "Date");
    heading.replace(kAmountEnd - 5, 6, "Amount");
    heading.replace(kNameCol, 14, "Statement line");
    heading.replace(kProposalCol, 8, "Proposal");
    view::put_row(t, kHeadingRow, heading, t.screen.normal);
    view::put_row(t, kNoticeRow, kNotice, t.screen.normal);
    draw_counts();
    draw_message();
    draw_rows();
  }

  // The user's decisions: only the lines that can be taken are.
  ReviewDecision decision() const {
    ReviewDecision d;
    d.taken.resize(taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
      d.taken[i] = taken[i] && takeable(static_cast<int>(i));
    d.bank_text = bank_text;
    return d;
  }

  void close() {
    if (!open) return;
    open = false;
    restore_screen(t, saved);
  }
};

std::string cut_at_word(std::string_view text, size_t width) {
  constexpr std::string_view kMore = "...";
  if (text.size() <= width) return std::string(text);
  if (width <= kMore.size()) return std::string(kMore.substr(0, width));
  const size_t room = width - kMore.size();
  // The last blank that ends a word within the room.
  size_t cut = text.rfind(' ', room);
  while (cut != std::string_view::npos && cut > 0 && text[cut - 1] == ' ') --cut;
  if (cut == std::string_view::npos || cut == 0) cut = room;
  std::string out(text.substr(0, cut));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + std::string(kMore);
}

ReviewScreen::ReviewScreen(Tal& t, const ReviewOffer& offer)
    : review_(std::make_unique<Review>(t, offer)) {
  Review& r = *review_;
  r.saved = save_screen(t);
  r.open = true;
  cursor_menu(t);
  r.taken.resize(r.proposals.size());
  // A close match is taken only by the user's SPACE.
  for (size_t i = 0; i < r.proposals.size(); ++i)
    r.taken[i] = r.proposals[i].kind != ProposalKind::close_match;
  r.bank_text.assign(r.proposals.size(), false);
  r.cursor.count = static_cast<int>(r.proposals.size());
  r.cursor.shown = kRows;
  r.draw_all();
}

ReviewScreen::~ReviewScreen() = default;

std::optional<ReviewDecision> ReviewScreen::decide() {
  Review& r = *review_;
  Tal& t = r.t;
  for (;;) {
    const uint16_t key = read_list_key(t, r.cursor, [&] { r.draw_rows(); });
    const uint8_t scan = scan_of(key);
    if (scan == scan_of(pc::kKeySpace) && r.cursor.count > 0 && r.takeable(r.cursor.selected)) {
      r.taken[r.cursor.selected] = !r.taken[r.cursor.selected];
      r.draw_counts();
      r.draw_rows();
      continue;
    }
    if (scan == kScanP && r.cursor.count > 0 && r.payees[r.cursor.selected]) {
      r.bank_text[r.cursor.selected] = !r.bank_text[r.cursor.selected];
      r.draw_rows();
      continue;
    }
    if (scan == kScanEscape) {
      r.close();
      return std::nullopt;
    }
    if (scan == kScanEnter && r.refusal.empty()) return r.decision();
    error_tone(t);
  }
}

void ReviewScreen::refuse(std::string_view message) {
  Review& r = *review_;
  r.message = " " + std::string(message);
  error_tone(r.t);
  r.draw_message();
}

void ReviewScreen::close() {
  review_->close();
}

}  // namespace tal
