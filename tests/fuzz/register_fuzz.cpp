// The register loader with the save round trip: whatever a file holds,
// loading never fails unsafely, and what is saved is what was loaded (every
// byte of the file up to a Ctrl-Z, empty positions as "~", a short last
// record completed), with the file as it was kept as the backup.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/tal.h"
#include "pc/headless.h"
#include "register/file.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& work_dir() {
  static const std::string dir = [] {
    char name[] = "/tmp/tal-fuzz-XXXXXX";
    check(mkdtemp(name) != nullptr);
    return std::string(name);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = work_dir() + "/F.26";
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::remove(path.c_str());
  std::remove((path + "B").c_str());
  {
    std::ofstream out(path, std::ios::binary);
    out << input;
  }
  tal::pc::HeadlessMachine m;
  auto t = std::make_unique<tal::Tal>(m);
  tal::select_screen(*t);
  t->app.file_name = path;
  t->app.gathered_name = path;
  check(tal::check_file_name(*t));
  check(tal::set_up_record_area(*t));
  std::string data_part = input.substr(0, input.find('\x1a'));
  if (!tal::load_register_file(*t)) {
    // Only a register longer than the area is refused, and nothing is written.
    check(data_part.size() > static_cast<size_t>(tal::kRecordCapacity) * tal::kRecordSize);
    tal::release_register_file(*t);
    check(read_file(path) == input);
    return 0;
  }
  tal::encode_empty_positions(*t);
  check(tal::save_register_file(*t));
  tal::release_register_file(*t);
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
