// The register loader with the save round trip: whatever a file holds,
// loading never fails unsafely, and what is saved is what was loaded (every
// byte of the file up to a Ctrl-Z, empty positions as "~", a short last
// record completed), with the file as it was kept as the backup. The files
// are the headless machine's, in memory.
#include <memory>
#include <string>

#include "app/tal.h"
#include "pc/headless.h"
#include "register/file.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  tal::pc::HeadlessMachine m;
  const std::string path = m.disk->cwd + "/F.26";
  m.disk->put(path, input);
  auto read_file = [&m](const std::string& name) { return m.disk->get(name).value_or(""); };
  auto t = std::make_unique<tal::Tal>(m);
  tal::select_screen(*t);
  t->file.file_name = path;
  t->file.gathered_name = path;
  check(tal::check_file_name(*t));
  check(tal::set_up_record_area(*t));
  std::string data_part = input.substr(0, input.find('\x1a'));
  if (!tal::load_register_file(*t)) {
    // Only a register longer than the area is refused, and nothing is written.
    check(data_part.size() > static_cast<size_t>(tal::kRecordCapacity) * tal::kRecordSize);
    tal::release_register_file(m.files(), t->file);
    check(read_file(path) == input);
    return 0;
  }
  tal::encode_empty_positions(t->store);
  check(tal::save_register_file(*t));
  tal::release_register_file(m.files(), t->file);
  std::string saved = read_file(path);
  for (char& c : data_part)
    if (c == '\xff') c = '~';
  // No byte of the data is lost; a short last record is completed.
  check(saved.size() % tal::kRecordSize == 0);
  check(saved.size() >= data_part.size() && saved.size() < data_part.size() + tal::kRecordSize);
  check(saved.compare(0, data_part.size(), data_part) == 0);
  check(read_file(path + "B") == input);
  return 0;
}
