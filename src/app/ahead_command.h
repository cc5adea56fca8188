// The schedules beside the register (CHECKS.schedules for CHECKS.26 and
// every other year of the account), read at start-up and written with the
// register's save only; the notices start-up gives of due items and a low
// balance ahead; and `tal --ahead [csv] [DAYS] FILE` for scripts. Program
// tier: the figures are in ahead/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ahead/ahead.h"

namespace tal {

struct Tal;

struct AheadState {
  ScheduleBook book;
  std::string path;      // the schedules file; empty until the register is named
  bool readable = true;  // false: the file is there but could not be read; never written
  bool changed = false;  // the schedules differ from the file's
  bool present = false;  // the file is there: the account uses schedules
};

// "CHECKS.schedules" beside "CHECKS.26": the register's name without its
// year.
std::string schedules_path(const std::string& register_name);

// Reads the schedules file of the named register; what could not be read
// (the file, a bad line) is told in the returned lines and left out.
std::vector<std::string> read_schedules(Tal& t);
// Writes the schedules file when the schedules changed (atomically, mode
// 600); the message when that failed, else empty.
std::string write_schedules(Tal& t);

// Today as a day number, from the machine's clock.
DayNumber today_day(Tal& t);
// The register in the store.
Register loaded_register(Tal& t);
// The balance ahead of the loaded register from today through `last`.
Ahead loaded_ahead(Tal& t, DayNumber last);

// Start-up's row 23: "3 SCHEDULED RECORDS DUE: F8", then "LOW BALANCE
// AHEAD: -123.45 ON 3/14: F8" when the lowest balance within the buffer's
// days falls below it; empty when neither, and for an account without a
// schedules file.
std::string ahead_notice(Tal& t);

// F8: last year's register read beside this one (none when it cannot be
// read), then the balance ahead's screen.
void balance_ahead_key(Tal& t);

// Runs `--ahead [csv] [DAYS] FILE`: the words after "--ahead". Returns the
// exit status: 0; 4 when the balance falls below the buffer within DAYS;
// 2 for a wrong command line or file name; 1 when the file cannot be read
// or the output not written.
int run_ahead(Tal& t, const std::vector<std::string>& words);

}  // namespace tal
