/*
 * Projects the balance of the loaded register over the coming days from its schedules, and reports
 * it as a text table, as CSV or as a short notice. The schedules live in a file beside the
 * register; read_schedules loads them into t.ahead, and write_schedules saves them from there.
 * loaded_ahead joins register, schedules and today's date into one projection, which both
 * ahead_notice and run_ahead use. run_ahead is the command line path: it parses the words, reads
 * the register and then the schedules, prints, and answers with an exit status.
 */
#include "app/ahead_command.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "amounts/balances.h"
#include "app/exit_status.h"
#include "app/export.h"
#include "app/payees.h"
#include "app/tal.h"
#include "app/user_files.h"
#include "browser/ahead_screen.h"
#include "register/dates.h"

namespace tal {

namespace {

constexpr std::string_view kUsage = "use tal --ahead [csv] [DAYS] FILE";
constexpr std::string_view kSuffix = ".schedules";
constexpr size_t kLargestSchedulesFile = 1 << 20;  // far more than any account's schedules
constexpr int kLongestAhead = 3660;                // days --ahead looks

// What a row of the scripts' output calls its item.
constexpr std::string_view kSourceWords[] = {"record", "scheduled", "due"};
// The words are indexed by the value of ItemSource, so they must stand in its order; this catches
// a count that no longer fits.
static_assert(std::size(kSourceWords) == static_cast<size_t>(ItemSource::due) + 1);

std::string right(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}
// The larger of the two widths is taken so that resize never cuts a long text; the columns after
// it shift instead.
std::string left(const std::string& s, size_t width) {
  std::string out = s;
  out.resize(std::max(width, s.size()), ' ');
  return out;
}

std::string ahead_text(const Ahead& a, const std::string& name) {
  std::string out =
      "BALANCE AHEAD " + name + " FROM " + iso_day(a.today) + " TO " + iso_day(a.last) + "\n";
  // The widths keep the balances in line: 12 + 58 + 12 is 82 here, and 12 + 6 + 28 + 4 + 9 + 11 +
  // 12 is 82 in the item rows.
  out += left(iso_day(a.today), 12) + left("Checkbook balance today", 58) +
         right(cents_text(a.start), 12) + "\n";
  for (const AheadItem& i : a.items)
    out += left(iso_day(i.day), 12) + left(i.number, 6) + left(i.payee, 28) + left(i.category, 4) +
           left(std::string(kSourceWords[static_cast<int>(i.source)]), 9) +
           right(cents_text(i.cents), 11) + right(cents_text(i.balance), 12) + "\n";
  return out + "LOWEST " + cents_text(a.lowest) + " ON " + short_day(a.lowest_day) + "\n";
}

std::string ahead_csv(const Ahead& a) {
  std::string out = "date,number,payee,category,source,amount,balance\r\n";
  // Number, category and amount stay empty in this opening row, but their commas remain, so it has
  // seven fields like the header.
  out += iso_day(a.today) + ",,Checkbook balance today,,today,," + cents_text(a.start) + "\r\n";
  for (const AheadItem& i : a.items)
    out += iso_day(i.day) + "," + csv_text_cell(i.number) + "," + csv_text_cell(i.payee) + "," +
           csv_text_cell(i.category) + "," + std::string(kSourceWords[static_cast<int>(i.source)]) +
           "," + cents_text(i.cents) + "," + cents_text(i.balance) + "\r\n";
  return out;
}

std::optional<int> days_word(const std::string& w) {
  int v = 0;
  auto [end, err] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word must be a number: "30x" stops before its end and is refused, as are an empty
  // word, "0" and "3661".
  if (err != std::errc() || end != w.data() + w.size() || v < 1 || v > kLongestAhead)
    return std::nullopt;
  return v;
}

}  // namespace

std::string schedules_path(const std::string& register_name) {
  const size_t point = register_name.rfind('.');
  const size_t slash = register_name.rfind('/');
  // A point before the last slash belongs to a directory: "my.dir/book" gives "", while
  // "my.dir/book.reg" gives "my.dir/book.schedules". write_schedules writes nothing when the path
  // is empty.
  if (point == std::string::npos || (slash != std::string::npos && point < slash)) return "";
  return register_name.substr(0, point) + std::string(kSuffix);
}

std::vector<std::string> read_schedules(Tal& t) {
  AheadState& a = t.ahead;
  a.path = schedules_path(t.file.file_name);
  std::vector<std::string> problems;
  std::string text;
  if (int err = read_small_file(t.m.files(), a.path, text, kLargestSchedulesFile)) {
    // Clearing this keeps write_schedules from replacing a file whose contents were never loaded.
    a.readable = false;
    problems.push_back(error_text(
        a.path, small_file_reason(err) + "; schedules not read, the file is left as it is"));
    return problems;
  }
  pc::FileInfo info;
  a.present = t.m.files().info(a.path, info) == 0;
  a.book = parse_schedule_book(text);
  for (const ScheduleBook::BadLine& bad : a.book.bad_lines)
    problems.push_back(
        error_text(a.path + " line " + std::to_string(bad.line), bad.why + "; left out"));
  return problems;
}

// The one writer of the schedules file.
std::string write_schedules(Tal& t) {
  AheadState& a = t.ahead;
  if (!a.changed || !a.readable || a.path.empty()) return {};
  // Through the one update of the user's files: under its lock, never over
  // a file that cannot be read, the leftovers of a cut write removed.
  pc::FileUpdate u;
  u.path = a.path;
  u.limit = kLargestSchedulesFile;
  const std::string text = schedule_book_text(a.book);
  // The file's present contents are ignored and replaced whole by the book. The lambda holds text
  // by reference, so text must outlive the update_file call.
  u.change = [&text](const std::optional<std::string>&) { return std::optional(text); };
  if (int err = pc::update_file(t.m.files(), u))
    return error_text("schedules not saved to " + a.path, small_file_reason(err));
  // Cleared only after a successful write, so that after a failure the next call tries again.
  a.changed = false;
  return {};
}

DayNumber today_day(Tal& t) {
  const pc::Date d = t.m.today();
  return day_number(d.year, d.month, d.day);
}

Register loaded_register(Tal& t) {
  return {register_records(t.store), register_year(t.file.year_text)};
}

Ahead loaded_ahead(Tal& t, DayNumber last) {
  return balance_ahead(loaded_register(t), t.ahead.book.schedules, today_day(t), last);
}

std::string ahead_notice(Tal& t) {
  if (!t.ahead.present) return {};
  const DayNumber today = today_day(t);
  // Looks ahead by the book's own warning_days, whereas run_ahead takes its span from the command
  // line or the default.
  const Ahead a = loaded_ahead(t, today + t.ahead.book.warning_days);
  std::string notice;
  if (const int due = due_count(a); due > 0)
    notice = std::to_string(due) +
             (due == 1 ? " SCHEDULED RECORD DUE: F8" : " SCHEDULED RECORDS DUE: F8");
  if (auto low = below_buffer(a, t.ahead.book.buffer)) {
    // Two spaces part the notices when both apply; with neither, the result is empty.
    if (!notice.empty()) notice += "  ";
    notice +=
        "LOW BALANCE AHEAD: " + cents_text(low->balance) + " ON " + short_day(low->day) + ": F8";
  }
  return notice;
}

void balance_ahead_key(Tal& t) {
  std::vector<uint8_t> last_year;
  read_last_year(t, last_year);  // none when it cannot be read
  show_balance_ahead(t, last_year);
}

int run_ahead(Tal& t, const std::vector<std::string>& words) {
  std::vector<std::string> w = words;
  // A first word "csv" is taken as the format, even if a file has that name; "csv" alone therefore
  // leaves no file and ends in the usage message.
  const bool csv = !w.empty() && w[0] == "csv";
  if (csv) w.erase(w.begin());
  std::optional<int> days = kDefaultWarningDays;
  if (w.size() == 2) days = days_word(w[0]);
  // The empty case must be caught here, before w.back() is used below. With two words left, the
  // first must be a valid day count.
  if (w.empty() || w.size() > 2 || !days) {
    show_startup_message(t, error_text(kUsage));
    return kExitCommandLine;
  }
  // The register comes before the schedules, whose path is formed from the file name in t.file.
  // Problems with the schedules are shown but do not stop the command.
  if (auto stop = read_register_only(t, w.back())) return *stop;
  for (const std::string& p : read_schedules(t)) show_startup_message(t, p);
  const Ahead a = loaded_ahead(t, today_day(t) + *days);
  const std::string text = csv ? ahead_csv(a) : ahead_text(a, t.file.gathered_name);
  if (int err = t.m.console_export(text); err != 0) {
    // EPIPE means the reader closed the pipe early, as "head" does; that gets no message, though
    // the status is still kExitStopped.
    if (err != EPIPE)
      show_startup_message(t, error_text("cannot write the balance ahead", std::strerror(err)));
    return kExitStopped;
  }
  // The status lets a script notice a balance below the buffer without parsing the output.
  return below_buffer(a, t.ahead.book.buffer) ? kExitBelowBuffer : kExitOk;
}

}  // namespace tal
