// In-process benchmarks of what is coming: the balance ahead over 365 days
// with 50 schedules and 900 records (goal: 1 ms at most), the proposals
// from 900 records of this year and 900 of last year (goal: 5 ms at most),
// and the F8 screen drawn with a LEFT.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ahead/ahead.h"
#include "app/tal.h"
#include "browser/ahead_screen.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

// A full year of a household: pay, bills and shopping, 900 records.
std::vector<std::string> year_records() {
  std::vector<std::string> r;
  r.push_back(rec("DEP", "1", "1", "Balance forward", "", "1842.33", "", "X"));
  // Record 1 is the opening deposit, so the loop starts at 2. Dividing by the capacity plus 1
  // keeps the month in range: at a capacity of 900, i = 900 gives 10800 / 901 = 11, so month 12,
  // where dividing by 900 would give month 13.
  for (int i = 2; i <= tal::kRecordCapacity; ++i) {
    const std::string month = std::to_string(i * 12 / (tal::kRecordCapacity + 1) + 1);
    const std::string day = std::to_string(i % 28 + 1);
    // A multiple of 30 is a multiple of 15 too, so pay has to be tested first. The mortgage is
    // left with 15, 45, 75 and so on.
    if (i % 30 == 0) {
      r.push_back(rec("DEP", month, day, "Harmon Industries", "PAY", "2104.17"));
    } else if (i % 15 == 0) {
      r.push_back(rec("DM", month, "1", "Riverside Mortgage", "MTG", "1250.00"));
    } else {
      // A payee keeps one category, since 60 divides 120: records 5 and 125 are both payee 5 in
      // C15, but for 15.25 and 45.25.
      r.push_back(rec(std::to_string(1000 + i), month, day,
                      "Payee number " + std::to_string(i % 120), "C" + std::to_string(10 + i % 60),
                      std::to_string(i % 90 + 10) + ".25"));
    }
  }
  return r;
}

const auto bytes = tal::test::memory_records;

std::vector<tal::Schedule> fifty_schedules() {
  std::vector<tal::Schedule> s;
  for (int k = 0; k < 50; ++k) {
    // The four kinds of rule take turns. k % 9 + 1 is a single digit, so the 0 written before it
    // makes a two-digit day: k = 2 starts on 2026-01-03.
    const std::string rule = k % 4 == 0   ? "monthly " + std::to_string(k % 31 + 1)
                             : k % 4 == 1 ? "twice 1 15"
                             : k % 4 == 2
                                 ? "every 2 weeks from 2026-01-0" + std::to_string(k % 9 + 1)
                                 : "yearly " + std::to_string(k % 12 + 1) + "/14";
    // The result is dereferenced at once, so a rule text changed here must still be one that
    // parses.
    s.push_back(*tal::parse_schedule_line(rule + " | DM | Payee number " + std::to_string(k) +
                                          " | C10 | " + std::to_string(k + 10) + ".25"));
  }
  return s;
}

void BM_BalanceAhead365Days(benchmark::State& state) {
  const std::vector<uint8_t> records = bytes(year_records());
  const std::vector<tal::Schedule> schedules = fifty_schedules();
  const tal::DayNumber today = tal::day_number(2026, 3, 10);
  for (auto _ : state) {
    // Each yearly date made above (4/14, 8/14 and 12/14) falls once between March 10 and the same
    // day a year later.
    tal::Ahead a = tal::balance_ahead({records, 2026}, schedules, today, today + 365);
    benchmark::DoNotOptimize(a.lowest);
  }
}
BENCHMARK(BM_BalanceAhead365Days)->Unit(benchmark::kMillisecond);

void BM_ProposalsFrom900And900(benchmark::State& state) {
  const std::vector<uint8_t> records = bytes(year_records());
  const tal::DayNumber today = tal::day_number(2026, 12, 20);
  for (auto _ : state) {
    // The same bytes stand for both years, so whatever was paid in 2026 was paid on the same month
    // and day in 2025.
    auto p = tal::propose_schedules({records, 2026}, {records, 2025}, {}, today);
    benchmark::DoNotOptimize(p.size());
  }
}
BENCHMARK(BM_ProposalsFrom900And900)->Unit(benchmark::kMillisecond);

// F8 drawn with the proposals, one LEFT (60 days), ESCAPE.
void BM_AheadScreenAndLeft(benchmark::State& state) {
  auto records = year_records();
  const std::vector<tal::Schedule> schedules = fifty_schedules();
  for (auto _ : state) {
    state.PauseTiming();
    tal::test::Rig rig;
    rig.t->params.working[tal::kParamTone] = 0;
    rig.t->file.year_text = "2026";
    rig.m.date = {2026, 3, 10};
    tal::select_screen(*rig.t);
    rig.load(records);
    rig.t->ahead.book.schedules = schedules;
    // Both keys are queued before the timed call, which takes them itself; ESCAPE comes last, to
    // leave the screen.
    rig.m.key(tal::pc::kKeyLeft);
    rig.m.key(tal::pc::kKeyEscape);
    state.ResumeTiming();
    tal::balance_ahead_key(*rig.t);
  }
}
BENCHMARK(BM_AheadScreenAndLeft)->Unit(benchmark::kMillisecond);

}  // namespace
