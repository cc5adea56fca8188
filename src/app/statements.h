// The statements remembered beside the register, in NAME.statements (for
// CHECKS.26, CHECKS.26.statements in the same folder, so that it moves
// with the register): read when the register is, never trusted (a file
// that does not read is told and kept as it is, and the import goes on as
// without it), written with the register's save only, and listed by
// `tal --statements [csv] FILE`. Program tier: it takes the program object.
#pragma once

#include <string>
#include <vector>

#include "import/memory.h"

namespace tal {

struct Tal;

// The memory file of the register at `register_path`.
std::string statement_memory_path(const std::string& register_path);

// The memory of the register just read into `t.statements`; the notice
// ("tal: ...") when its file is there but does not read, else empty.
std::string read_statement_memory(Tal& t);

// The statement taken into the memory, to be written with the next save.
void remember_taken_statement(Tal& t, RememberedStatement statement);

// Writes the memory when it changed, dropping the statements of this run
// that F4 took back: replaced atomically, mode 600. The message when it
// could not be written; empty otherwise.
std::string save_statement_memory(Tal& t);

// After a command that may change the register: a record that a
// remembered statement took, changed in its Amount or Mark or deleted, is
// told on row 23 ("ON THE 12/31 STATEMENT: F4 TAKES IT BACK"), unless
// `quiet` (F4 and F5 themselves).
void tell_statement_change(Tal& t, bool quiet = false);

// What row 23 says of the last statement with a closing balance: "AGREES
// WITH THE 10/20 STATEMENT", or "THE 10/20 STATEMENT DIFFERS BY 12.34: 2
// OF ITS RECORDS CHANGED"; empty without one. `only_differs` leaves out
// the agreeing form (the start-up says only what is wrong).
std::string standing_notice(Tal& t, bool only_differs);

// F3: the reconcile screen, opening with the last statement's day and
// closing balance; one that the user leaves with ENTER reconciled to 0.00
// is remembered as a statement of today, with the records it marked.
void reconcile_by_hand(Tal& t);

// Runs `--statements [csv] FILE`: the words after "--statements".
int run_statements(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
