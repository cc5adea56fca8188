// The register loader with the save round trip: whatever a file holds,
// loading never fails unsafely, and what is saved is what was loaded (every
// byte of the file up to a Ctrl-Z, empty positions as "~", a short last
// record completed, lines of 67 characters and LF given CR LF), with the
// file as it was kept as the backup when the save changed it. A file refused is longer than the
// area or has a line end out of its place. The files are the headless
// machine's, in memory.
#include <memory>
#include <string>

#include "app/tal.h"
#include "pc/headless.h"
#include "register/file.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every whole record ends in CR LF at its 68th and 69th bytes; a short
// last one holds no line end before that place.
bool crlf_records(const std::string& d) {
  constexpr size_t n = tal::kRecordSize;
  const size_t whole = d.size() / n;
  for (size_t k = 0; k < whole; ++k)
    if (d.compare(k * n + 67, 2, "\r\n") != 0) return false;
  const std::string last = d.substr(whole * n);
  for (size_t i = 0; i < last.size() && i < 67; ++i)
    if (last[i] == '\r' || last[i] == '\n') return false;
  return last.size() < 68 || last[67] == '\r';
}

// Lines of 67 characters, each ending in LF alone; the last may lack its
// LF and be shorter.
bool lf_lines(const std::string& d) {
  if (d.empty()) return false;
  for (size_t at = 0; at < d.size(); at += 68) {
    const std::string line = d.substr(at, 68);
    const bool ended = line.size() == 68 && line[67] == '\n';
    if (!ended && (at + line.size() != d.size() || line.size() > 67)) return false;
    for (size_t i = 0; i < (ended ? 67 : line.size()); ++i)
      if (line[i] == '\r' || line[i] == '\n') return false;
  }
  return true;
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
  const size_t limit = static_cast<size_t>(tal::kRecordCapacity) * tal::kRecordSize;
  const bool lf = !crlf_records(data_part) && lf_lines(data_part);
  if (!tal::load_register_file(*t)) {
    // Only a register longer than the area or with a line end out of its
    // place is refused, and nothing is written.
    check(data_part.size() > limit || (!crlf_records(data_part) && !lf) ||
          (lf && data_part.size() / 68 > tal::kRecordCapacity));
    check(m.stderr_text.rfind("CHECK REGISTER FILE ", 0) == 0);
    tal::release_register_file(m.files(), t->file);
    check(read_file(path) == input);
    return 0;
  }
  check(data_part.size() <= limit && (crlf_records(data_part) || lf));
  tal::encode_empty_positions(t->store);
  check(tal::save_register_file(*t));
  tal::release_register_file(m.files(), t->file);
  std::string saved = read_file(path);
  std::string expected;
  for (char c : data_part) {
    if (lf && c == '\n') expected += '\r';
    expected += c == '\xff' ? '~' : c;
  }
  // No byte of the data is lost; a short last record is completed.
  check(saved.size() % tal::kRecordSize == 0);
  check(saved.size() >= expected.size() && saved.size() < expected.size() + tal::kRecordSize);
  check(saved.compare(0, expected.size(), expected) == 0);
  // The file as it was is the backup, unless the save would have written
  // it byte for byte: then nothing is written.
  if (saved == input) {
    check(!m.disk->exists(path + "B"));
  } else {
    check(read_file(path + "B") == input);
  }
  return 0;
}
