// In-process benchmarks of the year report on a full register of 900
// records (and of 9,999, the largest /RC allows) in 60 categories: its figures and lines (goal: 2
// ms at most), and the F6 screen drawn with a LEFT.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/report_command.h"
#include "app/tal.h"
#include "browser/report_screen.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

std::vector<std::string> full_register(int count) {
  std::vector<std::string> r;
  r.push_back(rec("DEP", "1", "1", "Balance forward", "", "1842.33", "From 2025", "X"));
  for (int i = 2; i <= count; ++i) {
    const std::string category = "C" + std::to_string(10 + i % 60);
    if (i % 10 == 1) {
      r.push_back(rec("DEP", std::to_string(i % 12 + 1), "2", "Salary", "SAL", "2500.00", "", "X"));
    } else {
      r.push_back(rec(std::to_string(1000 + i), i % 50 ? std::to_string(i % 12 + 1) : "",
                      std::to_string(i % 28 + 1), "Payee number " + std::to_string(i), category,
                      std::to_string(i % 90 + 10) + ".25", "", i % 2 ? "X" : ""));
    }
  }
  return r;
}

// The figures of the year and the lines of the months and categories, as
// --report and F6 make them.
void BM_YearReport(benchmark::State& state) {
  tal::test::Rig rig;
  rig.load(full_register(static_cast<int>(state.range(0))));
  tal::Tal& t = *rig.t;
  t.file.year_text = "2026";
  const tal::CategoryNames names;
  for (auto _ : state) {
    tal::YearReport r = tal::register_report(t);
    auto months = tal::month_lines(r, tal::kScreenBars);
    auto categories = tal::category_lines(r, names, tal::kWholeYear, tal::kScreenBars);
    benchmark::DoNotOptimize(months.size() + categories.size());
    t.balances = {};  // the balances worked out again each time too
  }
}
BENCHMARK(BM_YearReport)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

// F6 drawn, one LEFT (December's categories), ESCAPE.
void BM_YearReportScreenAndLeft(benchmark::State& state) {
  auto records = full_register(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    tal::test::Rig rig;
    rig.t->params.working[tal::kParamTone] = 0;
    rig.t->file.year_text = "2026";
    tal::select_screen(*rig.t);
    rig.load(records);
    rig.m.key(tal::pc::kKeyLeft);
    rig.m.key(tal::pc::kKeyEscape);
    state.ResumeTiming();
    tal::year_report_key(*rig.t);
  }
}
BENCHMARK(BM_YearReportScreenAndLeft)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

}  // namespace
