// Dates of the register: a record's Month and Day read as a day of the
// register's year, and the calendar they are checked against. Model tier:
// reads record bytes only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tal {

struct RecordDate {
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's last day
};

// A real day of the Gregorian calendar (29 February only in leap years).
bool is_calendar_date(int year, int month, int day);

// A day as a number: days since 1 January 1970.
using DayNumber = int;
DayNumber day_number(int year, int month, int day);

// The record's Month and Day as a date of `year`: one or two digits each
// ("05" allowed, trailing blanks left out), making a real day of that year;
// nothing otherwise (month "13", an empty day, 30 February).
std::optional<RecordDate> record_date(const uint8_t* record, int year);

// The register year from a year text ("2026"); 0 for one that is not digits.
int register_year(std::string_view year_text);

// Whether the Month a record holds may stand as typed: empty, or a month,
// 1 to 12.
bool month_allowed(const uint8_t* record);
// Whether the Day may: empty, or a day that the record's month has in
// `year` (29 February only in a leap year); 1 to 31 while the Month holds
// no month.
bool day_allowed(const uint8_t* record, int year);
// Whether Month and Day are both empty (a record without a date).
bool date_empty(const uint8_t* record);

// A record that tal --new-year carried into a new year is dated 1/1, and
// keeps its date of the year before at the end of its Memo: "from
// 12/28/26" (month and day without leading zeros, the year's two digits).
std::string carried_date_text(const RecordDate& date, int year);
// That date of a record carried into `year`; nothing for any other record.
std::optional<RecordDate> carried_from(const uint8_t* record, int year);

}  // namespace tal
