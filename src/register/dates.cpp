/*
 * Reads the Month and Day bytes of a record and judges them against the Gregorian calendar. Both
 * fields go through small_number, whose -1 for unreadable text fails the range checks that follow,
 * so a bad field needs no test of its own. A carried record's older date makes a round trip
 * through the Memo: carried_date_text writes it and carried_from parses it, so the two must agree
 * on its form.
 */
#include "register/dates.h"

#include <string_view>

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
  // An empty position ends the field whatever follows it, but a digit after a blank is refused: "5
  // " gives 5, " 5" gives -1.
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
  // An empty or unreadable Month arrives here as -1, which leaves the Day held only to 1 to 31.
  if (month < 1 || month > 12) return day >= 1 && day <= 31;
  return is_calendar_date(year, month, day);
}

bool date_empty(const uint8_t* record) {
  return field_empty(record, kMonth) && field_empty(record, kDay);
}

bool is_calendar_date(int year, int month, int day) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table lookup, which month - 1 indexes.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// Days from civil, after H. Hinnant's algorithm for the Gregorian calendar.
DayNumber day_number(int year, int month, int day) {
  // Years are counted from March, so that a leap day falls at the year's end. 1 January 1970
  // becomes year 1969 with era 4, doy 306 and doe 135080, and 584388 + 135080 - 719468 gives 0.
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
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

namespace {

constexpr std::string_view kCarriedFrom = "from ";

std::string two_digit_year(int year) {
  // The second modulo keeps a negative year in range: -1, the year before a register_year of 0,
  // gives "99".
  const int yy = ((year % 100) + 100) % 100;
  return {static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10)};
}

// A number of one or two digits without a leading zero at the start of
// `text`, taken off it; -1 for none.
int take_number(std::string_view& text) {
  // Counts up to three digits, so that a third one is seen and refused instead of being left in
  // the text.
  size_t n = 0;
  while (n < text.size() && n < 3 && is_digit(static_cast<uint8_t>(text[n]))) ++n;
  if (n == 0 || n > 2 || text[0] == '0') return -1;
  const int v = n == 1 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
  text.remove_prefix(n);
  return v;
}

}  // namespace

std::string carried_date_text(const RecordDate& date, int year) {
  return std::string(kCarriedFrom) + std::to_string(date.month) + "/" + std::to_string(date.day) +
         "/" + two_digit_year(year);
}

std::optional<RecordDate> carried_from(const uint8_t* record, int year) {
  const auto date = record_date(record, year);
  if (!date || date->month != 1 || date->day != 1) return std::nullopt;
  std::string_view memo(reinterpret_cast<const char*>(record + kMemo.offset), kMemo.width);
  memo = memo.substr(0, memo.find(static_cast<char>(kEmpty)));
  while (!memo.empty() && memo.back() == ' ') memo.remove_suffix(1);
  // "from M/D/YY" at the end, the whole Memo or after a blank.
  const size_t at = memo.rfind(kCarriedFrom);
  if (at == std::string_view::npos || (at > 0 && memo[at - 1] != ' ')) return std::nullopt;
  std::string_view rest = memo.substr(at + kCarriedFrom.size());
  const int month = take_number(rest);
  if (month < 0 || rest.empty() || rest[0] != '/') return std::nullopt;
  rest.remove_prefix(1);
  const int day = take_number(rest);
  // Comparing all that is left refuses text after the year as well as a wrong year: for 2027 only
  // "/26" passes.
  if (day < 0 || rest != "/" + two_digit_year(year - 1)) return std::nullopt;
  if (!is_calendar_date(year - 1, month, day)) return std::nullopt;
  return RecordDate{month, day};
}

}  // namespace tal
