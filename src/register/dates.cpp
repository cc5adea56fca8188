#include "register/dates.h"

#include "register/record.h"

namespace tal {

namespace {

// One or two digits, then blanks or empty positions to the field's end, as
// a number; -1 for anything else.
int small_number(const uint8_t* record, Field f) {
  int v = 0;
  int digits = 0;
  int i = 0;
  for (; i < f.width && is_digit(record[f.offset + i]); ++i, ++digits) {
    v = v * 10 + (record[f.offset + i] - '0');
  }
  for (; i < f.width; ++i) {
    const uint8_t c = record[f.offset + i];
    if (c == kEmpty) break;
    if (c != ' ') return -1;
  }
  return digits == 0 ? -1 : v;
}

// A field of empty positions and blanks only.
bool field_empty(const uint8_t* record, Field f) {
  for (int i = 0; i < f.width; ++i) {
    const uint8_t c = record[f.offset + i];
    if (c != kEmpty && c != ' ') return false;
  }
  return true;
}

}  // namespace

bool month_allowed(const uint8_t* record) {
  if (field_empty(record, kMonth)) return true;
  const int month = small_number(record, kMonth);
  return month >= 1 && month <= 12;
}

bool day_allowed(const uint8_t* record, int year) {
  if (field_empty(record, kDay)) return true;
  const int day = small_number(record, kDay);
  const int month = small_number(record, kMonth);
  if (month < 1 || month > 12) return day >= 1 && day <= 31;
  return is_calendar_date(year, month, day);
}

bool date_empty(const uint8_t* record) {
  return field_empty(record, kMonth) && field_empty(record, kDay);
}

bool is_calendar_date(int year, int month, int day) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

std::optional<RecordDate> record_date(const uint8_t* record, int year) {
  const int month = small_number(record, kMonth);
  const int day = small_number(record, kDay);
  if (!is_calendar_date(year, month, day)) return std::nullopt;
  return RecordDate{month, day};
}

int register_year(std::string_view year_text) {
  int y = 0;
  for (char c : year_text) {
    if (!is_digit(static_cast<uint8_t>(c))) return 0;
    y = y * 10 + (c - '0');
  }
  return y;
}

}  // namespace tal
