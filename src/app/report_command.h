// The year report outside the full screen, `tal --report [csv] FILE`, and
// the categories file that names the category codes for the report screen,
// this command and the journal export. Program tier: it takes the program
// object and reads the file through the machine's file service.
#pragma once

#include <string>
#include <vector>

#include "report/report.h"

namespace tal {

struct Tal;

// $XDG_CONFIG_HOME/tal/categories, else ~/.config/tal/categories; empty
// when there is no home folder.
std::string category_names_path();

// The names of the categories file; none when it is missing. What keeps
// a name from being used (an unreadable file, a line that is no category
// line) is added to `problems`, one message each.
CategoryNames read_category_names(Tal& t, std::vector<std::string>& problems);

// The report's figures of the loaded register, of the register's year.
// The year the register's report is of.
int report_year(const Tal& t);
YearReport register_report(Tal& t);

// F6: the figures brought up to date with the register and the names of
// the categories file, then the report screen.
void year_report_key(Tal& t);

// The report as CSV: the month rows, then a row for each category.
std::string report_csv(YearReport& r, const CategoryNames& names);

// Runs `--report [csv] FILE`: the words after "--report". Returns the exit
// status: 0; 2 for a wrong command line or file name; 1 when the file
// cannot be read or the output not written.
int run_report(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
