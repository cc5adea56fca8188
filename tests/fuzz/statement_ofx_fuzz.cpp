// The OFX reader (libofx with the scan of the text) on whatever a file
// holds: it never fails unsafely, every line it gives is readable with a
// date and an amount an Amount can hold, or unreadable with the reason, and
// the lines match a register without a record taken twice.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // libofx reads files only: one file for the run, removed at its end.
  struct TempFile {
    std::string path;
    TempFile() {
      char name[] = "/tmp/tal-fuzz-ofx-XXXXXX";
      int fd = mkstemp(name);
      tal::fuzz::check(fd >= 0);
      close(fd);
      path = name;
    }
    ~TempFile() { unlink(path.c_str()); }
  };
  static const TempFile file;
  const std::string& path = file.path;
  FILE* f = std::fopen(path.c_str(), "wb");
  tal::fuzz::check(f != nullptr);
  tal::fuzz::check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
  tal::fuzz::check_read(tal::read_ofx(path, bytes, "F.OFX"), "F.OFX");
  return 0;
}
