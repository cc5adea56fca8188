// The export of whatever a register file holds: the CSV parses back (RFC
// 4180) into a header and one row of eight cells per record, and the journal
// keeps its shape, so that no field can add, split or hide a transaction or a
// posting: a date line, comment lines and two postings per record. No text
// cell begins as a spreadsheet formula would, amounts and balances are
// numbers, and no comment holds what ledger reads as a date or a value
// expression.
#include <memory>
#include <string>
#include <vector>

#include "app/export.h"
#include "app/tal.h"
#include "pc/headless.h"
#include "register/store.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The rows of a CSV text; every row, the last too, ends in CR LF.
std::vector<std::vector<std::string>> parse_csv(const std::string& s) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    std::string& cell = rows.back().back();
    if (quoted) {
      if (c != '"') {
        cell += c;
      } else if (i + 1 < s.size() && s[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      check(cell.empty());  // a quote only opens a cell
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r') {
      check(i + 1 < s.size() && s[i + 1] == '\n');
      ++i;
      rows.emplace_back(1);
    } else {
      check(c != '\n');
      cell += c;
    }
  }
  check(!quoted);
  check(rows.back().size() == 1 && rows.back()[0].empty());
  rows.pop_back();
  return rows;
}

bool is_date_line(const std::string& line) {
  if (line.size() < 10 || line[4] != '-' || line[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (line[i] < '0' || line[i] > '9') return false;
  return line.size() == 10 || line[10] == ' ';
}

// "-1234.56", "0.00".
bool is_money(const std::string& s) {
  size_t from = s.starts_with('-') ? 1 : 0;
  if (s.size() < from + 4 || s[s.size() - 3] != '.') return false;
  for (size_t i = from; i < s.size(); ++i)
    if (i != s.size() - 3 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

void check_row(const std::vector<std::string>& row) {
  constexpr int kTextCells[] = {0, 2, 3, 5, 6};  // number, payee, category, memo, mark
  for (int i : kTextCells)
    check(row[i].empty() || std::string_view("=+-@\t\r").find(row[i][0]) == std::string::npos);
  check(row[4].empty() || is_money(row[4]));
  check(is_money(row[7]));
}

// A comment that ledger reads as no date ("[2026/01/05]") and no value
// expression ("a:: 1/0").
void check_comment(const std::string& line) {
  for (size_t i = 1; i < line.size(); ++i) {
    check(!(line[i - 1] == '[' && ((line[i] >= '0' && line[i] <= '9') || line[i] == '=')));
    check(!(line[i - 1] == ':' && line[i] == ':'));
  }
}

void check_journal(const std::string& s, int records) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find('\n', at);
    check(end != std::string::npos);
    lines.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  int transactions = 0;
  size_t i = 0;
  while (i < lines.size()) {
    check(is_date_line(lines[i++]));
    ++transactions;
    while (i < lines.size() && lines[i].starts_with("    ; ")) check_comment(lines[i++]);
    check(i + 2 < lines.size());
    // A posting with an account of no two blanks in a row, then its amount.
    const std::string& p = lines[i++];
    check(p.starts_with("    expenses:") || p.starts_with("    income:") ||
          p.starts_with("    equity:opening balances  "));
    size_t gap = p.find("  ", 4);
    check(gap != std::string::npos && p.find("  ", gap + 2) == std::string::npos);
    check(lines[i++] == "    assets:checking");
    check(lines[i++].empty());
  }
  check(transactions == records);
  for (char c : s) check(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tal::pc::HeadlessMachine m;
  auto t = std::make_unique<tal::Tal>(m);
  check(tal::set_up_record_area(*t));
  // The record area as a load leaves it: whole records, FFh for "~".
  auto& s = t->store;
  size_t bytes = std::min(size, static_cast<size_t>(tal::kRecordCapacity) * tal::kRecordSize);
  bytes -= bytes % tal::kRecordSize;
  for (size_t i = 0; i < bytes; ++i) s.area[s.first + i] = data[i] == '~' ? tal::kEmpty : data[i];
  s.end = static_cast<uint16_t>(s.first + bytes);
  const int records = static_cast<int>(bytes / tal::kRecordSize);
  t->file.year_text = size > 0 && (data[0] & 1) ? "2024" : "1999";

  auto rows = parse_csv(tal::export_register(*t, tal::ExportFormat::csv));
  check(rows.size() == static_cast<size_t>(records) + 1);
  for (const auto& row : rows) check(row.size() == 8);
  for (size_t i = 1; i < rows.size(); ++i) check_row(rows[i]);
  check_journal(tal::export_register(*t, tal::ExportFormat::journal), records);
  return 0;
}
