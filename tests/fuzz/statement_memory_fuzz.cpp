// The statements remembered, read from whatever bytes the file holds: a
// text that does not read gives nothing and says so on a line of its own;
// one that reads is written back to the same text it reads as, and the
// cleared balance as of a day after every statement, or without a memory,
// is every record marked "X".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "amounts/balances.h"
#include "import/memory.h"
#include "register/record.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tal::StatementMemoryRead read = tal::parse_statement_memory(text);
  if (!read.problem.empty()) {
    check(read.memory.statements.empty() && read.memory.account_id.empty());
    check(read.problem.starts_with("line ") && read.problem.find('\n') == std::string::npos);
    return 0;
  }
  const std::string again = tal::format_statement_memory(read.memory);
  const tal::StatementMemoryRead reread = tal::parse_statement_memory(again);
  check(reread.problem.empty() && reread.memory == read.memory);
  check(tal::format_statement_memory(reread.memory) == again);
  // The file's bytes as records too: cleared or not, each counts once.
  const size_t records = size / tal::kRecordSize * tal::kRecordSize;
  const std::span<const uint8_t> area(data, records);
  int64_t every = 0;
  for (size_t at = 0; at < records; at += tal::kRecordSize)
    if (data[at + tal::kMark.offset] == 'X') every += tal::signed_cents(data + at);
  for (const tal::RememberedStatement& s : read.memory.statements)
    tal::cleared_as_of(area, read.memory, tal::date_key(s.period.to));
  check(tal::cleared_as_of(area, read.memory, tal::date_key({9999, 12, 31})) == every);
  check(tal::cleared_as_of(area, {}, 0) == every);
  return 0;
}
