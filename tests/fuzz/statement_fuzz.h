// What every statement reader guarantees, whatever the file holds: a
// statement or a message naming the file; each line readable with a real
// date and an amount an Amount holds, or unreadable with its reason; lines
// numbered within the file. The statement then goes through matching
// against a small register (one to one), the new records and the summary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "import/apply.h"
#include "import/match.h"
#include "import/summary.h"
#include "pc/statement_parsers.h"
#include "register/record.h"
#include "statement/statement.h"

namespace tal::fuzz {

// The readers' parsers, from the real libraries.
inline pc::LibraryParsers parsers;

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

inline std::vector<uint8_t> small_register() {
  const char* texts[] = {
      "1201~1~3~Mortgage~~~~~~~~~~~~~~~~~~~MTG1245.67~~~~~~~~~~~~~~~~~~~~\r\n",
      "DEP~~1~2~Payroll~~~~~~~~~~~~~~~~~~~~INC2187.44~~~~~~~~~~~~~~~~~~~X\r\n",
      "DM~~~1~12ATM~~~~~~~~~~~~~~~~~~~~~~~~CSH100.00~~~~~~~~~~~~~~~~~~~~~\r\n",
  };
  std::vector<uint8_t> r;
  for (const char* t : texts)
    for (int i = 0; i < kRecordSize; ++i) r.push_back(t[i] == '~' ? kEmpty : t[i]);
  return r;
}

inline void check_read(const StatementRead& r, const std::string& name) {
  if (!r.statement) {
    check(r.error.starts_with(name + ":"));
    return;
  }
  check(r.error.empty());
  const Statement& s = *r.statement;
  check(!s.lines.empty());
  for (const StatementLine& l : s.lines) {
    check(l.line >= 1);
    if (!l.readable) {
      check(!l.problem.empty());
      continue;
    }
    check(l.date.month >= 1 && l.date.month <= 12 && l.date.day >= 1 && l.date.day <= 31);
    check(l.cents >= -999999999 && l.cents <= 999999999);
    check(record_for_line(l).has_value());
  }
  const auto records = small_register();
  const auto proposals = match_statement(s, records, 2026);
  check(proposals.size() == s.lines.size());
  // A line the bank has not posted is never matched nor added.
  for (size_t i = 0; i < s.lines.size(); ++i)
    if (s.lines[i].pending && !s.lines[i].duplicate)
      check(proposals[i].kind == ProposalKind::pending);
  std::set<int> taken;
  for (const Proposal& p : proposals)
    if (p.kind == ProposalKind::match || p.kind == ProposalKind::already_cleared ||
        p.kind == ProposalKind::close_match)
      check(taken.insert(p.record).second);
  for (const SkippedRow& row : s.skipped)
    for (char c : row.text) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  ImportResult result = apply_import(records, s, proposals);
  if (result.error.empty()) check(result.records.size() % kRecordSize == 0);
  // Every proposal taken, close matches too: the register keeps its size
  // but for the new records.
  const std::unique_ptr<bool[]> all(new bool[proposals.size() + 1]);
  std::fill_n(all.get(), proposals.size(), true);
  ImportResult everything =
      apply_import(records, s, proposals, std::span<const bool>(all.get(), proposals.size()));
  if (everything.error.empty())
    check(everything.records.size() ==
          records.size() + static_cast<size_t>(everything.added) * kRecordSize);
  summary_text(summarize_import(s, proposals, result));
}

}  // namespace tal::fuzz
