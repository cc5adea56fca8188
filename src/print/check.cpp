#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "app/tal.h"
#include "print/printer.h"

namespace tal {

namespace {

constexpr std::string_view kPrintingCheck =
    "      PRINTING CHECK -- STRIKE ESCAPE TO INTERRUPT      ";
static_assert(kPrintingCheck.size() == 56);

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January",    // 1
    "February",   // 2
    "March",      // 3
    "April",      // 4
    "May",        // 5
    "June",       // 6
    "July",       // 7
    "August",     // 8
    "September",  // 9
    "October",    // 10
    "November",   // 11
    "December",   // 12
};
static_assert(std::ranges::all_of(kMonthNames, [](auto n) { return n.size() <= 9; }));

// The words of the amount line, indexed by a digit.
struct NumberWords {
  std::string_view units;
  std::string_view teens;
  std::string_view tens;  // the two scale words at 0 and 1, the tens from 2
};
constexpr std::array<NumberWords, 10> kNumberWords = {{
    {"zero", "ten", "-thousand "},      // 0
    {"one", "eleven", "-hundred "},     // 1
    {"two", "twelve", "twenty"},        // 2
    {"three", "thirteen", "thirty"},    // 3
    {"four", "fourteen", "forty"},      // 4
    {"five", "fifteen", "fifty"},       // 5
    {"six", "sixteen", "sixty"},        // 6
    {"seven", "seventeen", "seventy"},  // 7
    {"eight", "eighteen", "eighty"},    // 8
    {"nine", "nineteen", "ninety"},     // 9
}};
constexpr int kThousand = 0;
constexpr int kHundred = 1;

constexpr int8_t kFormFeedMove = 127;   // /VX 127: a form feed ends the check
constexpr uint8_t kSpacing40 = 40 + 1;  // ESC RS n sets n - 1 forty-eighths
constexpr uint8_t kSpacing8 = 8 + 1;    // six lines to the inch

// ESC RS n: the line spacing becomes n - 1 forty-eighths of an inch.
void set_line_spacing(Tal& t, uint8_t n) {
  print_char(t, kESC);
  print_char(t, kRS);
  print_char(t, n);
}

// Month or Day as a number: the low four bits of each filled position.
int two_digit_value(const uint8_t* p) {
  if (p[0] == kEmpty) return 0;
  int v = p[0] & 0x0F;
  if (p[1] != kEmpty) v = 10 * v + (p[1] & 0x0F);
  return v;
}

// The two positions as stored, an empty one as a blank.
void append_positions(std::string& s, const uint8_t* p) {
  for (int i = 0; i < 2; ++i) s.push_back(p[i] == kEmpty ? ' ' : static_cast<char>(p[i]));
}

std::string_view ordinal_suffix(int d) {
  switch (d) {
    case 1:
    case 21:
    case 31:
      return "st";
    case 2:
    case 22:
      return "nd";
    case 3:
    case 23:
      return "rd";
    default:
      return "th";
  }
}

bool four_digit_year(const Tal& t) {
  return param(t, kParamYearDigits) == 4;
}

int digit(uint8_t c) {
  return is_digit(c) ? c - '0' : 0;
}

// The two decimals; an Amount written without them (only a register file
// edited by hand holds one) has them printed as zeros.
void print_decimals(Tal& t, std::string_view decimals) {
  for (size_t i = 0; i < 2; ++i)
    print_char(t, i < decimals.size() ? static_cast<uint8_t>(decimals[i]) : '0');
}

// Sends a word, the first letter of the words line in upper case.
void print_word(Tal& t, std::string_view word, bool& capital) {
  for (char c : word) {
    auto b = static_cast<uint8_t>(c);
    if (capital && b >= 'a' && b <= 'z') {
      b = ascii_upper(b);
      capital = false;
    }
    print_char(t, b);
  }
}

// "-- One-thousand two-hundred thirty-four & 56/100s --" for up to four
// integer digits.
void print_words_line(Tal& t, std::string_view integer, std::string_view decimals) {
  print_text(t, "-- ");
  bool capital = true;
  const size_t n = integer.size();
  if (n == 4) {
    print_word(t, kNumberWords[digit(integer[0])].units, capital);
    print_word(t, kNumberWords[kThousand].tens, capital);
  }
  if (n == 3 || n == 4) {
    int h = digit(integer[n - 3]);
    if (h != 0) {
      print_word(t, kNumberWords[h].units, capital);
      print_word(t, kNumberWords[kHundred].tens, capital);
    }
  }
  if (n >= 2) {
    int tens = digit(integer[n - 2]);
    int units = digit(integer[n - 1]);
    if (tens == 0 && units != 0) {
      print_word(t, kNumberWords[units].units, capital);
    } else if (tens == 1) {
      print_word(t, kNumberWords[units].teens, capital);
    } else if (tens >= 2) {
      print_word(t, kNumberWords[tens].tens, capital);
      if (units != 0) {
        print_char(t, '-');
        print_word(t, kNumberWords[units].units, capital);
      }
    }
  }
  if (n == 1) print_word(t, kNumberWords[digit(integer[0])].units, capital);
  if (t.print.last_char != ' ') print_char(t, ' ');
  print_text(t, "& ");
  print_decimals(t, decimals);
  print_text(t, "/100s --");
}

// "*****$12,345.67*****" for five or more integer digits.
void print_framed_figures(Tal& t, std::string_view integer, std::string_view decimals) {
  print_text(t, "*****");
  print_char(t, '$');  // print_text would stop at it
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) print_char(t, ',');
    print_char(t, static_cast<uint8_t>(integer[i]));
  }
  print_char(t, '.');
  print_decimals(t, decimals);
  print_text(t, "*****");
}

// The amount text: "0" in front of an Amount that begins with the point.
std::string check_amount(const uint8_t* record) {
  std::string_view a = field_bytes(record, kAmount);
  std::string s;
  if (!a.empty() && a[0] == '.') {
    s = "0";
    a = a.substr(0, kAmount.width - 1);
  }
  s.append(a);
  return s;
}

}  // namespace

std::string check_date_text(const uint8_t* record, bool four_digit) {
  std::string s;
  const uint8_t* month = record + kMonth.offset;
  int m = two_digit_value(month);
  if (m >= 1 && m <= 12) {
    s += kMonthNames[m - 1];
  } else {
    append_positions(s, month);
  }
  s += ' ';
  const uint8_t* day = record + kDay.offset;
  int d = two_digit_value(day);
  if (d >= 1 && d <= 31) {
    s += std::to_string(d);
    s += ordinal_suffix(d);
    s += ", ";
    if (!four_digit) s += ' ';
  } else {
    append_positions(s, day);
    s += ' ';
  }
  return s;
}

void move_vertically(Tal& t, int8_t v) {
  if (v == 0) return;
  const int size = v < 0 ? -v : v;
  // A line feed, or a reverse line feed for a move upwards.
  auto feed = [&t, reverse = v < 0] {
    if (reverse) print_char(t, kESC);
    print_char(t, kLF);
  };
  if (param(t, kParamCheckMoves) == 0) {
    for (int i = 0; i < size; ++i) feed();
    return;
  }
  // Forty-eighths of an inch: steps of 40/48 inch, then the rest in one.
  const int q = size / 40;
  const int r = size % 40;
  if (q > 0) {
    set_line_spacing(t, kSpacing40);
    for (int i = 0; i < q; ++i) feed();
  }
  if (r > 0) {
    set_line_spacing(t, static_cast<uint8_t>(r + 1));
    feed();
  }
  set_line_spacing(t, kSpacing8);
}

bool move_to_column(Tal& t, uint8_t column) {
  if (column == 0) return false;
  for (int i = 1; i < column; ++i) print_char(t, ' ');
  return true;
}

CheckResult print_check_in_job(Tal& t) {
  try {
    set_cursor(t, {kMenuRow, kMenuCol});
    show_message(t, kPrintingCheck, false, 2, false);
    const uint8_t* record = current_record(t.store);

    move_vertically(t, param_signed(t, kParamVN));
    if (move_to_column(t, param(t, kParamHN))) {
      print_bytes(t, field_bytes(record, kNumber));
      print_char(t, kCR);
    }

    // The year begins in column /HY with the date text directly in front.
    const std::string date = check_date_text(record, four_digit_year(t));
    move_vertically(t, param_signed(t, kParamVY));
    if (const int hy = param(t, kParamHY); hy != 0) {
      const int k = hy - static_cast<int>(date.size());
      for (int i = 1; i < k; ++i) print_char(t, ' ');
      for (char c : date) print_char(t, static_cast<uint8_t>(c));  // "$" included
      std::string_view year = t.file.year_text;
      if (!four_digit_year(t) && year.size() > 2) year = year.substr(year.size() - 2);
      for (char c : year) print_char(t, static_cast<uint8_t>(c));
      print_char(t, kCR);
    }

    move_vertically(t, param_signed(t, kParamVP));
    if (move_to_column(t, param(t, kParamHP))) {
      print_bytes(t, field_bytes(record, kPayee));
      print_char(t, kCR);
    }

    const std::string amount = check_amount(record);
    move_vertically(t, param_signed(t, kParamVA));
    if (move_to_column(t, param(t, kParamHA))) {
      for (char c : amount) print_char(t, static_cast<uint8_t>(c));
      print_char(t, kCR);
    }

    move_vertically(t, param_signed(t, kParamVD));
    if (!amount.empty() && move_to_column(t, param(t, kParamHD))) {
      const size_t point = std::min(amount.find('.'), amount.size());
      std::string_view integer = std::string_view(amount).substr(0, point);
      std::string_view decimals = point < amount.size()
                                      ? std::string_view(amount).substr(point + 1, 2)
                                      : std::string_view{};
      if (integer.size() >= 5) {
        print_framed_figures(t, integer, decimals);
      } else {
        print_words_line(t, integer, decimals);
      }
      print_char(t, kCR);
    }

    move_vertically(t, param_signed(t, kParamVM));
    if (move_to_column(t, param(t, kParamHM))) {
      print_bytes(t, field_bytes(record, kMemo));
      print_char(t, kCR);
    }

    if (param_signed(t, kParamVX) == kFormFeedMove) {
      print_char(t, kFF);
    } else {
      move_vertically(t, param_signed(t, kParamVX));
    }
  } catch (const PrintInterrupted&) {
    // What was printed stays on the form; the Mark stays empty.
    draw_form_box(t);
    return CheckResult::interrupted;
  }
  current_record(t.store)[kMark.offset] = 'P';
  t.print.printed_in_job.push_back(t.store.current);
  draw_form_box(t);
  return CheckResult::printed;
}

CheckResult print_check(Tal& t) {
  std::string title = "tal check ";
  title.append(field_bytes(current_record(t.store), kNumber));
  PrintJob job(t, title);
  return print_check_in_job(t);
}

}  // namespace tal
