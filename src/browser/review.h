// The review of a bank statement's proposals, opened by `tal --import`
// before the main menu: one row per statement line with what it proposes
// (a record to mark "X", a new record, a close match, a conflict, a
// possible match, a line outside the year or one that cannot be read),
// the file's skipped rows after them, and on two rows below the list the
// highlighted line whole with the reason of its proposal. SPACE takes or
// leaves a proposal, M matches a line by hand to an open record it lists,
// N makes a possible match a new record, P switches a new line between the
// payee proposed and the bank's text; ENTER gives the user's decisions,
// ESCAPE none. The screen only shows: it is handed the proposals and the
// payees and returns what the user took; the import (app/import.h) acts on
// it. Rows 0 to 23 of the screen, or the whole of a larger terminal.
// Program tier.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/apply.h"
#include "import/match.h"
#include "statement/statement.h"

namespace tal {

struct Tal;

// What the review shows: the statement, one proposal a line, the payee
// proposed for each new line, and what the program knows beyond the lines.
struct ReviewOffer {
  const Statement& statement;
  std::string_view name;  // the statement file, as the title names it
  std::span<const Proposal> proposals;
  const LinePayees& payees;
  std::string warning;  // no line agrees with the register
  // Why nothing of it may be imported (the statement of another account):
  // shown on the message row; ENTER and SPACE are refused.
  std::string refusal;
};

// The user's decisions at ENTER, one flag a statement line each.
struct ReviewDecision {
  std::vector<bool> taken;      // the proposal taken (only lines that can be)
  std::vector<bool> bank_text;  // P: a new line keeps the bank's text
  // The proposals as the user left them: a line matched by hand (M) is
  // by_hand with its record, a possible match made new (N) new_record.
  std::vector<Proposal> proposals;
};

struct Review;

// The review on the screen from its opening to close() (or its end): the
// screen before it is put back then.
class ReviewScreen {
 public:
  ReviewScreen(Tal& t, const ReviewOffer& offer);
  ~ReviewScreen();
  ReviewScreen(const ReviewScreen&) = delete;
  ReviewScreen& operator=(const ReviewScreen&) = delete;

  // The keys until the user decides: the decisions at ENTER, nothing at
  // ESCAPE (the screen before the review then put back).
  std::optional<ReviewDecision> decide();
  // The decisions could not be carried out: `message` is shown with the
  // error tone, and decide() goes on with the same lines.
  void refuse(std::string_view message);
  // The screen before the review put back.
  void close();

 private:
  std::unique_ptr<Review> review_;
};

// The notice on row 23 after an import kept without its reconcile.
inline constexpr std::string_view kImportedNotice =
    "The statement is imported: F3 reconciles it, F4 takes it back";

// `text` in at most `width` characters: a text that is longer is cut after
// a whole word and ends in "..." (a first word longer than that is cut
// within it, as nothing else would show).
std::string cut_at_word(std::string_view text, size_t width);

}  // namespace tal
