// The rules file of whatever bytes, and a bank's text after it (split at
// the first NUL): the rule the index finds is the one a scan of the rules
// in order finds, and every rule read has a text and a payee.
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "payees/payees.h"

using tal::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  const std::string_view text = all.substr(0, cut);
  const std::string_view bank = cut == std::string_view::npos ? text : all.substr(cut + 1);
  const tal::PayeeRules indexed = tal::parse_payee_rules(text);
  for (const tal::PayeeRule& r : indexed.rules) check(!r.text.empty() && !r.fill.payee.empty());
  tal::PayeeRules scanned = indexed;
  scanned.index = {};
  check(tal::first_rule_in(indexed, bank) == tal::first_rule_in(scanned, bank));
  return 0;
}
