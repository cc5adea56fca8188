// The user's memory files at the largest size each limit allows, read and
// looked up as an import or a report does (goal: 50 ms each): the rules
// against a 10,000-line statement, the learned pairs, the accounts, the
// category names for every code of a register.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "import/accounts.h"
#include "payees/payees.h"
#include "report/report.h"

namespace {

// Lines made by `line(n)` until the text is as long as `limit` allows.
template <typename F>
std::string file_of(size_t limit, F&& line) {
  std::string text;
  for (int n = 0;; ++n) {
    const std::string next = line(n);
    // The line that would pass the limit is dropped whole, so the text never ends in half a line;
    // a text of exactly `limit` bytes is still allowed. `line` must not keep returning empty text,
    // or the loop would not end.
    if (text.size() + next.size() > limit) return text;
    text += next;
  }
}

std::string word(int n) {
  // The digits of n in base 26, lowest first: 0 is AAAAA, 1 is BAAAA, 26 is ABAAA. Words repeat
  // after 26^5 = 11,881,376, and n must not be negative, or the letters would fall below A.
  std::string w;
  for (int k = 0; k < 5; ++k, n /= 26) w += static_cast<char>('A' + n % 26);
  return w;
}

std::vector<std::string> statement_texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < 10000; ++i)
    texts.push_back("POS DEBIT " + word(i * 7919) + " STORE #" + std::to_string(i) + " SEATTLE WA");
  return texts;
}

void BM_LargestRulesFileAgainstALongStatement(benchmark::State& state) {
  // Two words make the pattern of each rule; n = 1 gives BAAAA FBAAA = Payee 1 ; C1.
  const std::string text = file_of(tal::kLargestRulesFile, [](int n) {
    return word(n) + " " + word(n * 31) + " = Payee " + std::to_string(n) + " ; C" +
           std::to_string(n % 90) + "\n";
  });
  const std::vector<std::string> texts = statement_texts();
  for (auto _ : state) {
    // The memory starts empty in each round, so reading the rules is timed together with the
    // 10,000 lookups.
    tal::PayeeMemory m;
    m.rules = tal::parse_payee_rules(text);
    int found = 0;
    for (const std::string& t : texts) found += tal::propose_payee(m, t, tal::Direction::out).has_value();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LargestRulesFileAgainstALongStatement)->Unit(benchmark::kMillisecond);

void BM_LargestLearnedPairsFile(benchmark::State& state) {
  const std::string text = file_of(tal::kLargestLearnedFile, [](int n) {
    return word(n) + " " + word(n * 31) + " = Payee " + std::to_string(n) + " ; CAT\n";
  });
  const std::vector<std::string> texts = statement_texts();
  for (auto _ : state) {
    tal::PayeeMemory m;
    // Only the learned pairs are filled here, so no rule takes part in the lookups.
    m.learned = tal::parse_learned_pairs(text);
    int found = 0;
    for (const std::string& t : texts) found += tal::propose_payee(m, t, tal::Direction::out).has_value();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LargestLearnedPairsFile)->Unit(benchmark::kMillisecond);

void BM_LargestAccountsFile(benchmark::State& state) {
  // The number needs LL because 4417803321 does not fit in 32 bits. Adding n gives each line an
  // account of its own.
  const std::string text = file_of(tal::kLargestAccountsFile, [](int n) {
    return "121000248\t" + std::to_string(4417803321LL + n) + "\t/home/me/checks/" + word(n) +
           ".26\n";
  });
  for (auto _ : state) {
    const std::vector<tal::KnownAccount> known = tal::parse_accounts(text);
    // word() first gives ZZZZZ at n = 11,881,375, so in a file with fewer lines this path is not
    // found.
    auto found = tal::find_account(known, "/home/me/checks/ZZZZZ.26");
    benchmark::DoNotOptimize(found);
    // The account remembered is one the list already has, its last; the list must not be empty for
    // back().
    benchmark::DoNotOptimize(tal::format_accounts(tal::remember_account(known, known.back())));
  }
}
BENCHMARK(BM_LargestAccountsFile)->Unit(benchmark::kMillisecond);

void BM_LargestCategoriesFile(benchmark::State& state) {
  // The first three letters change fastest in word(), so the codes repeat only after 26^3 = 17,576
  // lines.
  const std::string text = file_of(tal::kLargestCategoriesFile, [](int n) {
    return word(n).substr(0, 3) + " The name of category " + std::to_string(n) + "\n";
  });
  for (auto _ : state) {
    const tal::CategoryNames names = tal::parse_category_names(text);
    size_t named = 0;
    for (int n = 0; n < 900; ++n) {
      const std::string code = word(n).substr(0, 3);
      named +=
          tal::category_name(names, {static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1]),
                                     static_cast<uint8_t>(code[2])})
              .size();
    }
    benchmark::DoNotOptimize(named);
  }
}
BENCHMARK(BM_LargestCategoriesFile)->Unit(benchmark::kMillisecond);

}  // namespace
