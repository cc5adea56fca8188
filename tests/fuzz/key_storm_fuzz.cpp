// Key storms through the main menu and the editor on the headless machine,
// checking the record store's invariants before every key.
#include <cstdlib>
#include <memory>

#include "app/tal.h"
#include "fuzz/fuzz_keys.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_invariants(const tal::Tal& t) {
  const auto& s = t.store;
  check(s.first == tal::kFirstPosition);
  check(s.end % tal::kRecordSize == 0 && s.current % tal::kRecordSize == 0);
  check(s.end >= s.first && s.end <= tal::kAreaSize);
  bool empty = s.end == s.first;
  // The current record is a register record, the template while a search
  // template is filled in, or the first position of an empty register.
  check(s.current == 0 || (empty ? s.current == s.first : s.current < s.end));
  uint16_t w = tal::record_status(t.store);
  if (empty) {
    check(w == tal::STATUS_EMPTY);
    return;
  }
  auto one_of = [w](uint16_t a, uint16_t b) { return ((w & a) != 0) != ((w & b) != 0); };
  check(one_of(tal::STATUS_NOT_CHECK, tal::STATUS_CHECK));
  check(one_of(tal::STATUS_UNMARKED, tal::STATUS_MARKED));
  check(one_of(tal::STATUS_REGISTER, tal::STATUS_TEMPLATE));
  // Every register record keeps its line end.
  for (int p = s.first; p < s.end; p += tal::kRecordSize)
    check(s.area[p + 67] == '\r' && s.area[p + 68] == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  tal::test::Rig rig;
  tal::Tal& t = *rig.t;
  tal::select_screen(t);
  rig.load({rec("DEP", "1", "2", "Salary", "SAL", "2500.00"),
            rec("101", "1", "3", "Rent", "RNT", "950.00", "January", "X"),
            rec("102", "1", "9", "Electric Co", "UTL", "45.20"),
            rec("DM", "1", "15", "Service charge", "", "2.50"),
            rec("103", "", "", "Grocer", "fud", ".99", "", "P")});
  tal::fuzz::queue_keys(rig.m, data, size);
  rig.m.key(0x1051, tal::pc::kShiftLeft);  // Q
  rig.m.on_key_wait = [&t](tal::pc::HeadlessMachine&) { check_invariants(t); };
  try {
    tal::main_menu(t);
  } catch (const tal::pc::ScriptEnded&) {
  }
  check_invariants(t);
  // After Q no record holds an empty position: they are all in file form.
  if (t.app.quit)
    for (int p = t.store.first; p < t.store.end; ++p) check(t.store.area[p] != tal::kEmpty);
  return 0;
}
