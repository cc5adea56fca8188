// The year report: where the money of the register went, month by month
// and category by category, and the same figures as lines of text; the
// names the user gives the category codes; the record that carries a new
// year's opening balance, read here and written into next year's
// register. A model room: it reads the record store, the
// running balances and the decimal arithmetic of amounts/, and the text of
// the categories file it is handed; it draws nothing and reads no file.
// Every money figure is in cents, a 64-bit integer: a record's Amount read
// as the balances read it, so the totals are the ones C, B and T give, to
// the cent (9,999 Amounts of ten places stay below 2 * 10^14 cents, odd
// characters included).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "amounts/amounts.h"
#include "amounts/balances.h"
#include "register/store.h"

namespace tal {

inline constexpr int kReportMonths = 12;
inline constexpr int kUndatedPeriod = 12;  // the period of the records without a date
inline constexpr int kPeriods = 13;        // the twelve months and the undated records
inline constexpr int kWholeYear = -1;

// Money in and money out, each a positive magnitude.
struct Flow {
  int64_t in = 0;
  int64_t out = 0;
};

// in - out, signed.
int64_t flow_net(const Flow& f);

struct CategoryFigures {
  CategoryCode code{};  // folded, as T compares it
  std::array<Flow, kPeriods> periods{};
  Flow year{};
};

struct YearReport {
  int year = 0;
  std::array<Flow, kPeriods> months{};
  std::array<int, kPeriods> records{};  // records counted in each period
  // The balance of the opening, the carried records and the dated records
  // through each month's end.
  std::array<int64_t, kReportMonths> month_end{};
  Flow total{};                 // every record but the opening and the carried ones
  int64_t closing = 0;          // the balance through the last record: what C shows there
  Flow cleared{};               // the records marked "X", the opening and carried ones left out
  int64_t cleared_balance = 0;  // what B shows
  bool has_opening = false;
  int64_t opening = 0;  // the Balance forward record's signed amount
  // The records --new-year carried from the year before (register/dates.h):
  // last year's money, so part of the opening, in no month or category.
  int carried_records = 0;
  int64_t carried = 0;                      // their signed sum
  std::vector<CategoryFigures> categories;  // in the order first met
};

// The record that brings last year's balance into a new year's register
// (tal --new-year writes it): the first record whose Payee/Note reads
// "Balance forward" or "Opening balance" in any case, whose Number is "DEP"
// or "DM" and whose Category is empty. Its position, or 0 when there is none.
Position balance_forward_record(const StoreState& s);

// The figures of the register of `year`; brings the balances up to date.
YearReport build_year_report(const StoreState& s, BalancesState& b, int year);
// The balance the year starts from: the opening and the carried records.
int64_t year_start(const YearReport& r);

// The largest categories file read: far more than any list of names.
inline constexpr size_t kLargestCategoriesFile = 1u << 20;

// Category names: "UTL Utilities", a line a category.
struct CategoryNames {
  std::map<CategoryCode, std::string> entries;  // names in code page 437, by folded code
  std::vector<int> bad_lines;                   // numbered from 1
  friend bool operator==(const CategoryNames&, const CategoryNames&) = default;
};
// The character each code page 437 byte shows (the machine's table).
using Cp437Glyphs = std::array<char32_t, 256>;
// Reads the file's text (UTF-8): the three characters of the code, a
// blank, the name; "#" begins a comment line; empty lines are skipped. A
// later line for the same code replaces the earlier one. Characters
// outside code page 437 (as `glyphs` has it) become "?".
CategoryNames parse_category_names(std::string_view text, const Cp437Glyphs& glyphs);
// The name given to a (folded) code; empty when none.
std::string_view category_name(const CategoryNames& names, const CategoryCode& code);

// --- The report as lines of text (code page 437) ---------------------------

// The bar characters: the screen's blocks, or "#" for standard output.
struct BarStyle {
  uint8_t full;
  uint8_t half;  // 0: none, a half cell rounds up to a whole one
};
inline constexpr BarStyle kScreenBars{0xDB, 0xDD};
inline constexpr BarStyle kTextBars{'#', 0};

struct ReportLine {
  std::string text;
  int period = -2;  // the month (0 to 11) or kUndatedPeriod of a month row; -2 for others
};

std::string month_heading();
// Opening (when there is one), Carried (when records were carried),
// January to December, No date (when there are undated records), Year,
// Cleared.
std::vector<ReportLine> month_lines(YearReport& r, BarStyle bars);
// The heading over the categories of money out.
std::string category_heading();
// The categories by money out, largest first, then the line "Money in" and
// the categories by money in: of the year, or of one period.
std::vector<std::string> category_lines(YearReport& r, const CategoryNames& names, int period,
                                        BarStyle bars);
// "January" to "December"; "No date" for kUndatedPeriod.
std::string_view period_name(int period);

// The whole report as text for standard output: a title, the months, a
// blank line, the categories of the year; each line ends in "\n".
std::string report_text(YearReport& r, const CategoryNames& names, std::string_view title);

// --- The report as the screen shows it ---------------------------------------

// The figures and the screen's lines of every period, made once for a
// register and the names it is shown with, so that a key only draws them.
struct ReportFigures {
  // What they were made of.
  std::vector<uint8_t> records;
  int year = 0;
  CategoryNames names;
  bool made = false;
  int builds = 0;  // times made (for tests and benchmarks)

  YearReport report;
  std::vector<ReportLine> months;
  // The category lines of the year, then of January to December, each
  // made when first shown.
  std::array<std::optional<std::vector<std::string>>, kReportMonths + 1> categories;
};

// Makes the figures again when the register's records, its year or the
// names differ from what they were made of.
void update_report_figures(ReportFigures& f, const StoreState& s, BalancesState& b, int year,
                           CategoryNames names);
// The category lines of kWholeYear or of a month.
const std::vector<std::string>& period_categories(ReportFigures& f, int period);
// Next year's register.
struct NewYear {
  std::string name;            // the file name with the next year's digits
  std::vector<uint8_t> bytes;  // the file's bytes ("~" for an empty position)
  int records = 0;
  std::string error;  // when the cleared balance does not fit an Amount
};
// "CHECKS.26" gives "CHECKS.27", "CHECKS.99" gives "CHECKS.00"; the name
// must end in a point and two digits.
std::string next_year_name(std::string_view name);
// "CHECKS.26" gives "CHECKS.25", "CHECKS.00" gives "CHECKS.99".
std::string last_year_name(std::string_view name);
NewYear new_year_register(std::span<const uint8_t> records, std::string_view name,
                          std::string_view year_text);

}  // namespace tal
