// The accounts file of whatever bytes: every account read can be written,
// and what is written reads back as the same accounts, a line each.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "import/accounts.h"

using tal::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<tal::KnownAccount> known = tal::parse_accounts(text);
  for (const tal::KnownAccount& k : known) check(tal::writable_account(k));
  const std::string written = tal::format_accounts(known);
  check(static_cast<size_t>(std::count(written.begin(), written.end(), '\n')) == known.size());
  check(tal::parse_accounts(written) == known);
  if (!known.empty()) {
    const tal::KnownAccount& last = known.back();
    check(tal::find_account(tal::remember_account(known, last), last.path).has_value());
  }
  return 0;
}
