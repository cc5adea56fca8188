// The review of a statement's proposals before they change the register.
#include "browser/review.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "amounts/balances.h"
#include "app/tal.h"
#include "browser/view_screen.h"
#include "browser/views.h"
#include "import/accounts.h"
#include "register/dates.h"
#include "register/store.h"
#include "register/text.h"

namespace tal {

namespace {

// Rows 0 to 23 of the screen (row 24 is left alone, for terminals of 24
// rows), or the whole of a larger terminal.
constexpr int kTitleRow = 0;
constexpr int kCountsRow = 1;
constexpr int kMessageRow = 2;  // one row, or two for a long message
constexpr int kMessageRows = 2;
constexpr int kDetailRows = 2;  // the highlighted line, then its proposal and why

// Columns of a line's row.
constexpr int kTakeCol = 1;     // "[X]"
constexpr int kDateCol = 5;     // "2026-01-05"
constexpr int kAmountEnd = 26;  // the signed amount ends here
constexpr int kNameCol = 28;    // 20 characters, more in a wider terminal
constexpr int kNameWidth = 20;
constexpr int kProposalCol = 49;  // to the end of the row
constexpr int kMostPad = 20;      // the most a wider terminal adds to the name
static_assert(kNameCol + kNameWidth < kProposalCol);

// Where the parts go on what the review draws on (`rows` x `cols`): the
// heading below the message, the list down to the detail rows, the notice
// on the last row. The screen's rows 4 to 20 for a message of one row; a
// wider terminal gives the bank's text up to 20 columns more, the
// proposal the rest.
struct Layout {
  int rows = pc::kRows - 1;
  int cols = pc::kCols;
  int message_rows = 1;
  constexpr int notice() const { return rows - 1; }
  constexpr int detail() const { return notice() - kDetailRows; }
  constexpr int heading() const { return kMessageRow + message_rows; }
  constexpr int first() const { return heading() + 1; }
  constexpr int shown() const { return detail() - first(); }
  constexpr int pad() const { return std::min(std::max(cols - pc::kCols, 0) / 2, kMostPad); }
  constexpr int name_width() const { return kNameWidth + pad(); }
  constexpr int proposal_col() const { return kProposalCol + pad(); }
  constexpr int proposal_width() const { return cols - proposal_col(); }
};
static_assert(Layout{}.first() == 4 && Layout{}.shown() == 17 && Layout{}.detail() == 21 &&
              Layout{}.notice() == 23 && Layout{}.proposal_width() == 31);

constexpr std::string_view kTitle = " IMPORT \xC4\xC4 ";
constexpr std::string_view kNotice =
    " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END";
static_assert(kNotice.size() <= pc::kCols);
static_assert(kImportedNotice.size() <= pc::kCols - 11);  // the main menu's notice column
// M's list of the records a line may be matched to.
constexpr std::string_view kHandNotice =
    " ENTER match the line to this record  ESCAPE back  UP DOWN PAGE HOME END";
static_assert(kHandNotice.size() <= pc::kCols);
constexpr std::string_view kNoOpenRecord = "No open record of this direction to match the line to";
// Why a key was refused, on the notice row until the next key.
constexpr std::string_view kNoLine = "NO LINE TO TAKE OR LEAVE";
constexpr std::string_view kNotTakeable = "THIS LINE CANNOT BE TAKEN";
constexpr std::string_view kRecordHeld = "ANOTHER TAKEN LINE HOLDS ITS RECORD";
constexpr std::string_view kNotPossibleMatch = "N IS FOR A POSSIBLE MATCH";
constexpr std::string_view kNotMatchable = "THIS LINE CANNOT BE MATCHED BY HAND";
constexpr std::string_view kNoPayeeShown = "P IS FOR A NEW RECORD WITH A PAYEE PROPOSED";
constexpr std::string_view kNothingImported = "NOTHING CAN BE IMPORTED: ESCAPE BACK";
constexpr std::string_view kReviewKeys = "NOT A KEY OF THE IMPORT";
constexpr std::string_view kChoiceKeys = "ENTER MATCHES, ESCAPE BACK";

// Columns of M's list.
constexpr int kHandDateCol = 5;     // "12/31"
constexpr int kHandAmountEnd = 22;  // the signed amount ends here
constexpr int kHandNumberCol = 25;
constexpr int kHandPayeeCol = 32;  // 27 characters
constexpr int kHandCategoryCol = 61;
constexpr int kHandMemoCol = 66;  // in a terminal wide enough for it
static_assert(kHandPayeeCol + kPayee.width < kHandCategoryCol);

constexpr int kKinds = 11;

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
    {"new ",
     "no record has this amount near this date: it becomes a record marked X; M matches it to "
     "a record by hand"},
    // conflict
    {"conflict: ",
     "the check of this number has another amount: SPACE takes the bank's amount for the check "
     "and marks it X"},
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
    // possible_match
    {"possible match ",
     "the same amount and a payee like it, outside the date window: SPACE takes it as a match, "
     "N makes it a new record"},
    // by_hand
    {"matched by hand ",
     "the record you chose: it is marked X, its Amount the bank's; SPACE undoes it"},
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
    {ProposalKind::possible_match, "possible", "poss", false},
    {ProposalKind::by_hand, "by hand", "hand", false},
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
        offered(o.proposals),
        proposals(o.proposals.begin(), o.proposals.end()),
        payees(o.payees),
        warning(o.warning),
        refusal(o.refusal) {}
  Tal& t;
  const Statement& statement;
  std::string_view name;
  std::span<const Proposal> offered;  // as the matching proposed them
  std::vector<Proposal> proposals;    // as the user has them: by hand (M), made new (N)
  const LinePayees& payees;           // the user's payee for each new line, when found
  std::string warning;                // no line agrees with the register
  std::string refusal;                // another account's statement
  SavedScreen saved;
  std::optional<view::WholeTerminal> whole;  // a larger terminal's rows and columns
  bool open = false;
  std::vector<bool> taken;  // one a line
  ListCursor cursor;        // over the lines, then the skipped rows
  Layout layout;
  std::string message;
  std::vector<bool> bank_text;        // P: the line keeps the bank's text
  std::string_view notice = kNotice;  // the notice row's keys, M's list's while it is shown
  bool refused_said = false;          // the notice row says why a key was refused

  // Why a key was refused, until the next key.
  void say_refused(std::string_view why) {
    view::put_row(t, layout.notice(), " " + std::string(why), t.screen.normal);
    refused_said = true;
  }
  // A refused key that is no move: the tone (and the flash unheard) and why.
  void refuse(std::string_view why) {
    signal_refusal(t);
    say_refused(why);
  }

  const uint8_t* record(int index) const {
    return t.store.area.data() + t.store.first + index * kRecordSize;
  }

  int lines() const { return static_cast<int>(statement.lines.size()); }
  // A row of the list past the lines is a skipped row of the file.
  bool is_line(int i) const { return i < lines(); }

  // A proposal that marks a record, or a new line the register can hold as
  // a record; nothing of another account's statement.
  bool takeable(int i) const {
    if (!refusal.empty() || !is_line(i)) return false;
    const ProposalKind k = proposals[i].kind;
    if (k == ProposalKind::new_record) return record_for_line(statement.lines[i]).has_value();
    return marks_record(k);
  }

  // M: a line of the year that the bank has posted, not matched to a
  // record marked X before.
  bool matchable_by_hand(int i) const {
    if (!refusal.empty() || !is_line(i)) return false;
    switch (offered[i].kind) {
      case ProposalKind::outside_year:
      case ProposalKind::unreadable:
      case ProposalKind::duplicate:
      case ProposalKind::pending:
      case ProposalKind::already_cleared:
        return false;
      default:
        return true;
    }
  }

  // The records other lines hold: those their taken proposals mark.
  std::vector<bool> held_records(int except) const {
    std::vector<bool> held(record_count(t.store), false);
    for (int j = 0; j < lines(); ++j)
      if (j != except && taken[j] && takeable(j) && marks_record(proposals[j].kind) &&
          proposals[j].record >= 0 && proposals[j].record < static_cast<int>(held.size()))
        held[proposals[j].record] = true;
    return held;
  }

  // What the line proposes, as its row and the detail row name it.
  std::string proposal_text(int i) const {
    if (!is_line(i)) return "skipped";
    const Proposal& p = proposals[i];
    const StatementLine& line = statement.lines[i];
    std::string s(kKindTexts[static_cast<int>(p.kind)].word);
    switch (p.kind) {
      case ProposalKind::match:
      case ProposalKind::already_cleared:
      case ProposalKind::possible_match:
        s += record_brief(record(p.record));
        break;
      case ProposalKind::by_hand:
        s += record_brief(record(p.record));
        if (record_cents(record(p.record)) != (line.cents < 0 ? -line.cents : line.cents))
          s += " is " + field(record(p.record), kAmount);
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
    if (!is_line(i)) return "the row holds no transaction: left out";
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

  // A new line with its payee proposed, the proposal shown.
  bool payee_shown(int i) const {
    return is_line(i) && payees[i] && proposals[i].kind == ProposalKind::new_record;
  }

  std::string row_text(int i) const {
    std::string row(static_cast<size_t>(layout.cols), ' ');
    auto put = [&row](int col, std::string_view text) {
      for (char c : text)
        if (col < static_cast<int>(row.size())) row[col++] = c;
    };
    if (!is_line(i)) {
      const SkippedRow& skipped = statement.skipped[i - lines()];
      put(kDateCol, "skipped, line " + std::to_string(skipped.line));
      put(kNameCol, cut_at_word(shown_text(skipped.text), layout.cols - kNameCol));
      return row;
    }
    const StatementLine& line = statement.lines[i];
    if (takeable(i)) put(kTakeCol, taken[i] ? "[X]" : "[ ]");
    if (line.readable) {
      put(kDateCol,
          std::to_string(line.date.year) + '-' + two(line.date.month) + '-' + two(line.date.day));
      const std::string amount = cents_text(line.cents);
      put(kAmountEnd + 1 - static_cast<int>(amount.size()), amount);
    }
    put(kNameCol, cut_at_word(shown_text(line.name), layout.name_width()));
    put(layout.proposal_col(), cut_at_word(proposal_text(i), layout.proposal_width()));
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
    } else if (cursor.count > 0 && !is_line(cursor.selected)) {
      const SkippedRow& skipped = statement.skipped[cursor.selected - lines()];
      text = "line " + std::to_string(skipped.line) + ": " + shown_text(skipped.text) +
             "  \xFA skipped  \xFA " + reason_text(cursor.selected);
    } else if (cursor.count > 0) {
      const int i = cursor.selected;
      const StatementLine& line = statement.lines[i];
      text = shown_text(line.name);
      if (!line.memo.empty()) text += "  \xFA memo " + shown_text(line.memo);
      if (!line.check_number.empty()) text += "  \xFA check " + shown_text(line.check_number);
      if (!line.original_currency.empty())
        text += "  \xFA from " + shown_text(line.original_currency);
      text += "  \xFA " + proposal_text(i);
      if (payee_shown(i)) text += " (" + payee_detail_text(*payees[i], bank_text[i]) + ")";
      text += "  \xFA " + reason_text(i);
    }
    const std::vector<std::string> rows = flow(text, layout.cols - 1, kDetailRows);
    for (int r = 0; r < kDetailRows; ++r)
      view::put_row(t, layout.detail() + r, r < static_cast<int>(rows.size()) ? " " + rows[r] : "",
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
    const auto cols = static_cast<size_t>(layout.cols);
    title += view::name_within(t.file.gathered_name, used < cols ? cols - used : 3);
    title += account;
    if (title.size() + where.size() < cols) {
      title.resize(cols - where.size(), ' ');
      title += where;
    }
    view::put_row(t, kTitleRow, title.substr(0, cols), t.screen.highlight);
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
      if (s.size() <= static_cast<size_t>(layout.cols)) break;
    }
    return s;
  }

  void draw_counts() { view::put_row(t, kCountsRow, counts_text(), t.screen.normal); }

  // What the message rows say: a refusal of the user's decisions, else why
  // nothing can be taken, else the warning, else what the statement gives
  // beyond its lines.
  std::string message_text() const {
    if (!message.empty()) return message;
    if (!refusal.empty()) return refusal;
    if (!warning.empty()) {
      std::string s = warning;
      s[0] = ascii_upper(s[0]);
      return s;
    }
    std::string s =
        statement.closing_balance
            ? "Closing balance " + cents_text(*statement.closing_balance) + " from the statement"
            : "The statement gives no closing balance: the reconcile asks for it";
    if (statement.date_order == DateOrder::mdy) s += "; dates read month/day";
    if (statement.date_order == DateOrder::dmy) s += "; dates read day/month";
    if (!statement.skipped.empty())
      s += "; " + std::to_string(statement.skipped.size()) +
           (statement.skipped.size() == 1 ? " row skipped" : " rows skipped") +
           ", listed after the lines";
    return s;
  }

  // Whole on two rows where needed; a refusal on one, as the detail rows
  // show it whole.
  std::vector<std::string> message_rows() const {
    const std::string text = message_text();
    if (message.empty() && !refusal.empty()) return {cut_at_word(text, layout.cols - 1)};
    return flow(text, layout.cols - 1, kMessageRows);
  }

  void draw_message() {
    const std::vector<std::string> rows = message_rows();
    for (int r = 0; r < layout.message_rows; ++r)
      view::put_row(t, kMessageRow + r, r < static_cast<int>(rows.size()) ? " " + rows[r] : "",
                    t.screen.normal);
  }

  // The rows of a list from the first row of the layout, the highlighted
  // one highlighted: the lines, or M's records.
  template <typename RowText>
  void draw_list(const ListCursor& c, RowText&& text_of) {
    for (int i = 0; i < layout.shown(); ++i) {
      const int index = c.top + i;
      if (index >= c.count) {
        view::fill_row(t, layout.first() + i, t.screen.normal);
        continue;
      }
      const uint8_t attr = index == c.selected ? t.screen.highlight : t.screen.normal;
      view::put_row(t, layout.first() + i, text_of(index), attr);
    }
  }

  void draw_rows() {
    draw_list(cursor, [this](int i) { return row_text(i); });
    draw_title();
    draw_detail();
  }

  // On what the review draws on: the message takes the rows it needs, the
  // list the rest, the highlighted line still among them.
  void lay_out() {
    const pc::Extent e = view::view_extent(t);
    layout.rows = e.rows;
    layout.cols = e.cols;
    layout.message_rows = std::max<int>(1, static_cast<int>(message_rows().size()));
    cursor.shown = layout.shown();
    cursor.top = std::max(0, std::min({cursor.top, cursor.selected, cursor.count - cursor.shown}));
    if (cursor.selected >= cursor.top + cursor.shown)
      cursor.top = cursor.selected - cursor.shown + 1;
  }

  // After a key: the review laid out and drawn again when the terminal's
  // size changed, or when it told that M found nothing; true then.
  bool follow() {
    if (refused_said) view::put_row(t, layout.notice(), notice, t.screen.normal);
    refused_said = false;
    const bool told = message == kNoOpenRecord;
    if (told) message.clear();
    if ((!whole || !whole->follow()) && !told) return false;
    draw_all();
    return true;
  }

  void draw_heading() {
    std::string heading(static_cast<size_t>(layout.cols), ' ');
    heading.replace(kTakeCol, 4, "Take");
    heading.replace(kDateCol + 1, 4, "Date");
    heading.replace(kAmountEnd - 5, 6, "Amount");
    heading.replace(kNameCol, 14, "Statement line");
    heading.replace(static_cast<size_t>(layout.proposal_col()), 8, "Proposal");
    view::put_row(t, layout.heading(), heading, t.screen.normal);
  }

  void draw_all() {
    lay_out();
    for (int row = 0; row <= layout.notice(); ++row) view::fill_row(t, row, t.screen.normal);
    draw_heading();
    notice = kNotice;
    view::put_row(t, layout.notice(), notice, t.screen.normal);
    draw_counts();
    draw_message();
    draw_rows();
  }

  // SPACE: a line matched by hand back to its proposal, else its proposal
  // taken or left; a record another taken line holds is not taken twice.
  bool space(int i) {
    if (is_line(i) && proposals[i].kind == ProposalKind::by_hand) {
      proposals[i] = offered[i];
      taken[i] = !users_to_take(offered[i].kind);
      return true;
    }
    if (!takeable(i)) return false;
    const Proposal& p = proposals[i];
    if (!taken[i] && marks_record(p.kind) && held_records(i)[static_cast<size_t>(p.record)])
      return false;
    taken[i] = !taken[i];
    return true;
  }

  // N: a possible match made a new record, and back.
  bool make_new(int i) {
    if (!refusal.empty() || !is_line(i) || offered[i].kind != ProposalKind::possible_match)
      return false;
    if (proposals[i].kind == ProposalKind::possible_match) {
      proposals[i] = {ProposalKind::new_record, -1};
      taken[i] = record_for_line(statement.lines[i]).has_value();
    } else if (proposals[i].kind == ProposalKind::new_record) {
      proposals[i] = offered[i];
      taken[i] = false;
    } else {
      return false;
    }
    return true;
  }

  // One record the line may be matched to, as M's list shows it.
  std::string candidate_row(int k) const {
    std::string row(static_cast<size_t>(layout.cols), ' ');
    auto put = [&row](int col, std::string_view text) {
      for (char c : text)
        if (col < static_cast<int>(row.size())) row[col++] = c;
    };
    const uint8_t* r = record(k);
    put(kHandDateCol, field(r, kMonth) + '/' + field(r, kDay));
    const int64_t cents = record_cents(r);
    const std::string amount = cents_text(adds_to_balance(r) ? cents : -cents);
    put(kHandAmountEnd + 1 - static_cast<int>(amount.size()), amount);
    put(kHandNumberCol, field(r, kNumber));
    put(kHandPayeeCol, shown_text(field(r, kPayee)));
    put(kHandCategoryCol, shown_text(field(r, kCategory)));
    if (memo_shown()) put(kHandMemoCol, shown_text(field(r, kMemo)));
    return row;
  }

  void draw_candidates(const std::vector<int>& records, const ListCursor& c) {
    draw_list(c, [&](int i) { return candidate_row(records[i]); });
  }

  bool memo_shown() const { return layout.cols >= kHandMemoCol + kMemo.width; }

  // M's list in place of the lines, the line itself still on the detail rows.
  void draw_choice_frame(int i, ListCursor& c) {
    for (int row = kMessageRow; row < layout.detail(); ++row)
      view::fill_row(t, row, t.screen.normal);
    view::put_row(t, kMessageRow,
                  " Line " + std::to_string(i + 1) +
                      " matched by hand: the open records of its direction, the nearest first",
                  t.screen.normal);
    std::string heading(static_cast<size_t>(layout.cols), ' ');
    heading.replace(kHandDateCol, 4, "Date");
    heading.replace(kHandAmountEnd - 5, 6, "Amount");
    heading.replace(kHandNumberCol, 6, "Number");
    heading.replace(kHandPayeeCol, 10, "Payee/Note");
    heading.replace(kHandCategoryCol, 3, "Cat");
    if (memo_shown()) heading.replace(kHandMemoCol, 4, "Memo");
    view::put_row(t, layout.heading(), heading, t.screen.normal);
    notice = kHandNotice;
    view::put_row(t, layout.notice(), notice, t.screen.normal);
    c.shown = layout.shown();
    c.top = std::max(0, std::min({c.top, c.selected, c.count - c.shown}));
    if (c.selected >= c.top + c.shown) c.top = c.selected - c.shown + 1;
  }

  // M: the open records of the line's direction, the nearest first; the
  // one chosen at ENTER, nothing at ESCAPE.
  std::optional<int> choose_record(int i, const std::vector<int>& records) {
    ListCursor c;
    c.count = static_cast<int>(records.size());
    draw_choice_frame(i, c);
    for (;;) {
      draw_candidates(records, c);
      const uint16_t key = read_list_key(
          t, c, [&] { draw_candidates(records, c); },
          [&] {
            if (follow()) {
              draw_choice_frame(i, c);
              draw_candidates(records, c);
            }
          },
          [&](std::string_view why) { say_refused(why); });
      const uint8_t scan = scan_of(key);
      if (scan == kScanEnter) return records[c.selected];
      if (scan == kScanEscape) return std::nullopt;
      refuse(kChoiceKeys);
    }
  }

  // M on line `i`: false when it cannot be matched by hand.
  bool match_by_hand(int i) {
    if (!matchable_by_hand(i)) return false;
    const std::vector<int> records =
        hand_match_candidates(statement.lines[i], register_records(t.store),
                              register_year(t.file.year_text), held_records(i));
    if (records.empty()) {
      message = std::string(kNoOpenRecord);
      signal_refusal(t);
    } else if (const std::optional<int> k = choose_record(i, records)) {
      proposals[i] = {ProposalKind::by_hand, *k};
      taken[i] = true;
      message.clear();
    }
    draw_all();
    return true;
  }

  // The user's decisions: only the lines that can be taken are.
  ReviewDecision decision() const {
    ReviewDecision d;
    d.taken.resize(taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
      d.taken[i] = taken[i] && takeable(static_cast<int>(i));
    d.bank_text = bank_text;
    d.proposals = proposals;
    return d;
  }

  void close() {
    if (!open) return;
    open = false;
    restore_screen(t, saved);
    whole.reset();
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

namespace {

// Why the review refuses a key that is no move.
std::string_view refused_words(const Review& r, uint8_t scan) {
  const bool takes =
      scan == scan_of(pc::kKeySpace) || scan == kScanN || scan == kScanM || scan == kScanP;
  if (scan == kScanEnter) return kNothingImported;
  if (takes && !r.refusal.empty()) return kNothingImported;
  if (takes && r.cursor.count == 0) return kNoLine;
  if (scan == scan_of(pc::kKeySpace))
    return r.takeable(r.cursor.selected) ? kRecordHeld : kNotTakeable;
  if (scan == kScanN) return kNotPossibleMatch;
  if (scan == kScanM) return kNotMatchable;
  if (scan == kScanP) return kNoPayeeShown;
  return kReviewKeys;
}

}  // namespace

ReviewScreen::ReviewScreen(Tal& t, const ReviewOffer& offer)
    : review_(std::make_unique<Review>(t, offer)) {
  Review& r = *review_;
  r.saved = save_screen(t);
  r.whole.emplace(t, true);
  r.open = true;
  cursor_menu(t);
  r.taken.resize(r.proposals.size());
  // A close match, a conflict and a possible match are taken only by the
  // user's SPACE.
  for (size_t i = 0; i < r.proposals.size(); ++i) r.taken[i] = !users_to_take(r.proposals[i].kind);
  r.bank_text.assign(r.proposals.size(), false);
  r.cursor.count = static_cast<int>(r.proposals.size() + r.statement.skipped.size());
  r.draw_all();
}

ReviewScreen::~ReviewScreen() = default;

std::optional<ReviewDecision> ReviewScreen::decide() {
  Review& r = *review_;
  Tal& t = r.t;
  for (;;) {
    // A resize is followed at the next key: the review laid out again first.
    const uint16_t key = read_list_key(
        t, r.cursor, [&] { r.draw_rows(); }, [&] { r.follow(); },
        [&](std::string_view why) { r.say_refused(why); });
    const uint8_t scan = scan_of(key);
    const int i = r.cursor.selected;
    const bool any = r.cursor.count > 0;
    if (scan == scan_of(pc::kKeySpace) && any && r.space(i)) {
      r.draw_counts();
      r.draw_rows();
      continue;
    }
    if (scan == kScanN && any && r.make_new(i)) {
      r.draw_counts();
      r.draw_rows();
      continue;
    }
    if (scan == kScanM && any && r.match_by_hand(i)) continue;
    if (scan == kScanP && any && r.payee_shown(i)) {
      r.bank_text[i] = !r.bank_text[i];
      r.draw_rows();
      continue;
    }
    if (scan == kScanEscape) {
      r.close();
      return std::nullopt;
    }
    if (scan == kScanEnter && r.refusal.empty()) return r.decision();
    r.refuse(refused_words(r, scan));
  }
}

void ReviewScreen::refuse(std::string_view message) {
  Review& r = *review_;
  r.message = message;
  signal_refusal(r.t);
  r.draw_all();
}

void ReviewScreen::close() {
  review_->close();
}

}  // namespace tal
