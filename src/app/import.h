// The commands on the bank's statement and on next year's register:
// `tal --import STATEMENT [--yes] [--csv-columns LIST] [--date-format ORDER]
// [--new-account] FILE` and `tal --new-year FILE`. The account an OFX
// statement is of is remembered for the register in the accounts file
// ($XDG_DATA_HOME/tal/accounts), and a statement of another is refused. The statement is read
// through the machine's file service before any screen; without --yes the start-up goes on to the
// full screen. Both ways run one import: match, propose payees, [the review], apply, [the
// reconcile], the undo step, learn payees, remember the account, save. Program tier: it takes
// the program object.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/match.h"
#include "pc/files.h"
#include "register/file.h"
#include "statement/statement.h"

namespace tal {

struct Tal;

// What the command line asked of an import, and the statement read for it.
struct ImportState {
  bool requested = false;              // --import was given
  std::string statement_path;          // its operand
  bool yes = false;                    // --yes
  bool new_account = false;            // --new-account: the statement's account is the register's
  bool options_given = false;          // --yes, --csv-columns, --date-format or --new-account seen
  StatementOptions options;            // --csv-columns and --date-format
  std::optional<Statement> statement;  // read at start-up, for the review
};

// The option words of an import, taken by the dispatch: the word at `i`
// (with its operand, `i` moved past it). Exit status 2 after a message
// when the word is wrong.
std::optional<int> take_import_option(Tal& t, const std::vector<std::string>& args, size_t& i);

// Once every option is taken: a wrong combination (exit 2), the --yes run
// on the register named by `rest` (its exit status), or nothing when the
// start-up goes on (no import, or one for the full screen).
std::optional<int> finish_import_options(Tal& t, const std::vector<std::string>& rest);

// Why the statement may not go into the register: it is of another account
// than the one remembered for it, and --new-account was not given, or the
// accounts file cannot be read to tell; empty when it may.
std::string account_refusal(pc::Files& files, const RegisterFileState& file, const ImportState& im,
                            const Statement& statement);
std::string account_refusal(Tal& t, const Statement& statement);
// The statement's account remembered for the register, when it names one
// and the register has none yet (or --new-account was given), in
// $XDG_DATA_HOME/tal/accounts (else ~/.local/share/tal/accounts): an
// update that waits for the register's save.
void remember_statement_account(Tal& t, const Statement& statement);

// The status of a --yes run that saved: 0 when every line was settled, 3
// when some are left for the user (a close match or a conflict, or every
// line, when the statement matches nothing: `warning`).
int yes_exit_status(std::span<const Proposal> proposals, const std::string& warning);

// Before the register is loaded for an import in the full screen: the
// statement read and the register there; false after a message (exit 1).
bool prepare_import(Tal& t);

// In the full screen, before the main menu: the review of the statement's
// proposals and the reconcile screen, when an import was asked for.
void run_import_screens(Tal& t);

// After the design's message on a register name that is none: which file
// that is, when an import was asked for (a statement named in its place).
void explain_register_name(Tal& t);

// Runs `--new-year FILE`: the words after "--new-year". Returns the exit
// status: 0; 2 for a wrong command line or file name; 1 when the register
// cannot be read or locked, or next year's cannot be written.
int run_new_year(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
