// What is coming: the schedules of an account (a record template and a
// rule of dates), the lines of the schedules file that keeps them, the
// balance ahead of today with its lowest point, the scheduled items that
// are due, and the schedules the records show without being told. A model
// room: it is handed the schedules file's text and the registers as record
// bytes (FFh or "~" for an empty position), touches no file and no screen,
// and returns what it found; the program tier reads, writes and shows.
// Money is in cents as the balances read a record's Amount.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "register/dates.h"
#include "register/record.h"

namespace tal {

// --- Days ---------------------------------------------------------------------

struct CivilDay {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend bool operator==(const CivilDay&, const CivilDay&) = default;
};
CivilDay civil_day(DayNumber n);
int days_in_month(int year, int month);
// "3/14", the way the notices name a day.
std::string short_day(DayNumber n);
// "2026-03-14", as the schedules file and the scripts' output write one.
std::string iso_day(DayNumber n);

// --- Schedules ------------------------------------------------------------------

enum class Repeat : uint8_t {
  monthly,  // on a day of each month; past the month's last day, that day
  twice,    // on two days of each month
  weeks,    // every N weeks from a first day
  yearly,   // on a month and day (29 February: 28 February in other years)
};

struct Rule {
  Repeat repeat = Repeat::monthly;
  int day = 1;                     // monthly, twice, yearly: the day (1 to 31)
  int second_day = 0;              // twice: the other day
  int month = 1;                   // yearly
  int weeks = 1;                   // weeks: the step, 1 to 52
  DayNumber from = 0;              // weeks: the first day
  std::optional<DayNumber> until;  // the last day it may fall on
  friend bool operator==(const Rule&, const Rule&) = default;
};

// The Number a scheduled record gets: the next check number, or a word.
enum class NumberKind : uint8_t { check, deposit, debit, credit };

struct Schedule {
  Rule rule;
  NumberKind kind = NumberKind::debit;
  std::string payee;     // at most 27 characters
  std::string category;  // at most 3, may be empty
  int64_t cents = 0;     // the Amount, positive
  std::string memo;      // at most 17
  friend bool operator==(const Schedule&, const Schedule&) = default;
};

// A schedule with the record's template (69 bytes): its Number's kind, its
// Payee/Note, Category, Amount and Memo; the rule is left to the caller.
Schedule schedule_from_record(const uint8_t* record);

// Money in (deposit, credit memo) is positive, money out negative.
int64_t signed_cents(const Schedule& s);
// The days the rule falls on from `first` through `last`, in order.
std::vector<DayNumber> rule_days(const Rule& r, DayNumber first, DayNumber last);
// Days either side of its date a record still stands for a scheduled item.
int match_days(const Rule& r);

// One schedule a line: RULE | NUMBER | PAYEE | CATEGORY | AMOUNT | MEMO,
// the rule "monthly 15", "twice 1 15", "every 2 weeks from 2026-01-09" or
// "yearly 3/14", each with an optional "until 2026-12-31"; NUMBER "check",
// "DEP", "DM" or "CM". "|" never stands in a register's text.
std::string schedule_line(const Schedule& s);
std::string rule_text(const Rule& r);
// The schedule a line writes; nothing when it is none (`why` says what is wrong).
std::optional<Schedule> parse_schedule_line(std::string_view line, std::string* why = nullptr);
std::optional<Rule> parse_rule(std::string_view text);

// The schedules file: a schedule a line, "buffer AMOUNT [DAYS]" (the
// balance to stay above, default 0.00, and the days the warning looks
// ahead, default 14), "#" comment lines and empty lines. Its lines are
// kept, so that writing it back keeps the comments and the lines it could
// not read as they were.
inline constexpr int kDefaultWarningDays = 14;
struct ScheduleBook {
  std::vector<Schedule> schedules;
  int64_t buffer = 0;
  int warning_days = kDefaultWarningDays;
  struct BadLine {
    int line;  // from 1
    std::string why;
  };
  std::vector<BadLine> bad_lines;
  // The file's lines as read; for each schedule the line it came from (-1
  // for one added since).
  std::vector<std::string> lines;
  std::vector<int> line_of;
  int buffer_line = -1;
};
ScheduleBook parse_schedule_book(std::string_view text);
// The file's text: its lines as read, a schedule's line as it is now, the
// lines of removed schedules left out, new schedules at the end.
std::string schedule_book_text(const ScheduleBook& book);
void add_schedule(ScheduleBook& book, const Schedule& s);
void remove_schedule(ScheduleBook& book, int index);

// --- The balance ahead --------------------------------------------------------------

// A register and its year.
struct Register {
  std::span<const uint8_t> records;  // a multiple of 69 bytes
  int year = 0;
};

enum class ItemSource : uint8_t {
  record,     // a record of the register dated after today
  scheduled,  // a scheduled item not in the register
  due,        // a scheduled item whose day has come and that is not in the register
};

struct AheadItem {
  DayNumber day = 0;
  ItemSource source = ItemSource::record;
  int record = -1;    // the register record (index), for a record
  int schedule = -1;  // the schedule, for a scheduled or due item
  int64_t cents = 0;  // signed
  int64_t balance = 0;
  std::string number;  // as the row shows it: "1043", "DEP", "check"
  std::string payee;
  std::string category;
};

struct Ahead {
  DayNumber today = 0;
  DayNumber last = 0;            // the window's last day
  int64_t start = 0;             // the checkbook balance of today: every record not dated after it
  std::vector<AheadItem> items;  // due items first, then by day
  int64_t lowest = 0;            // the lowest balance in the window, `start` included
  DayNumber lowest_day = 0;
  int lowest_item = -1;  // the item it falls on, -1 for today's balance
};

// The balance ahead from today through `last`. Due items are those of the
// last 31 days in the register's year that no record stands for:
// a record of the same payee (as the payee memory compares them) and
// amount within the rule's match days (same_payee); a record stands for one item only.
// A record's day is its Month and Day in the register's year; a record
// without a date counts as today's.
Ahead balance_ahead(const Register& reg, std::span<const Schedule> schedules, DayNumber today,
                    DayNumber last);
// The number of due items of a balance ahead.
int due_count(const Ahead& a);
// The first day in the warning's window whose balance is below the
// buffer, and that balance.
struct LowPoint {
  DayNumber day = 0;
  int64_t balance = 0;
};
std::optional<LowPoint> below_buffer(const Ahead& a, int64_t buffer);

// The record (69 bytes, FFh for an empty position) a scheduled item
// becomes on `day` of the register's year: Number the check number given
// (for a check) or the kind's word, the date, the template's text, Mark
// empty.
std::array<uint8_t, kRecordSize> scheduled_record(const Schedule& s, DayNumber day,
                                                  std::string_view check_number);

// --- Found in the records -------------------------------------------------------------

struct ScheduleProposal {
  Schedule schedule;
  bool varies = false;  // the amounts vary: "about", with the range
  int64_t lowest_cents = 0;
  int64_t highest_cents = 0;
  int seen = 0;  // the records it was found from
};

// The schedules the records of this year and last year show: the same
// payee (as the payee memory compares them) and direction of money
//   - on about the same day (3 days either way) of the month, once a month,
//     in at least three of the last four months;
//   - every 14 days (a day either way), at least four times in a row up to
//     the last four weeks;
//   - on about the same date (10 days either way) a year apart.
// The amount is the last record's. None for a payee that a schedule has
// already.
std::vector<ScheduleProposal> propose_schedules(const Register& reg, const Register& last_year,
                                                std::span<const Schedule> schedules,
                                                DayNumber today);

// A payee as the payee memory compares it: its words, upper case.
std::string payee_key(std::string_view payee);
// Whether two texts name one payee: every word of the one with fewer
// words is among the other's ("City Water" and "CITY WATER UTIL").
bool same_payee(std::string_view a, std::string_view b);

}  // namespace tal
