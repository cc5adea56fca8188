// Dates of the register: a record's Month and Day read as a day of the
// register's year, and the calendar they are checked against. Model tier:
// reads record bytes only.
#pragma once

#include <cstdint>
#include <optional>

namespace tal {

struct RecordDate {
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's last day
};

// A real day of the Gregorian calendar (29 February only in leap years).
bool is_calendar_date(int year, int month, int day);

// The record's Month and Day as a date of `year`: one or two digits each
// ("05" allowed, trailing blanks left out), making a real day of that year;
// nothing otherwise (month "13", an empty day, 30 February).
std::optional<RecordDate> record_date(const uint8_t* record, int year);

}  // namespace tal
