// In-process benchmarks of the import's review: a statement of 1,000 lines
// against a full register of 900 records, a third of the lines possible
// matches (a record's amount and payee outside its window). The proposals,
// the payees and the review drawn (goal: 5 ms at most), and M's list of
// the records a line may be matched to, opened and left.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/tal.h"
#include "browser/review.h"
#include "import/apply.h"
#include "import/match.h"
#include "payees/payees.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

// A payee's own word of five letters, one for each record.
std::string word_of(int i) {
  std::string w;
  for (int k = 0; k < 5; ++k, i /= 26) w += static_cast<char>('A' + i % 26);
  return w;
}

std::string amount_of(int i) {
  return std::to_string(i % 400 + 10) + "." + std::to_string(10 + i % 90);
}

// 900 records of a year, each its own payee, a third cleared.
std::vector<std::string> full_register() {
  std::vector<std::string> r;
  for (int i = 0; i < tal::kRecordCapacity; ++i)
    r.push_back(rec(i % 5 ? "DM" : std::to_string(1000 + i), std::to_string(i % 9 + 1),
                    std::to_string(i % 28 + 1), "Shop " + word_of(i), "GRO", amount_of(i), "",
                    i % 3 == 1 ? "X" : ""));
  return r;
}

// 1,000 lines: a third of a record's amount and payee three months after
// it, a third in its window, a third that no record has.
tal::Statement statement() {
  tal::Statement s;
  for (int i = 0; i < 1000; ++i) {
    const int k = i % tal::kRecordCapacity;
    tal::StatementLine l;
    l.cents = -std::stoll(amount_of(k).erase(amount_of(k).find('.'), 1));
    l.name = "POS " + word_of(k) + " SPRINGFIELD IL";
    l.date = {2026, k % 9 + 1, k % 28 + 1};
    if (i % 3 == 0) l.date.month += 3;
    if (i % 3 == 2) {
      l.cents -= 1;
      l.name = "PURCHASE AT A SHOP";
    }
    s.lines.push_back(l);
  }
  return s;
}

struct Opened {
  tal::test::Rig rig;
  tal::Statement statement;
  std::vector<tal::Proposal> proposals;
  tal::LinePayees payees;
  Opened(const std::vector<std::string>& records, const tal::Statement& s) : statement(s) {
    rig.t->params.working[tal::kParamTone] = 0;
    rig.t->file.year_text = "2026";
    rig.t->file.gathered_name = "CHECKS.26";
    tal::select_screen(*rig.t);
    rig.load(records);
  }
  // The proposals and payees as the import makes them.
  void propose() {
    const auto records = tal::register_records(rig.t->store);
    proposals = tal::match_statement(statement, records, 2026);
    tal::PayeeMemory memory;
    memory.index = tal::index_payees(records, 2026);
    payees = tal::propose_line_payees(memory, statement, proposals);
  }
  tal::ReviewOffer offer() const { return {statement, "stmt.csv", proposals, payees, "", ""}; }
};

void BM_ReviewBuilt(benchmark::State& state) {
  const auto records = full_register();
  const tal::Statement s = statement();
  int possible = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Opened o(records, s);
    state.ResumeTiming();
    o.propose();
    tal::ReviewScreen review(*o.rig.t, o.offer());
    state.PauseTiming();
    possible = 0;
    for (const tal::Proposal& p : o.proposals)
      possible += p.kind == tal::ProposalKind::possible_match;
    review.close();
    state.ResumeTiming();
  }
  state.counters["possible"] = possible;
}
BENCHMARK(BM_ReviewBuilt)->Unit(benchmark::kMillisecond);

// M on the second line, then ESCAPE twice: the list and the review left.
void BM_ReviewMatchByHandList(benchmark::State& state) {
  const auto records = full_register();
  const tal::Statement s = statement();
  for (auto _ : state) {
    state.PauseTiming();
    Opened o(records, s);
    o.propose();
    tal::ReviewScreen review(*o.rig.t, o.offer());
    o.rig.m.key(tal::pc::kKeyDown);
    o.rig.m.type("m");
    o.rig.m.key(tal::pc::kKeyEscape);
    o.rig.m.key(tal::pc::kKeyEscape);
    state.ResumeTiming();
    benchmark::DoNotOptimize(review.decide());
  }
}
BENCHMARK(BM_ReviewMatchByHandList)->Unit(benchmark::kMillisecond);

}  // namespace
