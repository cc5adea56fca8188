// parse_parameters on any command tail: never reads outside the tail, and
// every value it accepts lies in its parameter's range.
#include <memory>
#include <string_view>

#include "app/tal.h"
#include "pc/headless.h"

namespace {
void check(bool ok) {
  // A trap ends the process at once, so the fuzzer reports the input as a crash, even in builds
  // without assert.
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200) return 0;
  tal::pc::HeadlessMachine m;
  auto t = std::make_unique<tal::Tal>(m);
  tal::select_screen(*t);
  std::string_view tail(reinterpret_cast<const char*>(data), size);
  bool ok = tal::parse_parameters(*t, tail);
  if (!ok) check(m.stderr_text.rfind("INVALID OPTION \"/", 0) == 0);
  using tal::param;
  // The ranges have to hold after a refusal too, so a bad option must not leave a value out of
  // range behind.
  check(param(*t, tal::kParamKeyCase) <= 3);
  check(param(*t, tal::kParamTone) <= 3);
  check(param(*t, tal::kParamPageSize) >= 10 && param(*t, tal::kParamPageSize) <= 127);
  check(param(*t, tal::kParamLargePrint) <= 1);
  uint8_t mode = param(*t, tal::kParamDisplayMode);
  check(mode == 1 || mode == 2);
  for (int p = tal::kParamHN; p <= tal::kParamHM; p += 2) check(t->params.working[p] <= 127);
  for (int p = tal::kParamVN; p <= tal::kParamVX; p += 2) {
    auto v = static_cast<int8_t>(t->params.working[p]);
    // A signed byte runs from -128 to 127, so this rules out just 80h.
    check(v >= -127 && v <= 127);
  }
  return 0;
}
