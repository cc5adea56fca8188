#include "app/export.h"

#include <cerrno>
#include <cstring>

#include "amounts/amounts.h"
#include "amounts/balances.h"
#include "app/exit_status.h"
#include "app/report_command.h"
#include "app/tal.h"
#include "register/dates.h"
#include "register/file.h"
#include "register/store.h"

namespace tal {

// --- CSV (RFC 4180) ---------------------------------------------------------

namespace {

std::string csv_cell(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace

// A cell of a record's text: one that a spreadsheet would take for a
// formula begins with "'", as OWASP advises.
std::string csv_text_cell(const std::string& s) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (!s.empty() && kFormulaStarts.find(s[0]) != std::string_view::npos) return csv_cell("'" + s);
  return csv_cell(s);
}

namespace {

constexpr std::string_view kUsage = "use tal --export csv|journal FILE";

// A field's text as the cells and notes take it.
std::string text_of(const uint8_t* record, Field f) {
  return std::string(field_text(record, f));
}

// A check: the Number begins with a digit.
bool is_check(const uint8_t* record) {
  return is_digit(record[kNumber.offset]);
}

std::string two_digits(int v) {
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// "YYYY-MM-DD" from the register's year and the record's Month and Day;
// empty when they make no date of that year.
std::string iso_date(const uint8_t* record, const RegisterFileState& f) {
  const auto date = record_date(record, register_year(f.year_text));
  if (!date) return "";
  return f.year_text + "-" + two_digits(date->month) + "-" + two_digits(date->day);
}

// The record's signed amount and the running balance through it, as the
// balances give them: "-950.00", "0.00".
struct Money {
  std::string amount;
  std::string balance;
};

// The running balance is the one the register's balances keep.
Money money(Tal& t, const uint8_t* record) {
  AmountsState& s = t.amounts;
  load_amount(record, s.amount);
  // Added to zero, so that an Amount holding other characters than digits
  // shows the value the balances give it.
  Accumulator amount;
  clear_accumulator(amount);
  amount[0] = s.amount[0];
  add_digits(s.amount, amount);
  Money m;
  m.amount = format_total(s, amount).display;
  const auto position = static_cast<Position>(record - t.store.area.data());
  m.balance = balance_texts(t.balances, running_balance(t.balances, t.store, position)).display;
  return m;
}

template <typename Each>
void for_each_record(Tal& t, Each each) {
  for (int p = t.store.first; p < t.store.end; p += kRecordSize) each(t.store.area.data() + p);
}

std::string csv(Tal& t) {
  std::string out = "number,date,payee,category,amount,memo,mark,balance\r\n";
  for_each_record(t, [&](const uint8_t* r) {
    Money m = money(t, r);
    // An Amount never entered stays empty; it counts as zero in the balance.
    if (text_of(r, kAmount).empty()) m.amount.clear();
    const std::string cells[] = {csv_text_cell(text_of(r, kNumber)),
                                 iso_date(r, t.file),
                                 csv_text_cell(text_of(r, kPayee)),
                                 csv_text_cell(text_of(r, kCategory)),
                                 m.amount,
                                 csv_text_cell(text_of(r, kMemo)),
                                 csv_text_cell(text_of(r, kMark)),
                                 m.balance};
    for (size_t i = 0; i < std::size(cells); ++i) {
      if (i > 0) out += ',';
      out += cells[i];
    }
    out += "\r\n";
  });
  return out;
}

// --- Journal (hledger and ledger) -------------------------------------------

// Text on a journal line: a control character would end or break the line.
std::string one_line(std::string s) {
  for (char& c : s)
    if (static_cast<uint8_t>(c) < 0x20) c = ' ';
  return s;
}

// A note's text (the Memo, the Month and Day as entered): a "[" before a
// digit or "=" would give ledger a date, and a first word that ends in
// "::" a value expression to compute; a blank keeps them apart.
std::string note(const std::string& text) {
  std::string s;
  for (char c : one_line(text)) {
    if (!s.empty() && ((s.back() == '[' && (is_digit(static_cast<uint8_t>(c)) || c == '=')) ||
                       (s.back() == ':' && c == ':')))
      s += ' ';
    s += c;
  }
  return s;
}

// The description: hledger ends it at a semicolon.
std::string description(const uint8_t* record) {
  std::string s = one_line(text_of(record, kPayee));
  for (char& c : s)
    if (c == ';') c = ',';
  return s;
}

// The check number as the transaction code, which ends at ")".
std::string check_code(const uint8_t* record) {
  std::string s = one_line(text_of(record, kNumber));
  for (char& c : s)
    if (c == '(' || c == ')') c = '_';
  return s;
}

// An account name's last part from the Category, case folded as the
// category totals compare it; a blank (two of them end an account name)
// and ":" (which begins a sub-account) become "_".
std::string category_account(const uint8_t* record) {
  std::string s;
  for (char c : one_line(text_of(record, kCategory))) {
    c = static_cast<char>(case_fold(static_cast<uint8_t>(c)));
    s += c == ' ' || c == ':' ? '_' : c;
  }
  return s.empty() ? "uncategorized" : s;
}

// An account name's last part from a category's name: blanks run together
// (two end an account name), ":" only between parts that hold text, and
// ";" (which may begin a comment) becomes ",".
std::string named_account(std::string_view name) {
  std::string out, part;
  auto end_part = [&] {
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (part.empty()) return;
    if (!out.empty()) out += ':';
    out += part;
    part.clear();
  };
  for (char c : one_line(std::string(name))) {
    if (c == ';') c = ',';
    if (c == ':') {
      end_part();
    } else if (c != ' ' || (!part.empty() && part.back() != ' ')) {
      part += c;
    }
  }
  end_part();
  return out;
}

// The account a record's amount goes to.
std::string account(const uint8_t* record, const CategoryNames& names, bool forward) {
  if (forward) return "equity:opening balances";
  CategoryCode code{};
  for (int i = 0; i < kCategory.width; ++i) code[i] = case_fold(record[kCategory.offset + i]);
  std::string part = named_account(category_name(names, code));
  if (part.empty()) part = category_account(record);
  return (adds_to_balance(record) ? "income:" : "expenses:") + part;
}

std::string negated(const std::string& amount) {
  if (amount == "0.00") return amount;
  return amount.front() == '-' ? amount.substr(1) : "-" + amount;
}

// "$-45.20": with the commodity, ledger keeps the cents ("4786.20", not
// "4786.2") and both tools give the same totals.
std::string dollars(const std::string& amount) {
  return "$" + amount;
}

std::string journal(Tal& t, const CategoryNames& names) {
  std::string out;
  const Position forward = balance_forward_record(t.store);
  const std::string& year = t.file.year_text;
  std::string last_date = year + "-01-01";
  for_each_record(t, [&](const uint8_t* r) {
    std::string date = iso_date(r, t.file);
    std::string entered;
    if (date.empty()) {
      // Kept in register order under the date before it.
      date = last_date;
      entered = "    ; entered as month \"" + note(text_of(r, kMonth)) + "\" day \"" +
                note(text_of(r, kDay)) + "\"\n";
    }
    last_date = date;
    const std::string mark = text_of(r, kMark);
    std::string line = date;
    if (mark == "X") line += " *";
    std::string desc = description(r);
    if (is_check(r)) {
      line += " (" + check_code(r) + ")";
    } else if (size_t first = desc.find_first_not_of(' ');
               first != std::string::npos &&
               (desc[first] == '*' || desc[first] == '!' || desc[first] == '(')) {
      line += " ()";  // an empty code, so that these read as the description's own
    }
    if (!desc.empty()) line += " " + desc;
    out += line + "\n" + entered;
    if (std::string memo = note(text_of(r, kMemo)); !memo.empty()) out += "    ; " + memo + "\n";
    if (mark == "P" || mark == "W") out += "    ; mark: " + mark + "\n";
    // The category carries the amount; the checking account balances it.
    Money m = money(t, r);
    // A record carried from last year is last year's money: part of the
    // opening, so that two years' journals count it once.
    const bool is_forward = (forward != 0 && r == t.store.area.data() + forward) ||
                            carried_from(r, std::stoi(year)).has_value();
    out += "    " + account(r, names, is_forward) + "  " + dollars(negated(m.amount)) +
           "\n    assets:checking\n\n";
  });
  return out;
}

// The records whose Month and Day make no day of the register's year (an
// impossible date that an older register holds; a record without a date
// is not one): each named, with where the export puts it.
std::vector<std::string> impossible_dates(Tal& t, ExportFormat format) {
  std::vector<std::string> told;
  const std::string& year = t.file.year_text;
  int number = 0;
  for_each_record(t, [&](const uint8_t* r) {
    ++number;
    if (date_empty(r) || !iso_date(r, t.file).empty()) return;
    std::string what = "record " + std::to_string(number);
    std::string name = one_line(text_of(r, kNumber));
    std::string payee = one_line(text_of(r, kPayee));
    if (!name.empty() || !payee.empty())
      what += " (" + name + (name.empty() || payee.empty() ? "" : " ") + payee + ")";
    what += " has no date of " + year + ": month \"" + one_line(text_of(r, kMonth)) + "\" day \"" +
            one_line(text_of(r, kDay)) + "\"; ";
    what += format == ExportFormat::csv ? "its date is left empty"
                                        : "it stands under the date of the record before it";
    told.push_back(error_text(what));
  });
  return told;
}

}  // namespace

std::optional<ExportFormat> export_format(std::string_view name) {
  if (name == "csv") return ExportFormat::csv;
  if (name == "journal") return ExportFormat::journal;
  return std::nullopt;
}

std::string export_register(Tal& t, ExportFormat format, const CategoryNames& names) {
  update_balances(t.balances, t.store);
  return format == ExportFormat::csv ? csv(t) : journal(t, names);
}

int run_export(Tal& t, const std::vector<std::string>& words) {
  auto format = words.empty() ? std::nullopt : export_format(words[0]);
  if (words.size() != 2 || !format) {
    show_startup_message(t, error_text(kUsage));
    return kExitCommandLine;
  }
  gather_file_name(t.file, words[1]);
  if (!check_file_name(t)) return kExitCommandLine;
  if (!set_up_record_area(t)) {
    show_startup_message(t, kNoMemory);
    return kExitStopped;
  }
  if (!read_register_file(t)) return kExitStopped;
  std::vector<std::string> problems;
  const CategoryNames names =
      *format == ExportFormat::journal ? read_category_names(t, problems) : CategoryNames{};
  for (const std::string& p : problems) show_startup_message(t, p);
  std::string text = export_register(t, *format, names);
  for (const std::string& told : impossible_dates(t, *format)) show_startup_message(t, told);
  release_register_file(t.m.files(), t.file);
  if (int err = t.m.console_export(text); err != 0) {
    // A reader that has stopped reading (`| head`) needs no message.
    if (err == EPIPE) return kExitOk;
    show_startup_message(t, error_text("cannot write the export", std::strerror(err)));
    return kExitStopped;
  }
  return kExitOk;
}

}  // namespace tal
