// The review of a bank statement's proposals, opened by `tal --import`
// before the main menu: one row per statement line with what it proposes
// (a record to mark "X", a new record, a close match, a conflict, a line
// outside the year or one that cannot be read), and on two rows below the
// list the highlighted line whole with the reason of its proposal. SPACE
// takes or leaves a proposal; ENTER puts the taken ones in the register and
// opens the reconcile screen with them marked and the statement's closing
// balance; ESCAPE leaves the register as it was. From ENTER on the import
// is the user's: leaving the reconcile screen by any way keeps it, and the
// import and its reconcile are one undo step. Rows 0 to 23. Program tier.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "statement/match.h"
#include "statement/statement.h"

namespace tal {

struct Tal;

enum class ReviewEnd {
  imported,  // ENTER: the register holds the import, reconciled or not
  left,      // ESCAPE in the review: nothing changed
};

// What the program knows of the statement beyond its lines.
struct ReviewChecks {
  // Why nothing of it may be imported (the statement of another account):
  // shown on the message row; ENTER and SPACE are refused.
  std::string refusal;
  // Called once the import is in the register (the account remembered).
  std::function<void()> imported;
};

// Matches the statement against the register and reviews the proposals.
ReviewEnd review_import(Tal& t, const Statement& statement, std::string_view name,
                        const ReviewChecks& checks = {});
// The review of proposals made already, one per statement line.
ReviewEnd review_proposals(Tal& t, const Statement& statement, std::string_view name,
                           std::vector<Proposal> proposals, const ReviewChecks& checks = {});

// The notice on row 23 after an import kept without its reconcile.
inline constexpr std::string_view kImportedNotice =
    "The statement is imported: F3 reconciles it, F4 takes it back";

// `text` in at most `width` characters: a text that is longer is cut after
// a whole word and ends in "..." (a first word longer than that is cut
// within it, as nothing else would show).
std::string cut_at_word(std::string_view text, size_t width);

}  // namespace tal
