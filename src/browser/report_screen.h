// F6: the year report on the screen, the months with a bar for money out
// and the categories of the year or of one month. Program tier.
#pragma once

namespace tal {

struct Tal;

// Shows the report until ESCAPE (or F6), then puts back the screen as it was.
void show_year_report(Tal& t);

}  // namespace tal
