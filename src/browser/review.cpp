// The review of a statement's proposals before they change the register.
#include "browser/review.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/payees.h"
#include "app/tal.h"
#include "browser/view_screen.h"
#include "browser/views.h"
#include "statement/match.h"

namespace tal {

namespace {

constexpr int kTitleRow = 0;
constexpr int kCountsRow = 1;
constexpr int kMessageRow = 2;
constexpr int kHeadingRow = 3;
constexpr int kFirstRow = 4;
constexpr int kRows = 19;  // rows 4 to 22
constexpr int kNoticeRow = 23;

constexpr std::string_view kTitle = " IMPORT \xC4\xC4 ";
constexpr std::string_view kNotice =
    " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END";
static_assert(kNotice.size() <= pc::kCols);

// Columns of a line's row.
constexpr int kTakeCol = 1;     // "[X]"
constexpr int kDateCol = 5;     // "2026-01-05"
constexpr int kAmountEnd = 26;  // the signed amount ends here
constexpr int kNameCol = 28;    // 20 characters
constexpr int kNameWidth = 20;
constexpr int kProposalCol = 49;  // to the end of the row
constexpr int kProposalWidth = pc::kCols - kProposalCol;
static_assert(kNameCol + kNameWidth < kProposalCol);

// The proposal kinds as the rows name them.
constexpr std::string_view kKindWords[] = {
    "match ",            // match
    "cleared ",          // already_cleared
    "new ",              // new_record
    "conflict: ",        // conflict
    "outside the year",  // outside_year
    "unreadable: ",      // unreadable
    "close: ",           // close_match
    "duplicate",         // duplicate
};
static_assert(std::size(kKindWords) == 8);

std::string two(int v) {
  return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// Printable ASCII as it is; anything else, which the statement may hold in
// another character set, as "?".
std::string shown_text(std::string_view s, size_t width) {
  std::string out;
  for (char c : s) {
    if (out.size() >= width) break;
    const auto u = static_cast<unsigned char>(c);
    out += u >= 0x20 && u < 0x7F ? c : '?';
  }
  return out;
}

// A field's bytes up to its first empty position, trailing blanks left out.
std::string field(const uint8_t* r, Field f) {
  std::string s;
  for (int i = 0; i < f.width && r[f.offset + i] != kEmpty && r[f.offset + i] != kFileEmpty; ++i)
    s += static_cast<char>(r[f.offset + i]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// "1234 1/5 CITY WATER": the record a proposal names.
std::string record_brief(const uint8_t* r) {
  std::string s = field(r, kNumber);
  s += ' ' + field(r, kMonth) + '/' + field(r, kDay);
  s += ' ' + field(r, kPayee);
  return s;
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
std::string payee_detail_text(const StatementLine& line, const PayeeProposal& p, bool bank_text) {
  std::string s = " Bank: \"" + shown_text(line.name, 30) + "\"  proposal: ";
  s += payee_source_word(p.source);
  s += bank_text ? "  P: the proposal" : "  P: the bank text";
  return s;
}

struct Review {
  Review(Tal& tal, const Statement& st, std::string_view n) : t(tal), statement(st), name(n) {}
  Tal& t;
  const Statement& statement;
  std::string_view name;
  std::vector<Proposal> proposals;
  std::vector<bool> taken;  // one a line
  ListCursor cursor;
  std::string message;
  LinePayees payees;            // the user's payee for each new line, when found
  std::vector<bool> bank_text;  // P: the line keeps the bank's text

  const uint8_t* record(int index) const {
    return t.store.area.data() + t.store.first + index * kRecordSize;
  }

  // A match, or a new line the register can hold as a record.
  bool takeable(int i) const {
    const Proposal& p = proposals[i];
    if (p.kind == ProposalKind::match) return true;
    return p.kind == ProposalKind::new_record && record_for_line(statement.lines[i]).has_value();
  }

  std::string proposal_text(int i) const {
    const Proposal& p = proposals[i];
    const StatementLine& line = statement.lines[i];
    std::string s(kKindWords[static_cast<int>(p.kind)]);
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
        // The check of that number, with its own amount.
        s += field(record(p.record), kNumber) + ' ' + field(record(p.record), kMonth) + '/' +
             field(record(p.record), kDay) + " is " + field(record(p.record), kAmount);
        break;
      case ProposalKind::close_match:
        s += record_brief(record(p.record));
        break;
      case ProposalKind::outside_year:
      case ProposalKind::duplicate:
        break;
      case ProposalKind::unreadable:
        s = "line " + std::to_string(line.line) + ": " + line.problem;
        break;
    }
    return shown_text(s, kProposalWidth);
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
    put(kNameCol, shown_text(line.name, kNameWidth));
    put(kProposalCol, proposal_text(i));
    return row;
  }

  void draw_title() {
    std::string title(kTitle);
    std::string where =
        "line " + std::to_string(cursor.selected + 1) + " of " + std::to_string(cursor.count) + " ";
    title += view::name_within(shown_text(name, name.size()), 30);
    title += " into ";
    title += view::name_within(t.file.gathered_name, pc::kCols - where.size() - title.size() - 1);
    if (title.size() + where.size() < static_cast<size_t>(pc::kCols)) {
      title.resize(pc::kCols - where.size(), ' ');
      title += where;
    }
    view::put_row(t, kTitleRow, title, t.screen.highlight);
  }

  void draw_counts() {
    int counts[6] = {};
    for (const Proposal& p : proposals) ++counts[static_cast<int>(p.kind)];
    int taking = 0;
    for (size_t i = 0; i < taken.size(); ++i) taking += taken[i] && takeable(static_cast<int>(i));
    auto count = [&counts](ProposalKind k) { return std::to_string(counts[static_cast<int>(k)]); };
    const std::string s =
        " Taking " + std::to_string(taking) + "   match " + count(ProposalKind::match) + "  new " +
        count(ProposalKind::new_record) + "  cleared " + count(ProposalKind::already_cleared) +
        "  conflict " + count(ProposalKind::conflict) + "  outside year " +
        count(ProposalKind::outside_year) + "  unreadable " + count(ProposalKind::unreadable);
    view::put_row(t, kCountsRow, s.substr(0, pc::kCols), t.screen.normal);
  }

  void draw_message() {
    std::string s = message;
    const int i = cursor.selected;
    if (s.empty() && i < cursor.count && payees[i])
      s = payee_detail_text(statement.lines[i], *payees[i], bank_text[i]);
    if (s.empty()) {
      s = statement.closing_balance
              ? " Closing balance " + cents_text(*statement.closing_balance) + " from the statement"
              : " The statement gives no closing balance: the reconcile asks for it";
    }
    view::put_row(t, kMessageRow, s.substr(0, pc::kCols), t.screen.normal);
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
    draw_message();
  }

  void draw_all() {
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

  // The taken proposals put into the register, then the reconcile screen;
  // false when the register cannot take them (the message is shown).
  std::optional<ReviewEnd> import_taken(const SavedScreen& saved) {
    StoreState& s = t.store;
    const std::span<const uint8_t> records{s.area.data() + s.first,
                                           static_cast<size_t>(s.end - s.first)};
    std::vector<bool> accepted(taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
      accepted[i] = taken[i] && takeable(static_cast<int>(i));
    // A span of bool needs contiguous storage.
    std::unique_ptr<bool[]> flags(new bool[accepted.size() + 1]);
    for (size_t i = 0; i < accepted.size(); ++i) flags[i] = accepted[i];
    ImportResult result =
        apply_import(records, with_line_payees(statement, payees, bank_text), proposals,
                     std::span<const bool>(flags.get(), accepted.size()));
    if (result.error.empty()) result.error = import_capacity_error(t, result.added);
    if (!result.error.empty()) {
      message = " " + result.error;
      return std::nullopt;
    }
    restore_screen(t, saved);
    const uint16_t old_end = s.end;
    ReconcileOpening opening;
    if (statement.closing_balance) opening.closing = cents_text(*statement.closing_balance);
    for (size_t i = 0; i < proposals.size(); ++i)
      if (accepted[i] && proposals[i].kind == ProposalKind::match)
        opening.proposed.push_back(
            static_cast<uint16_t>(s.first + proposals[i].record * kRecordSize));
    for (int k = 0; k < result.added; ++k)
      opening.proposed.push_back(static_cast<uint16_t>(old_end + k * kRecordSize));
    undo_begin(t.undo, s);
    // The marks are set by the reconcile screen as it opens, so that its
    // ESCAPE puts them back; the new records come in marked "X".
    const size_t old_bytes = static_cast<size_t>(old_end - s.first);
    std::copy(result.records.begin() + static_cast<std::ptrdiff_t>(old_bytes), result.records.end(),
              s.area.begin() + old_end);
    s.end = static_cast<uint16_t>(s.first + result.records.size());
    ReconcileEnd end = ReconcileEnd::left;
    try {
      end = reconcile(t, opening);
    } catch (...) {
      // A signal saves the register: as it was, the import not accepted.
      undo_cancel(t.undo, s);
      throw;
    }
    if (end == ReconcileEnd::kept) {
      undo_commit(t.undo, s);
      if (std::string e = learn_line_payees(t, statement, proposals, accepted); !e.empty())
        t.app.deferred_errors.push_back(e);
      return ReviewEnd::imported;
    }
    undo_cancel(t.undo, s);
    return ReviewEnd::left;
  }
};

}  // namespace

ReviewEnd review_import(Tal& t, const Statement& statement, std::string_view name) {
  const SavedScreen saved = save_screen(t);
  view::clear_view(t);
  Review r(t, statement, name);
  const StoreState& s = t.store;
  r.proposals =
      match_statement(statement, {s.area.data() + s.first, static_cast<size_t>(s.end - s.first)},
                      register_year(t.file.year_text));
  r.taken.assign(r.proposals.size(), true);
  PayeeMemoryRead memory = read_payee_memory(t);
  for (std::string& e : memory.problems) t.app.deferred_errors.push_back(std::move(e));
  r.payees = propose_line_payees(memory.memory, statement, r.proposals);
  r.bank_text.assign(r.proposals.size(), false);
  r.cursor.count = static_cast<int>(r.proposals.size());
  r.cursor.shown = kRows;
  r.draw_all();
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
      restore_screen(t, saved);
      return ReviewEnd::left;
    }
    if (scan == kScanEnter) {
      if (auto end = r.import_taken(saved)) return *end;
      error_tone(t);
      r.draw_message();
      continue;
    }
    error_tone(t);
  }
}

}  // namespace tal
