// Payee memory at import: the user's rules ($XDG_CONFIG_HOME/tal/payees),
// the learned pairs ($XDG_DATA_HOME/tal/payees) and last year's register
// beside this one (CHECKS.25 for CHECKS.26, only read), read through the
// file service, and the pairs learned from the lines an import matched.
// Program tier: the model is in payees/, the proposals for a statement's
// new lines in import/apply.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/match.h"
#include "payees/payees.h"
#include "statement/statement.h"

namespace tal {

struct Tal;

// The rules file and the learned pairs file; empty when there is no home
// folder to find them in.
std::string payee_rules_path();
std::string learned_pairs_path();

// The memory for the register in the store: both files and last year's
// register read (a missing one is none); what could not be read is told in
// `problems`, one line each, and left out.
struct PayeeMemoryRead {
  PayeeMemory memory;
  std::vector<std::string> problems;
};
PayeeMemoryRead read_payee_memory(Tal& t);

// After an import that changed the register: each line matched to a record
// of the register (a match or a close match taken, or a line cleared
// before) teaches its bank text to be that record's payee and category.
// `accepted` holds one flag a line (all when empty). The pairs wait for
// the register's save, which merges them into the learned pairs file.
void learn_line_payees(Tal& t, const Statement& statement, std::span<const Proposal> proposals,
                       const std::vector<bool>& accepted = {});

}  // namespace tal
