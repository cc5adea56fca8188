// The learned pairs file of whatever bytes: what is read is written back
// and read again as the same pairs, a line a pair, and every field fits its
// register field and holds no empty position.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "payees/payees.h"
#include "register/record.h"

using tal::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tal::LearnedPairs pairs = tal::parse_learned_pairs(text);
  for (const auto& [key, fill] : pairs) {
    check(!key.text.empty() && !fill.payee.empty());
    check(fill.payee.size() <= tal::kPayee.width && fill.category.size() <= tal::kCategory.width);
    for (const std::string* f : {&fill.payee, &fill.category})
      check(std::none_of(f->begin(), f->end(), [](char c) {
        return static_cast<uint8_t>(c) == tal::kEmpty || c == tal::kFileEmpty;
      }));
  }
  const std::string written = tal::learned_pairs_text(pairs);
  check(static_cast<size_t>(std::count(written.begin(), written.end(), '\n')) == pairs.size() + 1);
  check(tal::parse_learned_pairs(written) == pairs);
  return 0;
}
