// F6: the year report. The screen is handed the figures and the category
// names; it lays them out on rows 0 to 23, or on every row of a taller
// terminal, marks the current month and the month chosen, and scrolls the
// categories.
#include "browser/report_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/tal.h"
#include "browser/view_screen.h"
#include "browser/views.h"

namespace tal {

namespace {

constexpr int kTitleRow = 0;
constexpr int kMonthHeadingRow = 1;
constexpr uint8_t kCurrentMark = 0x10;  // a right-pointing triangle
constexpr std::string_view kNotice =
    " LEFT RIGHT a month or the year  UP DOWN PAGE UP PAGE DOWN scroll  ESCAPE back";
static_assert(kNotice.size() <= pc::kCols);

struct ReportView {
  ReportFigures& figures;
  const YearReport& report = figures.report;
  const std::vector<ReportLine>& months = figures.months;
  int period = kWholeYear;
  const std::vector<std::string>* categories = nullptr;  // of the period
  int top = 0;                                           // the category line shown first
  int first_row = 0;       // the screen row of the first category line
  int current_month = -1;  // today's month in the register's year, or -1
  int notice_row = 0;      // the view's last row; the categories end above it
};

int shown_rows(const ReportView& v) {
  return v.notice_row - v.first_row;
}

// The period after (RIGHT) or before (LEFT): the year, January, ...,
// December, the year again.
int next_period(int period, bool forward) {
  if (forward) return period == kReportMonths - 1 ? kWholeYear : period + 1;
  return period == kWholeYear ? kReportMonths - 1 : period - 1;
}

void draw_title(Tal& t, const ReportView& v) {
  std::string title = " YEAR REPORT " + std::to_string(v.report.year) + " \xC4\xC4 ";
  const std::string which = v.period == kWholeYear
                                ? "categories of the year "
                                : "categories of " + std::string(period_name(v.period)) + " ";
  title += view::name_within(t.file.gathered_name, pc::kCols - which.size() - title.size() - 1);
  title.resize(pc::kCols - which.size(), ' ');
  title += which;
  view::put_row(t, kTitleRow, title, t.screen.highlight);
}

void draw_months(Tal& t, const ReportView& v) {
  view::put_row(t, kMonthHeadingRow, month_heading(), t.screen.normal);
  int row = kMonthHeadingRow + 1;
  for (const ReportLine& line : v.months) {
    const bool chosen = line.period >= 0 && line.period == v.period;
    view::put_row(t, row, line.text, chosen ? t.screen.highlight : t.screen.normal);
    if (line.period >= 0 && line.period == v.current_month)
      view::view_cell(t, {row, 0}).ch = kCurrentMark;
    ++row;
  }
  std::string heading = category_heading();
  if (v.period != kWholeYear) {
    const std::string name = ascii_upper(period_name(v.period));
    std::copy(name.begin(), name.end(), heading.begin() + 10);
  }
  // Where the rows shown stand among more than fit: "lines 7-12 of 13".
  const int count = static_cast<int>(v.categories->size());
  if (count > shown_rows(v)) {
    const std::string where = "lines " + std::to_string(v.top + 1) + "-" +
                              std::to_string(std::min(v.top + shown_rows(v), count)) + " of " +
                              std::to_string(count);
    std::copy(where.begin(), where.end(), heading.end() - static_cast<long>(where.size()) - 1);
  }
  view::put_row(t, row, heading, t.screen.normal);
}

void draw_categories(Tal& t, const ReportView& v) {
  for (int i = 0; i < shown_rows(v); ++i) {
    const int k = v.top + i;
    const int row = v.first_row + i;
    if (k < static_cast<int>(v.categories->size())) {
      view::put_row(t, row, (*v.categories)[static_cast<size_t>(k)], t.screen.normal);
    } else {
      view::fill_row(t, row, t.screen.normal);
    }
  }
}

void draw(Tal& t, const ReportView& v) {
  draw_title(t, v);
  draw_months(t, v);
  draw_categories(t, v);
}

void choose_period(ReportView& v, int period) {
  v.period = period;
  v.categories = &period_categories(v.figures, period);
  v.top = 0;
}

// UP, DOWN, PAGE UP and PAGE DOWN; false for a move that cannot be made.
bool scroll(ReportView& v, uint16_t key) {
  const int count = static_cast<int>(v.categories->size());
  const int last_top = std::max(count - shown_rows(v), 0);
  int to = v.top;
  if (key == pc::kKeyUp) to = v.top - 1;
  if (key == pc::kKeyDown) to = v.top + 1;
  if (key == pc::kKeyPageUp) to = v.top == 0 ? -1 : std::max(v.top - shown_rows(v), 0);
  if (key == pc::kKeyPageDown)
    to = v.top == last_top ? last_top + 1 : std::min(v.top + shown_rows(v), last_top);
  if (to < 0 || to > last_top) return false;
  v.top = to;
  return true;
}

// The report on a blank view of its size, the categories from where they
// were as far as they fill it.
void lay_out(Tal& t, ReportView& v) {
  v.notice_row = view::view_extent(t).rows - 1;
  v.top = std::max(std::min(v.top, static_cast<int>(v.categories->size()) - shown_rows(v)), 0);
  view::clear_view(t);
  view::put_row(t, v.notice_row, kNotice, t.screen.normal);
}

}  // namespace

void show_year_report(Tal& t, ReportFigures& figures) {
  const SavedScreen saved = save_screen(t);
  view::WholeTerminal whole(t, false);
  ReportView v{figures};
  v.first_row = kMonthHeadingRow + 1 + static_cast<int>(v.months.size()) + 1;
  const pc::Date today = t.m.today();
  if (today.year == v.report.year) v.current_month = today.month - 1;
  choose_period(v, kWholeYear);
  lay_out(t, v);
  draw(t, v);
  for (;;) {
    const uint16_t key = read_key_with_colours(t);
    // A resize is followed at the next key: the report laid out again first.
    const bool resized = whole.follow();
    if (resized) lay_out(t, v);
    if (scan_of(key) == kScanEscape || key == pc::kKeyF6) break;
    if (key == pc::kKeyLeft || key == pc::kKeyRight) {
      choose_period(v, next_period(v.period, key == pc::kKeyRight));
    } else if (!scroll(v, key)) {
      error_tone(t);
      if (!resized) continue;
    }
    draw(t, v);
  }
  restore_screen(t, saved);
}

}  // namespace tal
