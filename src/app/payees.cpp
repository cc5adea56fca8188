/*
 * Builds the payee memory an import works with from three sources: the rules file, the learned
 * pairs file, and an index over this year's and last year's registers. A source that cannot be
 * read adds a line to the problems and the reading goes on. Learning runs the other way: matched
 * lines become pairs, but nothing is written here. The pairs are queued as a pending update, which
 * is written only after the register itself has been saved.
 */
#include "app/payees.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "app/tal.h"
#include "app/user_files.h"
#include "register/dates.h"
#include "report/report.h"

namespace tal {

namespace {

constexpr std::string_view kFileTail = "/tal/payees";

// Why a file of payees could not be read.
std::string problem_reason(int err) {
  return small_file_reason(err) + "; read without it";
}

std::string problem(const std::string& path, int err) {
  return error_text(path, problem_reason(err));
}

// A line cleared before teaches whatever its flag says, since no choice was asked for it; any
// other kind must be both accepted and one that marks a record.
bool learns(const Proposal& p, bool accepted) {
  switch (p.kind) {
    case ProposalKind::already_cleared:
      return true;
    default:
      return accepted && marks_record(p.kind);
  }
}

}  // namespace

std::string payee_rules_path() {
  return config_file_path(kFileTail);
}

std::string learned_pairs_path() {
  return data_file_path(kFileTail);
}

PayeeMemoryRead read_payee_memory(Tal& t) {
  PayeeMemoryRead read;
  pc::Files& files = t.m.files();
  std::string text;
  const std::string rules = payee_rules_path();
  if (int err = read_small_file(files, rules, text, kLargestRulesFile)) {
    read.problems.push_back(problem(rules, err));
  } else {
    read.memory.rules = parse_payee_rules(text);
    if (!read.memory.rules.bad_lines.empty())
      read.problems.push_back(
          error_text(rules, "line " + std::to_string(read.memory.rules.bad_lines.front()) +
                                ": not TEXT = PAYEE ; CATEGORY, left out"));
  }
  const std::string learned = learned_pairs_path();
  if (int err = read_small_file(files, learned, text, kLargestLearnedFile)) {
    read.problems.push_back(problem(learned, err));
  } else {
    read.memory.learned = parse_learned_pairs(text);
  }
  std::vector<uint8_t> last_year;
  if (std::string problem = read_last_year(t, last_year); !problem.empty())
    read.problems.push_back(problem);
  const int year = register_year(t.file.year_text);
  read.memory.index = index_payees(register_records(t.store), year, last_year, year - 1);
  return read;
}

void learn_line_payees(Tal& t, const Statement& statement, std::span<const Proposal> proposals,
                       const std::vector<bool>& accepted) {
  const std::string path = learned_pairs_path();
  if (path.empty()) return;
  LearnedPairs learned;
  const auto records = register_records(t.store);
  const size_t count = records.size() / kRecordSize;
  for (size_t i = 0; i < proposals.size() && i < statement.lines.size(); ++i) {
    const Proposal& p = proposals[i];
    // A list of flags shorter than the proposals counts the rest as not taken: with 3 flags,
    // proposal 3 (the fourth) teaches only if it was already cleared.
    const bool taken = accepted.empty() || (i < accepted.size() && accepted[i]);
    if (!learns(p, taken) || p.record < 0 || static_cast<size_t>(p.record) >= count) continue;
    learn_pair(learned, statement.lines[i].name, records.data() + p.record * kRecordSize);
  }
  if (learned.empty()) return;
  PendingUpdate u;
  u.not_done = "payees not learned: ";
  u.update.path = path;
  u.update.limit = kLargestLearnedFile;
  // Merged into the file as it is then, so that pairs another run learned
  // meanwhile stay.
  u.update.change = [learned](const std::optional<std::string>& current) {
    // Runs at the save, after this function has returned, so the new pairs are captured by copy. A
    // missing file counts as no pairs.
    LearnedPairs pairs = parse_learned_pairs(current.value_or(""));
    // For a key the file already holds, the new pair wins.
    for (const auto& [key, fill] : learned) pairs[key] = fill;
    return std::optional<std::string>(learned_pairs_text(pairs));
  };
  u.undo_step = undo_step_serial(t.undo);
  t.user_files.pending.push_back(std::move(u));
}

}  // namespace tal
