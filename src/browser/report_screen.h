// F6: the year report on the screen, the months with a bar for money out
// and the categories of the year or of one month. Program tier: it only
// shows the figures it is handed.
#pragma once

#include "report/report.h"

namespace tal {

struct Tal;

// Shows the report until ESCAPE (or F6), then puts back the screen as it
// was. The category lines of a period are made when it is first shown.
void show_year_report(Tal& t, ReportFigures& figures);

}  // namespace tal
