// In-process benchmarks on a full register: of the 900 records a register
// holds as delivered, and of the 9,999 the largest /RC allows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/export.h"
#include "app/tal.h"
#include "register/file.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

std::vector<std::string> full_register(int count) {
  std::vector<std::string> r;
  for (int i = 1; i <= count; ++i) {
    if (i % 10 == 1) {
      r.push_back(rec("DEP", "1", "2", "Salary", "SAL", "2500.00", "", "X"));
    } else {
      r.push_back(rec(std::to_string(1000 + i), std::to_string(i % 12 + 1),
                      std::to_string(i % 28 + 1), "Payee number " + std::to_string(i),
                      i % 3 ? "GRO" : "UTL", std::to_string(i % 90 + 10) + ".25",
                      "memo " + std::to_string(i), i % 2 ? "X" : ""));
    }
  }
  return r;
}

// Loading the register file into the area and saving it back (temporary
// file, flush to disk, renames), in a folder of its own.
// The register file's code on the headless machine's files in memory; the
// real disk is measured with the binary (process_bench.sh).
void BM_LoadAndSave(benchmark::State& state) {
  std::string bytes;
  const auto count = static_cast<int>(state.range(0));
  for (const std::string& r : full_register(count)) bytes += r;
  for (auto _ : state) {
    tal::test::Rig rig;
    tal::Tal& t = *rig.t;
    const std::string path = rig.m.disk->cwd + "/BENCH.26";
    rig.m.disk->put(path, bytes);
    tal::select_screen(t);
    t.params.working[tal::kParamTone] = 0;
    t.file.file_name = path;
    t.file.gathered_name = path;
    tal::check_file_name(t);
    t.params.working[tal::kParamCapacity] = static_cast<uint8_t>(count & 0xFF);
    t.params.working[tal::kParamCapacity + 1] = static_cast<uint8_t>(count >> 8);
    tal::set_up_record_area(t);
    if (!tal::load_register_file(t)) state.SkipWithError("not loaded");
    tal::encode_empty_positions(t.store);
    if (!tal::save_register_file(t)) state.SkipWithError("not saved");
    tal::release_register_file(rig.m.files(), t.file);
  }
}
BENCHMARK(BM_LoadAndSave)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

void BM_FullListing(benchmark::State& state) {
  auto records = full_register(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tal::test::Rig rig;
    tal::select_screen(*rig.t);
    rig.load(records);
    tal::print_listing(*rig.t);
    benchmark::DoNotOptimize(rig.m.printed.size());
  }
}
BENCHMARK(BM_FullListing)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

// Both exports of the full register (the running balance taken record by
// record, not totalled again for each one).
void BM_ExportBoth(benchmark::State& state) {
  tal::test::Rig rig;
  rig.load(full_register(static_cast<int>(state.range(0))));
  rig.t->file.year_text = "2026";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tal::export_register(*rig.t, tal::ExportFormat::csv).size());
    benchmark::DoNotOptimize(tal::export_register(*rig.t, tal::ExportFormat::journal).size());
  }
}
BENCHMARK(BM_ExportBoth)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

// The register list (F2) of the full register: a DOWN key redraws the rows
// with their running balances, which are worked out once, not per key.
void BM_ListViewDownKeys(benchmark::State& state) {
  auto records = full_register(static_cast<int>(state.range(0)));
  const auto kKeys = static_cast<int>(state.range(0)) - 1;
  for (auto _ : state) {
    state.PauseTiming();
    tal::test::Rig rig;
    rig.t->params.working[tal::kParamTone] = 0;
    tal::select_screen(*rig.t);
    rig.load(records);
    for (int i = 0; i < kKeys; ++i) rig.m.key(tal::pc::kKeyDown);
    rig.m.key(tal::pc::kKeyEnter);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tal::show_register_list(*rig.t));
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ListViewDownKeys)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

// Reconcile on the full register: each SPACE changes a mark, so the
// cleared balance is worked out again.
void BM_ReconcileToggles(benchmark::State& state) {
  auto records = full_register(static_cast<int>(state.range(0)));
  constexpr int kToggles = 400;
  for (auto _ : state) {
    state.PauseTiming();
    tal::test::Rig rig;
    rig.t->params.working[tal::kParamTone] = 0;
    tal::select_screen(*rig.t);
    rig.load(records);
    for (int i = 0; i < kToggles; ++i) {
      rig.m.key(tal::pc::kKeySpace);
      rig.m.key(tal::pc::kKeyDown);
    }
    rig.m.key(tal::pc::kKeyEscape);
    tal::ReconcileOpening opening;
    opening.closing = "1000.00";
    state.ResumeTiming();
    benchmark::DoNotOptimize(tal::reconcile(*rig.t, opening));
  }
  state.SetItemsProcessed(state.iterations() * kToggles);
}
BENCHMARK(BM_ReconcileToggles)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

void BM_TenThousandDownKeys(benchmark::State& state) {
  auto records = full_register(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    tal::test::Rig rig;
    rig.t->params.working[tal::kParamTone] = 0;
    tal::select_screen(*rig.t);
    rig.load(records);
    for (int i = 0; i < 10000; ++i) rig.m.key(tal::pc::kKeyDown);
    rig.m.key(0x1051, tal::pc::kShiftLeft);  // Q
    state.ResumeTiming();
    tal::main_menu(*rig.t);
  }
}
BENCHMARK(BM_TenThousandDownKeys)
    ->Arg(tal::kRecordCapacity)
    ->Arg(tal::kLargestCapacity)
    ->Unit(benchmark::kMillisecond);

}  // namespace
