/*
 * Turns the raw text of a bank statement's fields into dates, amounts in cents and check numbers,
 * and assembles them into statement lines or a reason why a line cannot be read. Dates take three
 * steps: split_date cuts the text into numbers without settling which is the day, choose_order
 * weighs all the statement's dates together, and make_date applies the chosen order to one of
 * them. line_from_raw then fills a line from its date and amount, and finish_statement caps the
 * number of lines. Two further parsers read settings, the date order and the CSV column names. The
 * functions share no state; unreadable input comes back as an empty optional, an empty string or a
 * problem text.
 */
#include "statement/parse.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "register/dates.h"
#include "register/text.h"

namespace tal {

namespace statement_parse {

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// ASCII only, whatever the locale: the bytes of a UTF-8 character pass through unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// English month names, matched on their first three letters.
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

// The month from 1 to 12, or 0 when the word names none. Letters after the third are not looked
// at, so "Jan", "JANUARY" and "Sept" all match.
int month_of_name(std::string_view word) {
  if (word.size() < 3) return 0;
  for (size_t i = 0; i < kMonths.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < 3; ++k) same = same && lower(word[k]) == kMonths[i][k];
    if (same) return static_cast<int>(i) + 1;
  }
  return 0;
}

// A two-digit year as the register names read it: 00 to 49 are 2000 to
// 2049, 50 to 99 are 1950 to 1999.
int full_year(int year, int digits) {
  // `digits` counts the characters written, not the size of the value: "26" becomes 2026, while
  // "0026" stays the year 26.
  if (digits > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

struct Token {
  std::string_view text;
  bool number = false;
};

}  // namespace

// The result is a view into the same bytes, so it lasts only as long as they do.
std::string_view trim(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The check number without "#" and leading zeros: "# 00123" gives "123". An empty result stands
// for no number, for text that is not all digits, and for zeros alone. The limit of 18 characters
// is applied before the zeros are dropped.
std::string check_digits(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '#') s = trim(s.substr(1));
  if (s.empty() || s.size() > 18) return "";
  for (char c : s)
    if (!digit(c)) return "";
  while (!s.empty() && s.front() == '0') s.remove_prefix(1);
  return std::string(s);
}

void check_amount_fits(StatementLine& line) {
  constexpr int64_t kLargest = 999999999;
  // The limit is in cents. A line already unreadable is passed over, so that its first problem is
  // the one kept.
  if (line.readable && (line.cents > kLargest || line.cents < -kLargest)) {
    line.readable = false;
    line.problem = "the amount is above 9999999.99, the most an Amount holds";
  }
}

// The first thing wrong is the one reported, the date before the amount. Date and cents are set
// only when both were read, so a line with a problem keeps what it held before.
void line_from_raw(StatementLine& line, const RawLine& raw) {
  if (!raw.has_date) {
    line.problem = raw.no_date;
  } else if (!raw.date) {
    line.problem = raw.bad_date;
  } else if (!raw.has_amount) {
    line.problem = raw.no_amount;
  } else if (!raw.cents) {
    line.problem = raw.bad_amount;
  } else {
    line.date = *raw.date;
    line.cents = *raw.cents;
  }
  // Readability follows from the problem text alone: the messages in `raw` must not be empty, and
  // a problem set before the call keeps the line unreadable.
  line.readable = line.problem.empty();
  check_amount_fits(line);
}

StatementRead finish_statement(Statement&& statement, std::string_view name) {
  // Exactly kMostStatementLines lines still pass. The index names the first line over the limit,
  // which exists only because the size was compared first.
  if (statement.lines.size() > kMostStatementLines)
    return {std::nullopt, at_line(name, statement.lines[kMostStatementLines].line) + "more than " +
                              std::to_string(kMostStatementLines) +
                              " transactions: not the statement of one register"};
  return {std::move(statement), ""};
}

std::string at_line(std::string_view name, int line) {
  return std::string(name) + ": line " + std::to_string(line) + ": ";
}

// `width` counts bytes, and the "..." of a shortened text comes on top of it. Control characters
// become "?", so the result stays on one line of a message.
std::string shown_text(std::string_view text, size_t width) {
  size_t end = text.size();
  // `text[end]` is the first byte left out; if it continues a character, that character would be
  // cut in two. "abé" at width 3 has the second byte of "é" at index 3, so the end moves back to 2
  // and "ab..." is shown.
  if (end > width) {
    end = width;
    // Back to the start of a UTF-8 character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string out;
  for (size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7F ? '?' : text[i];
  }
  if (end < text.size()) out += "...";
  return out;
}

std::string quoted(std::string_view text) {
  return "\"" + shown_text(text) + "\"";
}

bool valid_date(const StatementDate& d) {
  return d.year >= 1 && d.year <= 9999 && is_calendar_date(d.year, d.month, d.day);
}

// Only the shape is checked here: "45/99/2026" is split without complaint, and make_date turns it
// down. A text of any other shape gives nothing.
std::optional<RawDate> split_date(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.size() > 40) return std::nullopt;
  // A time after the date ("2026-01-05 10:00", "2026-01-05T10:00") is left out.
  if (size_t t = text.find_first_of(" T");
      t != std::string_view::npos && t >= 8 && text.find(':') != std::string_view::npos)
    text = trim(text.substr(0, t));
  RawDate r;
  // Eight digits together: YYYYMMDD, as OFX writes it.
  if (text.size() >= 8) {
    bool eight = true;
    for (size_t i = 0; i < 8; ++i) eight = eight && digit(text[i]);
    // A ninth digit means this is no YYYYMMDD; the text then falls through to the tokens, where a
    // single run of digits is refused.
    if (eight && (text.size() == 8 || !digit(text[8]))) {
      if (text.size() > 8) return std::nullopt;
      auto n = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
      };
      r.first = n(0, 4);
      r.second = n(4, 2);
      r.third = n(6, 2);
      r.digits_first = 4;
      r.year_first = true;
      return r;
    }
  }
  std::array<Token, 3> tokens;
  int count = 0;
  size_t i = 0;
  // A token is a run of digits or a run of letters, and a change from one to the other ends it, so
  // "05Jan2026" splits as "05 Jan 2026" does. Separators may be mixed or repeated, as in "Jan 5,
  // 2026".
  while (i < text.size()) {
    char c = text[i];
    if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',' || c == '\'') {
      ++i;
      continue;
    }
    size_t start = i;
    bool number = digit(c);
    while (i < text.size() &&
           (number ? digit(text[i])
                   : ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))))
      ++i;
    // Either the character is neither a separator, a digit nor a letter, or this would be a fourth
    // token, which the array has no room for.
    if (i == start || count == 3) return std::nullopt;
    tokens[count++] = {text.substr(start, i - start), number};
  }
  if (count != 3) return std::nullopt;
  std::array<int, 3> values{};
  int named_at = -1;
  for (int k = 0; k < 3; ++k) {
    if (tokens[k].number) {
      // At most four digits, which also keeps the sum below from overflowing.
      if (tokens[k].text.size() > 4) return std::nullopt;
      for (char c : tokens[k].text) values[k] = values[k] * 10 + (c - '0');
    } else {
      if (named_at >= 0) return std::nullopt;
      values[k] = month_of_name(tokens[k].text);
      if (values[k] == 0) return std::nullopt;
      named_at = k;
    }
  }
  if (named_at >= 0) {
    // "05 Jan 2026", "Jan 5, 2026", "2026-Jan-05".
    r.named_month = true;
    // The month's place settles the other two: "Jan 5, 26" gives the values 1, 5, 26 and so
    // 2026-01-05. With the month in the middle, four digits in front are the year, otherwise the
    // year is last.
    if (named_at == 0) {
      r.named = {full_year(values[2], static_cast<int>(tokens[2].text.size())), values[0],
                 values[1]};
    } else if (named_at == 1 && tokens[0].text.size() == 4) {
      r.named = {values[0], values[1], values[2]};
    } else if (named_at == 1) {
      r.named = {full_year(values[2], static_cast<int>(tokens[2].text.size())), values[1],
                 values[0]};
    } else {
      return std::nullopt;
    }
    return r;
  }
  r.first = values[0];
  r.second = values[1];
  r.third = values[2];
  r.digits_first = static_cast<int>(tokens[0].text.size());
  r.digits_third = static_cast<int>(tokens[2].text.size());
  // Four digits in front can only be a year, so such a date needs no order chosen for it.
  r.year_first = r.digits_first == 4;
  if (!r.year_first && tokens[0].text.size() > 2) return std::nullopt;
  if (tokens[1].text.size() > 2) return std::nullopt;
  return r;
}

namespace {

// The days from the first to the last date read in that order; -1 when
// there are none.
int span_of(std::span<const RawDate> dates, DateOrder order) {
  // `last` below `first` marks that no date has been seen; from the first one on, `first` never
  // exceeds `last`. A single date gives 0.
  int first = 0, last = -1;
  for (const RawDate& raw : dates) {
    const auto d = make_date(raw, order);
    // A date that does not exist in this order is passed over and does not count against the
    // order.
    if (!d) continue;
    const int day = day_number(d->year, d->month, d->day);
    if (last < first) {
      first = last = day;
    } else {
      first = std::min(first, day);
      last = std::max(last, day);
    }
  }
  return last - first;
}

}  // namespace

// Picks one order for all the dates. A number above 12 cannot be a month and decides at once;
// failing that, the order that puts the dates closer together wins. A message comes with the order
// when the dates contradict each other or leave it open.
OrderChoice choose_order(std::span<const RawDate> dates, DateOrder given) {
  if (given != DateOrder::automatic) return {given, ""};
  bool day_first = false, month_first = false, either = false, numeric = false;
  for (const RawDate& d : dates) {
    // These read the same in any order, so they are no evidence.
    if (d.year_first || d.named_month) continue;
    numeric = true;
    if (d.first > 12 && d.second <= 12) day_first = true;
    if (d.second > 12 && d.first <= 12) month_first = true;
    if (d.first <= 12 && d.second <= 12 && d.first != d.second) either = true;
  }
  if (day_first && month_first)
    return {DateOrder::mdy, "the dates are written both month/day and day/month"};
  if (day_first) return {DateOrder::dmy, ""};
  // Without `either`, each numeric date has equal numbers ("05/05") or two above 12, so both
  // orders give the same result.
  if (month_first || (numeric && !either)) return {DateOrder::mdy, ""};
  // Only dates that carry their own order are left, and make_date does not consult the order for
  // them.
  if (!numeric) return {DateOrder::automatic, ""};
  constexpr int kOnePeriod = 62;  // days a statement covers at most
  // 01/05, 02/05 and 03/05 of 2026 span 59 days as month/day (5 January to 5 March) but 2 as
  // day/month (1 to 3 May): 2 is within 62 and 59 is more than twice 2, so day/month is taken. A
  // lone date spans 0 both ways and stays undecided.
  const int mdy = span_of(dates, DateOrder::mdy), dmy = span_of(dates, DateOrder::dmy);
  if (mdy <= kOnePeriod && dmy > 2 * mdy) return {DateOrder::mdy, ""};
  if (dmy <= kOnePeriod && mdy > 2 * dmy) return {DateOrder::dmy, ""};
  return {DateOrder::mdy,
          "the dates read as month/day and as day/month: give --date-format mdy or dmy"};
}

// A named month or a leading four-digit year overrides `order`. "13/02/26" gives 2026-02-13 as dmy
// and nothing as mdy, there being no month 13.
std::optional<StatementDate> make_date(const RawDate& raw, DateOrder order) {
  StatementDate d;
  if (raw.named_month) {
    d = raw.named;
  } else if (raw.year_first) {
    d = {raw.first, raw.second, raw.third};
  } else if (order == DateOrder::dmy) {
    d = {full_year(raw.third, raw.digits_third), raw.second, raw.first};
  } else if (order == DateOrder::ymd) {
    // Reached for a short year in front, "26/01/05", and only when the caller gave ymd:
    // choose_order never picks it by itself.
    d = {full_year(raw.first, raw.digits_first), raw.second, raw.third};
  } else {
    d = {full_year(raw.third, raw.digits_third), raw.first, raw.second};
  }
  if (!valid_date(d)) return std::nullopt;
  return d;
}

}  // namespace statement_parse

using namespace statement_parse;

// The amount in cents, negative for "-", "DR" or parentheses. A first pass over the characters
// separates the digits and separators from signs, currency and parentheses; the rest then works on
// `number` alone. Anything ambiguous or left over gives nothing rather than a guess.
std::optional<int64_t> parse_amount(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.size() > 40) return std::nullopt;
  bool negative = false;
  bool signed_once = false;
  std::string number;  // digits and separators only
  bool open_paren = false, close_paren = false;
  // Before the number, in it, after it: currency signs and codes only
  // around it, a blank or an apostrophe inside only between digits.
  enum { before, inside, after } phase = before;
  std::string word;  // letters around the number: a currency code, "CR" or "DR"
  // Judges the letters gathered so far, once a character that is no letter, or the end, shows the
  // word is complete. "CR" and "DR" count as the sign, so "-5.00 DR" is refused for having two;
  // any other word passes if it has three letters.
  auto end_word = [&]() {
    if (word.empty()) return true;
    const std::string w = ascii_upper(word);
    word.clear();
    if (w == "CR" || w == "DR") {
      if (signed_once) return false;
      signed_once = true;
      negative = w == "DR";
      return true;
    }
    return w.size() == 3;  // "USD", "EUR"
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool next_digit = i + 1 < text.size() && digit(text[i + 1]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (phase == inside) phase = after;
      if (close_paren) return std::nullopt;
      word += static_cast<char>(c);
      continue;
    }
    if (!end_word()) return std::nullopt;
    if (digit(static_cast<char>(c)) || c == '.' || c == ',') {
      // A digit after the number has ended would start a second number, as in "12 USD 5".
      if (phase == after) return std::nullopt;
      phase = inside;
      number += static_cast<char>(c);
    } else if ((c == ' ' || c == '\'') && phase == inside && next_digit && !number.empty() &&
               digit(number.back())) {
      // thousands grouped by a blank or an apostrophe
    } else {
      // Must come before the test for ")", which asks for `after`: that is how "(5.00)" is
      // accepted and "()" is not.
      if (phase == inside) phase = after;
      if (c == '-' || c == '+') {
        if (signed_once) return std::nullopt;
        signed_once = true;
        negative = c == '-';
      } else if (c == '(' && phase == before && !open_paren) {
        open_paren = true;
      } else if (c == ')' && open_paren && !close_paren && phase == after) {
        close_paren = true;
      } else if (c == ' ' || c == '$' || c >= 0x80) {
        // blanks, "$", "€" or "£" (UTF-8 or code page 1252)
        if (close_paren && c != ' ') return std::nullopt;
      } else {
        return std::nullopt;
      }
    }
  }
  if (!end_word()) return std::nullopt;
  if (open_paren != close_paren) return std::nullopt;
  if (open_paren) {
    // Parentheses are a sign themselves, so "(-5.00)" and "(5.00) CR" are refused.
    if (signed_once) return std::nullopt;
    negative = true;
  }
  if (number.empty()) return std::nullopt;
  // The decimal separator: the last "." or ",", unless it is followed by
  // exactly three digits and is the only kind of separator (then it groups
  // thousands: "1,234", "1.234.567").
  size_t last = number.find_last_of(".,");
  std::string whole, cents;
  if (last != std::string::npos) {
    const char sep = number[last];
    const char other = sep == '.' ? ',' : '.';
    const bool only_kind = number.find(other) == std::string::npos;
    const size_t after = number.size() - last - 1;
    const bool several = number.find(sep) != last;
    // "1,234" is 123400 cents and "1.234.567" is all grouping. A single point is a decimal point
    // even before three digits, so "12.500" gives 1250 cents and "1.234" fails below for its third
    // decimal.
    if (only_kind && (several || (after == 3 && sep == ','))) {
      whole = number;  // all separators group thousands
    } else {
      whole = number.substr(0, last);
      cents = number.substr(last + 1);
      if (cents.find_first_of(".,") != std::string::npos) return std::nullopt;
      // The decimal separator may not group as well: "1.234,567.89" is refused.
      if (whole.find(sep) != std::string::npos) return std::nullopt;
    }
  } else {
    whole = number;
  }
  // Grouping separators: each group after the first has three digits.
  std::string digits;
  size_t group = 0;
  bool grouped = false;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] == '.' || whole[i] == ',') {
      // The first group may have any length; those after it are checked when the next separator
      // comes, and the last one after the loop. "1,234,56" fails there with a group of two.
      if (i == 0 || (grouped && group != 3)) return std::nullopt;
      grouped = true;
      group = 0;
    } else {
      digits += whole[i];
      ++group;
    }
  }
  if (grouped && group != 3) return std::nullopt;
  // Separators alone hold no amount, but one side may be missing: ".5" is 50 cents and "5." is
  // 500.
  if (digits.empty() && cents.empty()) return std::nullopt;
  // More than two decimals only when the rest are zeros ("12.500").
  while (cents.size() > 2 && cents.back() == '0') cents.pop_back();
  if (cents.size() > 2) return std::nullopt;
  while (cents.size() < 2) cents += '0';
  while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  // Thirteen digits and two decimals stay far inside int64_t. The lower limit of an Amount is left
  // to check_amount_fits.
  if (digits.size() > 13) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  value = value * 100 + (cents[0] - '0') * 10 + (cents[1] - '0');
  return negative ? -value : value;
}

// Repeated letters count once, so "YYYY-MM-DD" and "ymd" both come down to "YMD". Upper and lower
// case are alike.
std::optional<DateOrder> parse_date_order(std::string_view text) {
  std::string u = ascii_upper(trim(text));
  std::string letters;
  for (char c : u) {
    if (c == 'Y' || c == 'M' || c == 'D') {
      if (letters.empty() || letters.back() != c) letters += c;
    } else if (c != '/' && c != '-' && c != '.' && c != ' ') {
      return std::nullopt;
    }
  }
  if (letters == "YMD") return DateOrder::ymd;
  if (letters == "MDY") return DateOrder::mdy;
  if (letters == "DMY") return DateOrder::dmy;
  return std::nullopt;
}

// Reads "date=Posted,amount=Value". Keys are taken in any case, values as written but trimmed; a
// value may hold "=" but no comma. Whether the columns named are enough is not checked here.
std::optional<CsvColumns> parse_csv_columns(std::string_view text) {
  CsvColumns c;
  bool any = false;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    size_t eq = item.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string key = ascii_upper(trim(item.substr(0, eq)));
    std::string value(trim(item.substr(eq + 1)));
    // An empty value must be refused, because an empty slot is what marks a key as not yet given
    // in the test for duplicates below.
    if (value.empty()) return std::nullopt;
    std::string* slot = key == "DATE"     ? &c.date
                        : key == "AMOUNT" ? &c.amount
                        : key == "DEBIT"  ? &c.debit
                        : key == "CREDIT" ? &c.credit
                        : key == "NAME"   ? &c.name
                        : key == "MEMO"   ? &c.memo
                        : key == "CHECK"  ? &c.check_number
                        : key == "SIGN"   ? &c.sign
                                          : nullptr;
    if (slot == nullptr || !slot->empty()) return std::nullopt;
    *slot = value;
    any = true;
  }
  if (!any) return std::nullopt;
  return c;
}

}  // namespace tal
