/*
 * Produces the year report from the register in memory, as a screen, as plain text or as CSV. The
 * command line path loads the register first, then reads the category names, computes the figures
 * and writes the whole text in one call; the F6 path works on the register already loaded.
 * Problems with the category names never stop a report, since the figures do not depend on them.
 */
#include "app/report_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/exit_status.h"
#include "app/export.h"
#include "app/tal.h"
#include "app/user_files.h"
#include "browser/report_screen.h"
#include "pc/cp437.h"
#include "register/dates.h"

namespace tal {

namespace {

constexpr std::string_view kUsage = "use tal --report [csv] FILE";
constexpr std::string_view kCategoriesTail = "/tal/categories";

// Holds for 0 to 99 only: 7 gives "07" and 12 gives "12".
std::string two_digits(int v) {
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Cells are joined as they are, without quoting, so text that may hold a comma or a quote must go
// through csv_text_cell first. This also lets one cell carry several columns, as flow_cells does.
std::string csv_row(std::initializer_list<std::string> cells) {
  std::string row;
  bool first = true;
  for (const std::string& c : cells) {
    if (!first) row += ',';
    first = false;
    row += c;
  }
  return row + "\r\n";
}

// Fills the three columns in, out and net as one cell, so a row passing it lists six cells for the
// eight columns of the heading.
std::string flow_cells(const Flow& f, int64_t net) {
  return cents_text(f.in) + "," + cents_text(f.out) + "," + cents_text(net);
}

}  // namespace

std::string category_names_path() {
  return config_file_path(kCategoriesTail);
}

CategoryNames read_category_names(Tal& t, std::vector<std::string>& problems) {
  const std::string path = category_names_path();
  if (path.empty()) return {};
  std::string text;
  if (int err = read_small_file(t.m.files(), path, text, kLargestCategoriesFile)) {
    problems.push_back(error_text(path, small_file_reason(err)));
    return {};
  }
  CategoryNames names = parse_category_names(text, pc::kCp437ToUnicode);
  for (int line : names.bad_lines)
    problems.push_back(error_text(path + " line " + std::to_string(line),
                                  "not a category (the code, a blank, the name)"));
  return names;
}

int report_year(const Tal& t) {
  return register_year(t.file.year_text);
}

YearReport register_report(Tal& t) {
  return build_year_report(t.store, t.balances, report_year(t));
}

void year_report_key(Tal& t) {
  std::vector<std::string> problems;  // the screen uses the names it can
  // The categories file is read again at each key press, so a name edited meanwhile shows the next
  // time.
  update_report_figures(t.browser.report, t.store, t.balances, report_year(t),
                        read_category_names(t, problems));
  show_year_report(t, t.browser.report);
}

std::string report_csv(YearReport& r, const CategoryNames& names) {
  const std::string year = std::to_string(r.year);
  std::string out = "section,period,category,name,in,out,net,balance\r\n";
  if (r.has_opening) out += csv_row({"opening", year, "", "", "", "", "", cents_text(r.opening)});
  if (r.carried_records > 0)
    out += csv_row(
        {"carried", year, "", "", "", "", cents_text(r.carried), cents_text(year_start(r))});
  for (int m = 0; m < kPeriods; ++m) {
    // Months without records still get a row; the undated period gets one only when it has
    // records, and its balance stays empty because it has no month end. In 2026, m = 2 gives the
    // period "2026-03".
    if (m == kUndatedPeriod && r.records[kUndatedPeriod] == 0) continue;
    const Flow& f = r.months[m];
    const std::string period = m == kUndatedPeriod ? "undated" : year + "-" + two_digits(m + 1);
    const std::string balance = m == kUndatedPeriod ? "" : cents_text(r.month_end[m]);
    out += csv_row({"month", period, "", "", flow_cells(f, flow_net(f)), balance});
  }
  out += csv_row(
      {"year", year, "", "", flow_cells(r.total, flow_net(r.total)), cents_text(r.closing)});
  out += csv_row({"cleared", year, "", "", flow_cells(r.cleared, flow_net(r.cleared)),
                  cents_text(r.cleared_balance)});
  // In the order of the codes, as T shows them.
  std::vector<const CategoryFigures*> sorted;
  // Pointers are sorted, so the order of r.categories itself does not change.
  for (const CategoryFigures& c : r.categories) sorted.push_back(&c);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->code < b->code; });
  for (const CategoryFigures* c : sorted) {
    // Trailing blanks are cut for the cell only, "A " becoming "A"; the name is looked up with the
    // uncut code.
    std::string code(c->code.begin(), c->code.end());
    while (!code.empty() && code.back() == ' ') code.pop_back();
    out += csv_row({"category", year, csv_text_cell(code),
                    csv_text_cell(std::string(category_name(names, c->code))),
                    flow_cells(c->year, flow_net(c->year)), ""});
  }
  return out;
}

int run_report(Tal& t, const std::vector<std::string>& words) {
  // "csv" is the format only when a file name follows: `tal --report csv` reports on a file named
  // csv.
  const bool csv = words.size() == 2 && words[0] == "csv";
  if (words.empty() || words.size() > 2 || (words.size() == 2 && !csv)) {
    show_startup_message(t, error_text(kUsage));
    return kExitCommandLine;
  }
  // Must come before the figures, which are computed from the store it fills. On failure it has
  // already told the user why, so its status is passed on without a further message.
  if (auto stop = read_register_only(t, words.back())) return *stop;
  std::vector<std::string> problems;
  const CategoryNames names = read_category_names(t, problems);
  // These go to standard error, apart from the report, and leave the exit status as it is.
  for (const std::string& p : problems) show_startup_message(t, p);
  YearReport r = register_report(t);
  const std::string text =
      csv ? report_csv(r, names) : report_text(r, names, "YEAR REPORT " + t.file.year_text);
  if (int err = t.m.console_export(text); err != 0) {
    if (err == EPIPE) return kExitOk;  // a reader that stopped reading
    show_startup_message(t, error_text("cannot write the report", std::strerror(err)));
    return kExitStopped;
  }
  return kExitOk;
}

}  // namespace tal
