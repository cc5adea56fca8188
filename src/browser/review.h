// The review of a bank statement's proposals, opened by `tal --import`
// before the main menu: one row per statement line with what it proposes
// (a record to mark "X", a new record, a conflict, a line outside the year
// or one that cannot be read). SPACE takes or leaves a proposal; ENTER puts
// the taken ones in the register and opens the reconcile screen with them
// marked and the statement's closing balance; ESCAPE leaves the register as
// it was. The import and its reconcile are one undo step. Program tier.
#pragma once

#include <string_view>

#include "statement/statement.h"

namespace tal {

struct Tal;

enum class ReviewEnd {
  imported,  // taken and reconciled: the register holds the import
  left,      // ESCAPE in the review or the reconcile: nothing changed
};
ReviewEnd review_import(Tal& t, const Statement& statement, std::string_view name);

}  // namespace tal
