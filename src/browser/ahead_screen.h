// F8: the balance ahead, the schedules and the schedules proposed from the
// records. Program tier.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tal {

struct Tal;

// Shows the balance ahead until ESCAPE (or F8), then puts back the screen
// as it was. Items put into the register are each an undo step. The
// schedules are also proposed from `last_year` (register records).
void show_balance_ahead(Tal& t, std::span<const uint8_t> last_year);

// The notice on row 23 of the screen.
inline constexpr std::string_view kAheadNotice =
    " LEFT RIGHT days ENTER enter + all due A add E edit DELETE remove ESCAPE back";

}  // namespace tal
