// Pieces the statement readers share: dates before their order is known,
// trimming, and the messages' place names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "statement/statement.h"

namespace tal::statement_parse {

// A date's three numbers as written; with a month name the month is known.
struct RawDate {
  int first = 0, second = 0, third = 0;
  int digits_first = 0, digits_third = 0;  // how many digits the year candidates had
  bool year_first = false;                 // 2026-01-05, 20260105
  bool named_month = false;                // the date is complete as read
  StatementDate named;                     // the date, for a named month
};

std::optional<RawDate> split_date(std::string_view text);

// The order that reads every date of the file, or an error text when the
// dates say both, or could be read either way. A file whose dates all read
// both ways is read in the order under which they span at most 62 days
// while the other order spans more than twice as long: a statement covers
// one period. `order` is automatic when no date needs an order.
struct OrderChoice {
  DateOrder order = DateOrder::automatic;
  std::string error;
};
OrderChoice choose_order(std::span<const RawDate> dates, DateOrder given);

// The date in that order; nothing for a day that is not in the calendar.
std::optional<StatementDate> make_date(const RawDate& raw, DateOrder order);

bool valid_date(const StatementDate& d);
std::string_view trim(std::string_view s);
// Digits of a check number without leading zeros; empty when it is none.
std::string check_digits(std::string_view s);
// Marks a line unreadable when its amount is above 9999999.99, the most
// an Amount holds.
void check_amount_fits(StatementLine& line);
// What a reader found of a line's date and amount, and how its problems
// are worded in that format.
struct RawLine {
  bool has_date = false;
  std::optional<StatementDate> date;  // the date as read, when it is one
  bool has_amount = false;
  std::optional<int64_t> cents;                          // the amount as read, when it is one
  std::string no_date, bad_date, no_amount, bad_amount;  // the problems' texts
};
// The line's date and amount, or its first problem (no date, a date that
// is none, no amount, an amount that is none, or one that no Amount holds).
void line_from_raw(StatementLine& line, const RawLine& raw);
// The statement, or the message for one of more than kMostStatementLines.
StatementRead finish_statement(Statement&& statement, std::string_view name);
// "NAME: line 12: "
std::string at_line(std::string_view name, int line);
// A statement's text as a message shows it: a control character as "?",
// cut to `width` bytes (never inside a UTF-8 character) with "..." after.
std::string shown_text(std::string_view text, size_t width = 40);
// The same in double quotes: "\"12.3.4\"".
std::string quoted(std::string_view text);

}  // namespace tal::statement_parse
