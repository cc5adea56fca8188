// Payee memory: the proposals for a 1,000-line statement against a full
// register of 900 records and a 900-record last year, the index built
// first (goal: 10 ms); TAB in Payee/Note in a full register (goal: 1 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "payees/payees.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

// Merchants as users name them, and as banks write them.
constexpr const char* kFirst[] = {"Riverside", "Harbor", "Maple", "Summit",  "Golden", "Oak",
                                  "Blue",      "North",  "Cedar", "Pioneer", "Silver", "Elm"};
constexpr const char* kSecond[] = {"Mortgage Co", "Pharmacy",    "Grocery", "Hardware",
                                   "Dental",      "Auto Repair", "Bakery",  "Books",
                                   "Fitness",     "Electric",    "Water",   "Pizza"};
// The 12 first names times the 12 second names; it has to change with the tables, and so do the
// 12s in merchant().
constexpr int kMerchants = 144;

std::string merchant(int i) {
  // The first name changes with each i and the second with every twelfth: 0 is Riverside Mortgage
  // Co, 12 is Riverside Pharmacy, 13 is Harbor Pharmacy. From 144 on the names repeat.
  return std::string(kFirst[i % 12]) + " " + kSecond[i / 12 % 12];
}

std::vector<uint8_t> year_of(int offset) {
  std::vector<uint8_t> r;
  for (int i = 0; i < tal::kRecordCapacity; ++i) {
    // 7 shares no factor with 144, so any 144 records in a row name each merchant once. The offset
    // moves the whole sequence: record 0 is merchant 0 in one year and merchant 5 in the other.
    const int m = (i * 7 + offset) % kMerchants;
    const std::string t = rec(i % 3 ? "DM" : std::to_string(1000 + i), std::to_string(i % 12 + 1),
                              std::to_string(i % 28 + 1), merchant(m), "C" + std::to_string(m % 90),
                              std::to_string(i % 90 + 10) + ".25");
    for (uint8_t b : tal::test::in_memory(t)) r.push_back(b);
  }
  return r;
}

std::vector<std::string> bank_texts(int count) {
  // The first three shapes wrap a merchant in a bank's words; the last names none of them.
  constexpr const char* kShapes[] = {"POS DEBIT %s #%d SEATTLE WA", "%s ACH %d/05",
                                     "CHECKCARD 0105 %s %d AUSTIN TX", "UNKNOWN SHOP %d"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    // The longest merchant has 21 characters and makes a line of at most 51, so 80 leaves room and
    // snprintf cuts nothing.
    char text[80];
    std::snprintf(text, sizeof text, kShapes[i % 4],
                  tal::ascii_upper(merchant(i % kMerchants)).c_str(), 1000 + i);
    if (i % 4 == 3) std::snprintf(text, sizeof text, kShapes[3], i);
    out.emplace_back(text);
  }
  return out;
}

void BM_ProposalsForAStatement(benchmark::State& state) {
  const std::vector<uint8_t> now = year_of(0), before = year_of(5);
  const std::vector<std::string> texts = bank_texts(1000);
  std::string rules, learned;
  for (int i = 0; i < 20; ++i) rules += "SHOP " + std::to_string(i) + " = Shop ; SHP\n";
  for (int i = 0; i < 200; ++i) learned += "LEARNED " + std::to_string(i) + " = Learned ; LRN\n";
  for (auto _ : state) {
    // Rules, pairs and index are made anew in each round, so their cost counts in the time along
    // with the 1,000 proposals.
    tal::PayeeMemory m;
    m.rules = tal::parse_payee_rules(rules);
    m.learned = tal::parse_learned_pairs(learned);
    m.index = tal::index_payees(now, 2026, before, 2025);
    int found = 0;
    for (const std::string& t : texts)
      found += tal::propose_payee(m, t, tal::Direction::out).has_value();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ProposalsForAStatement)->Unit(benchmark::kMillisecond);

void BM_TabCompletionInAFullRegister(benchmark::State& state) {
  const std::vector<uint8_t> now = year_of(0);
  for (auto _ : state) {
    // Of the 144 merchants, the 12 that begin with Riverside start with these two letters, which
    // are typed here in lower case.
    std::vector<int> found = tal::payee_completions(now, 2026, "ri", tal::kRecordCapacity - 1);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_TabCompletionInAFullRegister)->Unit(benchmark::kMicrosecond);

}  // namespace
