#include "app/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/tal.h"
#include "register/file.h"

namespace tal {

namespace {

constexpr size_t kMaxBytes = static_cast<size_t>(kRecordCapacity) * kRecordSize;

// A field's text: its bytes up to the first empty position.
std::string field(std::string_view record, Field f) {
  std::string s;
  for (int i = 0; i < f.width; ++i) {
    char c = record[f.offset + i];
    if (c == static_cast<char>(kFileEmpty) || c == static_cast<char>(kEmpty)) break;
    s.push_back(c);
  }
  return s;
}

// Deposits and credit memos add to the balance; every other record subtracts.
bool adds(std::string_view record) {
  return record.substr(0, 2) == "DE" || record.substr(0, 2) == "CM";
}

// The Amount as a decimal text with a leading 0 before a bare point.
std::string amount_text(std::string_view record) {
  std::string a = field(record, kAmount);
  if (a.empty()) return "0.00";
  if (a.front() == '.') a.insert(a.begin(), '0');
  return a;
}

// A one- or two-digit value of 1 to `max`, or 0.
int small_number(const std::string& s, int max) {
  if (s.empty() || s.size() > 2) return 0;
  int v = 0;
  for (char c : s) {
    if (!is_digit(static_cast<uint8_t>(c))) return 0;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= max ? v : 0;
}

std::string two_digits(int v) {
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// "YYYY-MM-DD" when Month and Day are a real month and day, else empty.
std::string iso_date(std::string_view record, std::string_view year) {
  int m = small_number(field(record, kMonth), 12);
  int d = small_number(field(record, kDay), 31);
  if (m == 0 || d == 0) return "";
  return std::string(year) + "-" + two_digits(m) + "-" + two_digits(d);
}

std::string csv_quoted(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::vector<std::string> records_of(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(static_cast<char>(kCtrlZ)));
  std::vector<std::string> records;
  for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
    std::string r(bytes.substr(at, kRecordSize));
    r.resize(kRecordSize, static_cast<char>(kFileEmpty));
    records.push_back(r);
  }
  return records;
}

std::string csv(const std::vector<std::string>& records, std::string_view year) {
  std::string out = "number,date,month,day,payee,category,amount,memo,mark\r\n";
  for (const std::string& r : records) {
    std::string amount = field(r, kAmount).empty() ? "" : amount_text(r);
    if (!amount.empty() && !adds(r)) amount.insert(amount.begin(), '-');
    const std::string cells[] = {
        field(r, kNumber), iso_date(r, year),   field(r, kMonth), field(r, kDay),
        field(r, kPayee),  field(r, kCategory), amount,           field(r, kMemo),
        field(r, kMark)};
    for (size_t i = 0; i < std::size(cells); ++i) {
      if (i) out += ',';
      out += csv_quoted(cells[i]);
    }
    out += "\r\n";
  }
  return out;
}

// An account name part from a Category: letters and digits kept, anything
// else (blanks, which end account names) as "_".
std::string account_part(const std::string& category) {
  std::string s;
  for (char c : category) s += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  return s.empty() ? "uncategorized" : s;
}

std::string journal(const std::vector<std::string>& records, std::string_view year) {
  std::string out;
  std::string last_date = std::string(year) + "-01-01";
  for (const std::string& r : records) {
    std::string date = iso_date(r, year);
    std::string note;
    if (date.empty()) {
      // Kept in order under the date before it; the entered values in a note.
      date = last_date;
      note = "    ; date as entered: month \"" + field(r, kMonth) + "\", day \"" + field(r, kDay) +
             "\"\n";
    }
    last_date = date;
    std::string payee = field(r, kPayee);
    for (char& c : payee)
      if (c == ';') c = ',';  // a semicolon would begin a comment
    std::string number = field(r, kNumber);
    out += date + (field(r, kMark) == "X" ? " *" : "");
    if (!number.empty()) out += " (" + number + ")";
    out += " " + (payee.empty() ? std::string("-") : payee) + "\n";
    out += note;
    if (std::string memo = field(r, kMemo); !memo.empty()) out += "    ; " + memo + "\n";
    std::string category = account_part(field(r, kCategory));
    std::string amount = amount_text(r);
    if (adds(r)) {
      out += "    assets:checking  " + amount + "\n    income:" + category + "\n\n";
    } else {
      out += "    expenses:" + category + "  " + amount + "\n    assets:checking\n\n";
    }
  }
  return out;
}

}  // namespace

std::optional<ExportFormat> export_format(std::string_view name) {
  if (name == "csv") return ExportFormat::csv;
  if (name == "journal") return ExportFormat::journal;
  return std::nullopt;
}

std::string export_register(std::string_view file_bytes, std::string_view year,
                            ExportFormat format) {
  auto records = records_of(file_bytes);
  return format == ExportFormat::csv ? csv(records, year) : journal(records, year);
}

int run_export(Tal& t, const std::vector<std::string>& words) {
  auto format = words.empty() ? std::nullopt : export_format(words[0]);
  if (words.size() != 2 || !format) {
    t.m.console_error("tal: use tal --export csv|journal FILE\n");
    return 2;
  }
  const std::string& name = words[1];
  t.app.file_name = name;
  t.app.gathered_name.clear();
  for (char c : name)
    t.app.gathered_name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!check_file_name(t)) return 2;
  // Only a regular file, opened without waiting, read to a bound.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::string why = fd < 0 ? std::strerror(errno) : "not a regular file";
    if (fd >= 0) close(fd);
    t.m.console_error("tal: cannot read " + name + ": " + why + "\n");
    return 1;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kMaxBytes + kRecordSize) break;
  }
  close(fd);
  if (bytes.substr(0, bytes.find(static_cast<char>(kCtrlZ))).size() > kMaxBytes) {
    t.m.console_error("tal: " + name + " holds more than 900 records\n");
    return 1;
  }
  t.m.console_out(export_register(bytes, t.app.year_text, *format));
  return 0;
}

}  // namespace tal
