// F8: the balance ahead, the schedules and the schedules proposed from the
// records. Program tier.
#pragma once

#include <string>
#include <string_view>

namespace tal {

struct Tal;

// Shows the balance ahead until ESCAPE (or F8), then puts back the screen
// as it was. Items put into the register are each an undo step.
void show_balance_ahead(Tal& t);

// The notice on row 23 of the screen.
inline constexpr std::string_view kAheadNotice =
    " LEFT RIGHT days ENTER enter + all due A add E edit DELETE remove ESCAPE back";

}  // namespace tal
