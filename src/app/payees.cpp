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
constexpr size_t kLargestPayeesFile = 16u << 20;  // far more than any user's rules or pairs

// Why a file of payees could not be read.
std::string problem_reason(int err) {
  return small_file_reason(err) + "; read without it";
}

std::string problem(const std::string& path, int err) {
  return error_text(path, problem_reason(err));
}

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
  if (int err = read_small_file(files, rules, text, kLargestPayeesFile)) {
    read.problems.push_back(problem(rules, err));
  } else {
    read.memory.rules = parse_payee_rules(text);
    if (!read.memory.rules.bad_lines.empty())
      read.problems.push_back(
          error_text(rules, "line " + std::to_string(read.memory.rules.bad_lines.front()) +
                                ": not TEXT = PAYEE ; CATEGORY, left out"));
  }
  const std::string learned = learned_pairs_path();
  if (int err = read_small_file(files, learned, text, kLargestPayeesFile)) {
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

std::string learn_line_payees(Tal& t, const Statement& statement,
                              std::span<const Proposal> proposals,
                              const std::vector<bool>& accepted) {
  const std::string path = learned_pairs_path();
  if (path.empty()) return {};
  pc::Files& files = t.m.files();
  // The file as it is now, so that pairs another run learned meanwhile stay.
  std::string text;
  if (int err = read_small_file(files, path, text, kLargestPayeesFile))
    return error_text("payees not learned: " + path, problem_reason(err));
  LearnedPairs pairs = parse_learned_pairs(text);
  bool changed = false;
  const auto records = register_records(t.store);
  const size_t count = records.size() / kRecordSize;
  for (size_t i = 0; i < proposals.size() && i < statement.lines.size(); ++i) {
    const Proposal& p = proposals[i];
    const bool taken = accepted.empty() || (i < accepted.size() && accepted[i]);
    if (!learns(p, taken) || p.record < 0 || static_cast<size_t>(p.record) >= count) continue;
    changed |= learn_pair(pairs, statement.lines[i].name, records.data() + p.record * kRecordSize);
  }
  if (!changed) return {};
  if (int err = make_folders(files, pc::folder_of(path)))
    return error_text("payees not learned: " + path, std::strerror(err));
  pc::Replacement r;
  r.path = path;
  r.temp = path + ".XXXXXX";
  r.prepare = [&files](pc::FileHandle h) { return files.set_mode(h, 0600); };
  const int err = pc::replace_file(files, r, learned_pairs_text(pairs));
  if (err != 0 && r.failed != pc::ReplaceStep::sync_folder)
    return error_text("payees not learned: " + path, std::strerror(err));
  return {};
}

}  // namespace tal
