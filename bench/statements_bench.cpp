// The reconcile as of a statement: the cleared balance of a full register
// of 900 records as of a statement's end, with 24 statements remembered
// that cleared them (goal: 1 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "import/memory.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

std::vector<uint8_t> year_register() {
  std::vector<uint8_t> r;
  for (int i = 0; i < tal::kRecordCapacity; ++i) {
    const std::string t =
        rec(i % 3 ? "DM" : "DEP", std::to_string(i * 12 / tal::kRecordCapacity + 1),
            std::to_string(i % 28 + 1), "PAYEE", "", std::to_string(i % 90 + 10) + ".25", "", "X");
    for (char c : t) r.push_back(c == '~' ? tal::kEmpty : static_cast<uint8_t>(c));
  }
  return r;
}

// Two statements a month, each clearing its half month's records.
tal::StatementMemory remembered(const std::vector<uint8_t>& records) {
  tal::StatementMemory m;
  const int per = tal::kRecordCapacity / 24;
  for (int k = 0; k < 24; ++k) {
    tal::RememberedStatement s;
    const int month = k / 2 + 1;
    s.period = {{2026, month, k % 2 ? 16 : 1}, {2026, month, k % 2 ? 28 : 15}};
    for (int i = k * per; i < (k + 1) * per; ++i)
      s.cleared.push_back(tal::record_fingerprint(records.data() + i * tal::kRecordSize));
    m.statements.push_back(std::move(s));
  }
  return m;
}

void BM_ClearedAsOfAStatement(benchmark::State& state) {
  const std::vector<uint8_t> records = year_register();
  const tal::StatementMemory memory = remembered(records);
  for (auto _ : state) benchmark::DoNotOptimize(tal::cleared_as_of(records, memory, 20260615));
}
BENCHMARK(BM_ClearedAsOfAStatement)->Unit(benchmark::kMicrosecond);

}  // namespace
