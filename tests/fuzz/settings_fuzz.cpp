// The settings file of whatever bytes, read at start-up and written back
// after a change: a block is used only when every value lies in its range,
// an unusable file is never replaced, and a usable one keeps every byte
// but the block.
#include <cstring>
#include <memory>
#include <string>

#include "app/tal.h"
#include "fuzz/fuzz_check.h"
#include "pc/headless.h"

using tal::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tal::pc::HeadlessMachine m;
  const std::string path = m.disk->cwd + "/TAL.PAR";
  m.disk->put(path, bytes);
  auto t = std::make_unique<tal::Tal>(m);
  t->params.settings_path = path;
  tal::load_parameter_block(*t);
  if (t->params.settings_has_marker) check(tal::value_out_of_range(t->params.stored).empty());
  t->params.working = t->params.stored;
  t->params.working[tal::kParamTone] = t->params.working[tal::kParamTone] == 1 ? 2 : 1;
  tal::write_parameter_block(*t);
  const std::string after = m.disk->get(path).value_or("");
  if (!t->params.settings_has_marker) {
    check(after == bytes);
  } else {
    check(after.size() == bytes.size());
    const size_t block = tal::kSettingsMarker.size();
    check(after.compare(0, block, bytes, 0, block) == 0);
    check(after.compare(block + tal::kBlockSize, std::string::npos, bytes, block + tal::kBlockSize,
                        std::string::npos) == 0);
    check(static_cast<uint8_t>(after[block + tal::kParamTone]) ==
          t->params.working[tal::kParamTone]);
  }
  return 0;
}
