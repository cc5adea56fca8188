/*
 * Builds the register bytes an import leaves, working on copies of what it is given. Proposed
 * payees come from propose_line_payees, with_line_payees puts them in a copy of the statement, and
 * apply_import turns accepted lines of the statement it gets into records. Lines, proposals, flags
 * and payees are paired by index, so their order must not change between these calls. Capacity is
 * checked before a record is marked, so an error returns the register unchanged.
 */
#include "import/apply.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "amounts/balances.h"
#include "register/text.h"

namespace tal {

namespace {

constexpr int64_t kLargestAmount = 999999999;  // 9999999.99, the widest Amount

}  // namespace

std::optional<RecordBytes> record_for_line(const StatementLine& line) {
  // The sign is dropped here because the Number carries it: -1250 cents becomes 12.50 with "DM" or
  // a check number.
  const int64_t cents = line.cents < 0 ? -line.cents : line.cents;
  if (!line.readable || cents > kLargestAmount) return std::nullopt;
  RecordBytes r;
  r.fill(kEmpty);
  // A check only for money out: a Number of digits subtracts in every balance.
  const std::string check = line_check_number(line);
  // Zero cents gets "DEP", as line_check_number gives a number only for an amount below zero.
  put_field(r.data(), kNumber, !check.empty() ? check : line.cents < 0 ? "DM" : "DEP");
  put_field(r.data(), kMonth, std::to_string(line.date.month));
  put_field(r.data(), kDay, std::to_string(line.date.day));
  // With the user's payee, the bank's text goes into an empty Memo.
  const bool named = !line.payee.empty();
  put_field(r.data(), kPayee, register_text(named ? line.payee : line.name, kPayee.width));
  put_field(r.data(), kCategory, register_text(line.category, kCategory.width));
  put_field(r.data(), kAmount, amount_text(cents));
  // Without the user's payee the name is already in Payee/Note, so an empty memo stays empty
  // instead of repeating it.
  put_field(r.data(), kMemo,
            register_text(named && line.memo.empty() ? line.name : line.memo, kMemo.width));
  put_field(r.data(), kMark, "X");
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
  out.reserve(order.size());
  for (int i : order)
    if (auto r = record_for_line(statement.lines[i])) out.push_back(*r);
  return out;
}

std::string capacity_error(int records, int adding, int capacity) {
  // A register filled exactly still fits. 795 records and 10 new ones against 800 need 805, the
  // figure named after /RC: if kLargestCapacity allows it.
  if (records + adding <= capacity) return "";
  const int needed = records + adding;
  // Short enough for the review's row with the largest figures.
  return "the " + std::to_string(adding) + " new records do not fit (" + std::to_string(records) +
         " of " + std::to_string(capacity) + " used); " +
         (needed <= kLargestCapacity
              ? "/RC:" + std::to_string(needed) + " makes room"
              : "a register holds at most " + std::to_string(kLargestCapacity));
}

ImportResult apply_import(std::span<const uint8_t> records, const Statement& statement,
                          std::span<const Proposal> proposals, std::span<const bool> accepted,
                          int capacity) {
  ImportResult result;
  result.records.assign(records.begin(), records.end());
  std::vector<int> adding;
  std::vector<int> marking;
  std::vector<size_t> correcting;
  for (size_t i = 0; i < proposals.size() && i < statement.lines.size(); ++i) {
    // An empty `accepted` takes all, but a list too short refuses the lines past its end.
    if (!accepted.empty() && (i >= accepted.size() || !accepted[i])) continue;
    const ProposalKind kind = proposals[i].kind;
    if (kind == ProposalKind::match) marking.push_back(proposals[i].record);
    if (kind == ProposalKind::new_record) adding.push_back(static_cast<int>(i));
    // Only when the user took it: "all proposals" take none of these.
    if (kind != ProposalKind::match && marks_record(kind) && !accepted.empty())
      correcting.push_back(i);
  }
  const int count = static_cast<int>(records.size() / kRecordSize);
  // Built before the check because record_for_line can drop a line, and only the records that
  // result count against the capacity.
  std::vector<RecordBytes> added = records_for_lines(statement, adding);
  result.error = capacity_error(count, static_cast<int>(added.size()), capacity);
  if (!result.error.empty()) return result;
  for (int k : marking) {
    // A proposal whose record is outside the register is passed over and not counted.
    if (k < 0 || k >= count) continue;
    result.records[k * kRecordSize + kMark.offset] = 'X';
    ++result.matched;
  }
  // The record takes the bank's amount where they differ, and is marked X.
  for (size_t i : correcting) {
    const int k = proposals[i].record;
    if (k < 0 || k >= count) continue;
    uint8_t* r = result.records.data() + k * kRecordSize;
    const int64_t cents = statement.lines[i].cents;
    // An Amount that already agrees keeps its bytes as they were. Both sides are compared without
    // sign, and the Number, which gives the direction, is not touched.
    if (record_cents(r) != (cents < 0 ? -cents : cents))
      put_field(r, kAmount, amount_text(cents < 0 ? -cents : cents));
    r[kMark.offset] = 'X';
    ++(proposals[i].kind == ProposalKind::close_match ? result.corrected : result.matched);
  }
  result.records.reserve(result.records.size() + added.size() * kRecordSize);
  for (const RecordBytes& r : added)
    result.records.insert(result.records.end(), r.begin(), r.end());
  result.added = static_cast<int>(added.size());
  return result;
}

LinePayees propose_line_payees(const PayeeMemory& memory, const Statement& statement,
                               std::span<const Proposal> proposals) {
  LinePayees out(statement.lines.size());
  // A statement repeats its texts (the same shop each week): each text and
  // direction is proposed for once, as the memory does not change meanwhile.
  std::map<std::pair<std::string_view, Direction>, std::optional<PayeeProposal>> proposed;
  for (size_t i = 0; i < out.size() && i < proposals.size(); ++i) {
    // A possible match too: N makes it a new record.
    if (proposals[i].kind != ProposalKind::new_record &&
        proposals[i].kind != ProposalKind::possible_match)
      continue;
    const StatementLine& line = statement.lines[i];
    // The key's text points into `statement`, which outlives the map.
    const std::pair key{std::string_view(line.name), line_direction(line.cents)};
    auto it = proposed.find(key);
    // A text without a proposal is stored as well, as an empty optional, so it is not looked up
    // again.
    if (it == proposed.end())
      it = proposed.emplace(key, propose_payee(memory, key.first, key.second)).first;
    out[i] = it->second;
  }
  return out;
}

Statement with_line_payees(const Statement& statement, const LinePayees& payees,
                           const std::vector<bool>& bank_text) {
  Statement s = statement;
  for (size_t i = 0; i < s.lines.size() && i < payees.size(); ++i) {
    // A flag missing from `bank_text` counts as false, so the proposal is used.
    if (!payees[i] || (i < bank_text.size() && bank_text[i])) continue;
    // A payee set here makes record_for_line put the bank's name in an empty Memo.
    s.lines[i].payee = payees[i]->fill.payee;
    s.lines[i].category = payees[i]->fill.category;
  }
  return s;
}

}  // namespace tal
