// The year report of whatever a register file holds, with a categories
// file of whatever bytes: the closing balance is what C shows at the last
// record and the cleared one what B shows, every line is 80 columns, the
// CSV has a row for each month and category, and no name holds a control
// character or the empty position.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "app/report_command.h"
#include "app/tal.h"
#include "pc/cp437.h"
#include "pc/headless.h"
#include "report/report.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte: how many of the last bytes are the categories file.
  const size_t names_size = size > 0 ? std::min<size_t>(data[0] * 4, size - 1) : 0;
  const std::string_view names_text(reinterpret_cast<const char*>(data + size - names_size),
                                    names_size);
  const tal::CategoryNames names = tal::parse_category_names(names_text, tal::pc::kCp437ToUnicode);
  for (const auto& [code, name] : names.entries) {
    check(!name.empty() && name.front() != ' ' && name.back() != ' ');
    for (char c : name) check(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) != 0xFF);
  }

  tal::pc::HeadlessMachine m;
  auto t = std::make_unique<tal::Tal>(m);
  check(tal::set_up_record_area(*t));
  auto& s = t->store;
  size_t bytes =
      std::min(size - names_size, static_cast<size_t>(tal::kRecordCapacity) * tal::kRecordSize);
  bytes -= bytes % tal::kRecordSize;
  for (size_t i = 0; i < bytes; ++i) s.area[s.first + i] = data[i] == '~' ? tal::kEmpty : data[i];
  s.end = static_cast<uint16_t>(s.first + bytes);
  t->file.year_text = size > 0 && (data[0] & 1) ? "2024" : "1999";

  tal::YearReport r = tal::register_report(*t);
  if (bytes > 0) {
    const auto last = static_cast<uint16_t>(s.end - tal::kRecordSize);
    check(tal::cents_text(r.closing) ==
          tal::compute_total(t->amounts, s, tal::Selection::all, nullptr, last).display);
    check(tal::cents_text(r.cleared_balance) ==
          tal::compute_total(t->amounts, s, tal::Selection::cleared, nullptr, last).display);
  }
  for (const auto& l : tal::month_lines(r, tal::kScreenBars)) check(l.text.size() == 80);
  for (int period = tal::kWholeYear; period < tal::kPeriods; ++period)
    for (const auto& l : tal::category_lines(r, names, period, tal::kScreenBars))
      check(l.size() == 80);
  const std::string text = tal::report_text(r, names, "YEAR REPORT");
  check(!text.empty() && text.back() == '\n');
  const std::string csv = tal::report_csv(r, names);
  size_t rows = 0;
  for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++rows;
  // Names and codes may hold CR LF only inside quotes; count the months and
  // categories at least.
  check(rows >= 1 + 12 + 2 + (r.has_opening ? 1 : 0) +
                    (r.records[tal::kUndatedPeriod] > 0 ? 1 : 0) + r.categories.size());
  return 0;
}
